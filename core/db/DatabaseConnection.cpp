/*
 * Wraps one SQLite handle and reuses prepared statements by their SQL text. prepare() lends out
 * the cached statement and marks it in use, or makes a private one while that is lent; giveBack()
 * ends the loan. m_cacheKeys leads from a statement back to its text and must stay in step with
 * m_cache.
 */
#include "core/db/DatabaseConnection.h"

#include <sqlite3.h>

namespace {
// Waiting for another process that holds the file's lock, before giving up.
constexpr int kBusyTimeoutMs = 2000;
}

DatabaseConnection::~DatabaseConnection() { close(); }

bool DatabaseConnection::open(const QString& path, QString* error)
{
    close();
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(
        file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite usually hands out a handle even when opening fails, so it must be closed here,
        // after its message was read. Closing null does nothing.
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 0);
    m_db = db;
    return true;
}

void DatabaseConnection::close()
{
    if (!m_db)
        return;
    for (auto& [sql, cached] : m_cache) {
        if (cached.inUse)
            m_cacheKeys.erase(cached.statement); // finalized when its holder gives it back
        else
            sqlite3_finalize(cached.statement);
    }
    m_cache.clear();
    m_cacheKeys.clear();
    // close_v2 keeps the handle as a zombie until a statement still held is finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

DatabaseStatement DatabaseConnection::prepare(const std::string& sql)
{
    if (!m_db)
        return {};
    auto found = m_cache.find(sql);
    if (found != m_cache.end() && !found->second.inUse) {
        found->second.inUse = true;
        return DatabaseStatement(found->second.statement, this);
    }
    sqlite3_stmt* statement = nullptr;
    const bool cache = found == m_cache.end();
    // The persistent flag tells SQLite that the statement will be kept for long and reused.
    const unsigned flags = cache ? SQLITE_PREPARE_PERSISTENT : 0;
    if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), flags, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return {};
    }
    if (!statement)
        return {}; // an empty text
    if (!cache) {
        // The cached copy is in use further up the stack (a nested operation): a private one.
        return DatabaseStatement(statement, nullptr);
    }
    m_cache.emplace(sql, CachedStatement { statement, true });
    m_cacheKeys.emplace(statement, sql);
    return DatabaseStatement(statement, this);
}

// Resetting ends the execution, and clearing the bindings keeps old values from reaching the next
// borrower. A statement no longer in m_cacheKeys was dropped by close() while on loan, so it is
// finalized here instead of returning to the cache.
void DatabaseConnection::giveBack(sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    auto key = m_cacheKeys.find(statement);
    if (key == m_cacheKeys.end()) {
        sqlite3_finalize(statement);
        return;
    }
    m_cache[key->second].inUse = false;
}

bool DatabaseConnection::execute(const char* sql)
{
    if (!m_db)
        return false;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString DatabaseConnection::errorMessage() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no connection");
}

int DatabaseConnection::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

std::int64_t DatabaseConnection::lastInsertRowId() const
{
    return m_db ? static_cast<std::int64_t>(sqlite3_last_insert_rowid(m_db)) : -1;
}
