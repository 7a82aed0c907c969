#pragma once

// The ten tables of kov.db, their columns in order, and the allow-list that
// every table or column name handed to a database operation is checked
// against. Also makes the schema in a new file and recognises a file that is
// not ours (another program's database, or no database at all).

#include <QString>

#include <string>
#include <vector>

class DatabaseConnection;

class DatabaseSchema {
public:
    struct Table {
        const char* name;
        std::vector<const char*> columns; // in the order of the create statement
        const char* createStatement;
    };

    // A column that holds sealed passwords, and what each of its values is bound to (its
    // "table.column"), so that one column's value never opens as another's.
    struct PasswordColumn {
        const char* table;
        const char* column;
        const char* context;
    };
    static const PasswordColumn kUserPassword;
    static const PasswordColumn kDevicePassword;

    // The tables in creation order: t_device, t_channel, t_group, t_poll, t_alarm_link,
    // t_alarm_plan, t_rec_plan, t_user_group, t_user, t_log.
    static const std::vector<Table>& tables();

    // The schema's own spelling of a table name, or nullptr when it is not one of ours.
    static const char* tableName(const QString& name);
    static const char* columnName(const char* table, const QString& column);
    // "t_rec_plan" or "t_alarm_plan"; nullptr for any other name.
    static const char* planTableName(const QString& name);

    // Fails, touching nothing, when the file holds tables that are not ours or
    // tables of ours with other columns, or cannot be read as a database, or is damaged.
    static bool verifyExisting(DatabaseConnection& connection, QString* error);
    // Creates the missing tables (stopping at the first failure) and the lookup indexes.
    static bool create(DatabaseConnection& connection, QString* error);
};
