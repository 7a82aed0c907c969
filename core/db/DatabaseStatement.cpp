/*
 * Wraps one SQLite statement so that binds can be chained without a check after each: a failure
 * sets a flag, and step() then refuses to run. nextRow() and execute() both go through step() and
 * differ only in the result they count as success. Ownership moves with the object, and release()
 * ends it by handing the statement to the cache or finalizing it.
 */
#include "core/db/DatabaseStatement.h"

#include "core/db/DatabaseConnection.h"

#include <sqlite3.h>

#include <utility>

DatabaseStatement::DatabaseStatement(sqlite3_stmt* statement, DatabaseConnection* cacheOwner)
    : m_statement(statement)
    , m_cacheOwner(cacheOwner)
{
}

DatabaseStatement::~DatabaseStatement() { release(); }

// The source is left empty, so its destructor does not release the same statement again.
DatabaseStatement::DatabaseStatement(DatabaseStatement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_cacheOwner(std::exchange(other.m_cacheOwner, nullptr))
    , m_bindFailed(std::exchange(other.m_bindFailed, false))
{
}

DatabaseStatement& DatabaseStatement::operator=(DatabaseStatement&& other) noexcept
{
    // Assigning an object to itself would otherwise release the statement it is to keep.
    if (this != &other) {
        release();
        m_statement = std::exchange(other.m_statement, nullptr);
        m_cacheOwner = std::exchange(other.m_cacheOwner, nullptr);
        m_bindFailed = std::exchange(other.m_bindFailed, false);
    }
    return *this;
}

void DatabaseStatement::release()
{
    if (!m_statement)
        return;
    if (m_cacheOwner) {
        m_cacheOwner->giveBack(m_statement);
    } else {
        sqlite3_finalize(m_statement);
    }
    m_statement = nullptr;
    m_cacheOwner = nullptr;
}

DatabaseStatement& DatabaseStatement::bind(int index, int value)
{
    if (!m_statement || sqlite3_bind_int(m_statement, index, value) != SQLITE_OK)
        m_bindFailed = true;
    return *this;
}

DatabaseStatement& DatabaseStatement::bind(int index, std::int64_t value)
{
    if (!m_statement
        || sqlite3_bind_int64(m_statement, index, static_cast<sqlite3_int64>(value)) != SQLITE_OK)
        m_bindFailed = true;
    return *this;
}

DatabaseStatement& DatabaseStatement::bind(int index, const QString& value)
{
    if (!m_statement) {
        m_bindFailed = true;
        return *this;
    }
    // This buffer dies with the function, so SQLITE_TRANSIENT below makes SQLite take its own
    // copy.
    const QByteArray utf8 = value.toUtf8();
    // An absent text is stored as empty text, never as NULL.
    if (sqlite3_bind_text(
            m_statement, index, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        m_bindFailed = true;
    return *this;
}

int DatabaseStatement::step()
{
    // SQLITE_MISUSE is neither SQLITE_ROW nor SQLITE_DONE, so nextRow() and execute() both report
    // false.
    if (!m_statement || m_bindFailed)
        return SQLITE_MISUSE;
    return sqlite3_step(m_statement);
}

// False means the end of the rows or an error; a caller that must tell them apart uses step().
bool DatabaseStatement::nextRow() { return step() == SQLITE_ROW; }

bool DatabaseStatement::execute() { return step() == SQLITE_DONE; }

int DatabaseStatement::columnInt(int column) const
{
    return m_statement ? sqlite3_column_int(m_statement, column) : 0;
}

std::int64_t DatabaseStatement::columnInt64(int column) const
{
    return m_statement ? static_cast<std::int64_t>(sqlite3_column_int64(m_statement, column)) : 0;
}

QString DatabaseStatement::columnText(int column) const
{
    if (!m_statement)
        return QString();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!text)
        return QString(); // NULL reads as empty text
    // The size is asked for after the text, because fetching the text may convert the value and
    // change its length.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
}

bool DatabaseStatement::columnIsNull(int column) const
{
    return !m_statement || sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}
