#pragma once

// One prepared SQLite statement, bound by position and stepped by its owner.
// Values are only ever bound as parameters; a text that is null is bound as
// empty text. A statement borrowed from the connection's cache is reset and
// handed back when this object dies; an uncached one is finalized.
// Used by one thread at a time, under the database's mutex.

#include <QString>

#include <cstdint>

struct sqlite3_stmt;
class DatabaseConnection;

class DatabaseStatement {
public:
    DatabaseStatement() = default;
    ~DatabaseStatement();
    DatabaseStatement(DatabaseStatement&& other) noexcept;
    DatabaseStatement& operator=(DatabaseStatement&& other) noexcept;
    DatabaseStatement(const DatabaseStatement&) = delete;
    DatabaseStatement& operator=(const DatabaseStatement&) = delete;

    bool isValid() const { return m_statement != nullptr; }

    // Parameters are numbered from 1. A failed bind makes the next step fail.
    DatabaseStatement& bind(int index, int value);
    DatabaseStatement& bind(int index, std::int64_t value);
    DatabaseStatement& bind(int index, const QString& value);

    // SQLITE_ROW, SQLITE_DONE or an error code (SQLITE_MISUSE when invalid or a bind failed).
    int step();
    // Steps once; true when a result row is ready.
    bool nextRow();
    // Steps once; true when the statement ran to completion.
    bool execute();

    // Columns are numbered from 0; a NULL reads as 0 or empty text.
    int columnInt(int column) const;
    std::int64_t columnInt64(int column) const;
    QString columnText(int column) const;
    bool columnIsNull(int column) const;

private:
    friend class DatabaseConnection;
    DatabaseStatement(sqlite3_stmt* statement, DatabaseConnection* cacheOwner);
    void release();

    sqlite3_stmt* m_statement = nullptr;
    DatabaseConnection* m_cacheOwner = nullptr; // set when borrowed from the cache
    bool m_bindFailed = false;
};
