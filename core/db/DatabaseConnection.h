#pragma once

// The one SQLite connection of the database: opening, closing, a cache of
// prepared statements (each statement text is prepared once per connection)
// and plain execution of fixed statement texts. Not thread-safe by itself:
// the database's recursive mutex serialises every use.

#include "core/db/DatabaseStatement.h"

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>

struct sqlite3;

class DatabaseConnection {
public:
    DatabaseConnection() = default;
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    // Opens the file for reading and writing, creating it when missing.
    bool open(const QString& path, QString* error);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // A statement for a fixed text; invalid when the text does not prepare.
    // The text must come from the program, never from outside input.
    DatabaseStatement prepare(const std::string& sql);
    // Runs statements that take no parameters and yield no rows we read.
    bool execute(const char* sql);

    QString errorMessage() const;
    int changes() const;
    std::int64_t lastInsertRowId() const;

private:
    friend class DatabaseStatement;
    void giveBack(sqlite3_stmt* statement);

    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };

    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, CachedStatement> m_cache;
    std::unordered_map<sqlite3_stmt*, std::string> m_cacheKeys;
};
