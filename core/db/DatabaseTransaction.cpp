/*
 * Runs one named savepoint through the connection; m_active tells whether it is still open, so the
 * destructor undoes only uncommitted work.
 */
#include "core/db/DatabaseTransaction.h"

#include "core/db/DatabaseConnection.h"

DatabaseTransaction::DatabaseTransaction(DatabaseConnection& connection)
    : m_connection(connection)
{
    // Nested operations can share this name: SQLite applies RELEASE and ROLLBACK TO to the newest
    // savepoint that bears it.
    m_active = m_connection.execute("SAVEPOINT kov_operation");
}

DatabaseTransaction::~DatabaseTransaction()
{
    if (m_active)
        rollback();
}

bool DatabaseTransaction::commit()
{
    if (!m_active)
        return false;
    if (!m_connection.execute("RELEASE SAVEPOINT kov_operation")) {
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void DatabaseTransaction::rollback()
{
    // Undo, then end the savepoint so that an outer transaction carries on without it.
    m_connection.execute("ROLLBACK TO SAVEPOINT kov_operation");
    m_connection.execute("RELEASE SAVEPOINT kov_operation");
    m_active = false;
}
