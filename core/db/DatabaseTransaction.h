#pragma once

// One logical operation's transaction: a savepoint taken when made, released
// by commit(), rolled back when the object dies uncommitted. Savepoints nest,
// so an operation that is itself part of a larger one joins the outer
// transaction. Used under the database's mutex.

class DatabaseConnection;

class DatabaseTransaction {
public:
    explicit DatabaseTransaction(DatabaseConnection& connection);
    ~DatabaseTransaction();
    DatabaseTransaction(const DatabaseTransaction&) = delete;
    DatabaseTransaction& operator=(const DatabaseTransaction&) = delete;

    // False when the savepoint could not be taken: the operation must not write.
    bool isActive() const { return m_active; }
    // Keeps everything written since the savepoint; false (and rolled back) on failure.
    bool commit();

private:
    void rollback();

    DatabaseConnection& m_connection;
    bool m_active = false;
};
