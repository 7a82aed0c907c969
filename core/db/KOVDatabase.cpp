#include "core/db/KOVDatabase.h"

#include "core/db/DatabaseSchema.h"
#include "core/db/DatabaseTransaction.h"
#include "core/settings/KOVPathManager.h"
#include "platform/foundation/UserDefaults.h"

#include <QDateTime>
#include <QFileInfo>

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

// Lifetime of the database, its default rows and migration, the users, user
// groups and the operation log. Devices, channels, groups and polling entries
// are in KOVDatabaseDevices.cpp, plans and alarm links in KOVDatabasePlans.cpp.

namespace {

// The user_version of a database whose passwords are all sealed; earlier versions left 0 and
// passwords in clear, which the first opening by this version seals.
constexpr int kPasswordsSealedVersion = 1;
const char kLogDateFormat[] = "yyyy-MM-dd HH:mm:ss";

// Start-up diagnostics go to standard error (the console log). Never pass a secret.
void logDiagnostic(const QString& line)
{
    const QByteArray text = line.toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

// A password that does not open (damage) is never handed out: it reads as empty.
KOVUser userFromRow(const DatabaseStatement& row, const SecretBox& secrets)
{
    return KOVUser(row.columnInt(0), row.columnText(1),
        secrets.reveal(row.columnText(2), DatabaseSchema::kUserPassword.context).value_or(QString()),
        row.columnText(3), row.columnInt(4));
}

const char kUserColumns[] = "select id, user_name, psw, remark, group_id from t_user";

// One stored password, as the opening finds it.
struct StoredPassword {
    const DatabaseSchema::PasswordColumn* column;
    int id;
    QString value;
};

bool tableExists(DatabaseConnection& connection, const char* table)
{
    DatabaseStatement statement
        = connection.prepare("select count(*) from sqlite_master where type = 'table' and name = ?1");
    statement.bind(1, QLatin1String(table));
    return statement.nextRow() && statement.columnInt(0) > 0;
}

// Every stored password of the tables the file has; false when they cannot be read.
bool readStoredPasswords(DatabaseConnection& connection, std::vector<StoredPassword>& passwords)
{
    for (const auto* column : { &DatabaseSchema::kUserPassword, &DatabaseSchema::kDevicePassword }) {
        if (!tableExists(connection, column->table))
            continue;
        DatabaseStatement rows
            = connection.prepare(std::string("select id, ") + column->column + " from " + column->table);
        int rc = 0;
        while ((rc = rows.step()) == SQLITE_ROW)
            passwords.push_back({ column, rows.columnInt(0), rows.columnText(1) });
        if (rc != SQLITE_DONE)
            return false;
    }
    return true;
}

// The file's user_version; -1 when it cannot be read.
int formatVersion(DatabaseConnection& connection)
{
    DatabaseStatement statement = connection.prepare("pragma user_version");
    return statement.nextRow() ? statement.columnInt(0) : -1;
}

// Seals the given clear values and marks the file as having all its passwords sealed.
bool sealClearPasswords(
    DatabaseConnection& connection, const SecretBox& secrets, const std::vector<const StoredPassword*>& clear)
{
    for (const StoredPassword* stored : clear) {
        QString sealedValue;
        if (!secrets.protect(stored->value, stored->column->context, &sealedValue)) {
            // Too long to seal: it can be no password of ours, and reads as damage from now on.
            logDiagnostic(
                QStringLiteral("The stored password of %1 row %2 is too long to seal: it is refused")
                    .arg(QLatin1String(stored->column->table))
                    .arg(stored->id));
            continue;
        }
        DatabaseStatement update = connection.prepare(std::string("update ") + stored->column->table + " set "
            + stored->column->column + " = ?1 where id = ?2");
        update.bind(1, sealedValue).bind(2, stored->id);
        if (!update.execute())
            return false;
    }
    return connection.execute(("pragma user_version = " + std::to_string(kPasswordsSealedVersion)).c_str());
}

} // namespace

const QString KOVDatabase::kAdminInitialPasswordKey = QStringLiteral("KOVAdminInitialPassword");

KOVDatabase& KOVDatabase::sharedKOVDatabase()
{
    static KOVDatabase database;
    static std::once_flag opened;
    std::call_once(opened, [] { database.initDatabase(); });
    return database;
}

KOVDatabase::~KOVDatabase() { disconnect(); }

void KOVDatabase::initDatabase()
{
    std::lock_guard lock(m_mutex);
    if (connected())
        return;
    // Without the support folder the path manager logs and ends the process.
    if (!openLocked(KOVPathManager::kovDatabasePath()))
        std::exit(EXIT_FAILURE);
}

bool KOVDatabase::openAtPath(const QString& databasePath)
{
    std::lock_guard lock(m_mutex);
    return openLocked(databasePath);
}

bool KOVDatabase::openLocked(const QString& databasePath)
{
    disconnect();
    m_path = databasePath;
    const bool existed = QFileInfo::exists(databasePath);
    QString error;
    auto fail = [&](const QString& line) {
        logDiagnostic(line);
        m_connection.close();
        m_secrets.forget();
        // A file this opening made (empty: nothing was written) does not stay behind.
        if (!existed && QFileInfo(databasePath).size() == 0)
            QFile::remove(databasePath);
        return false;
    };
    if (!m_connection.open(databasePath, &error))
        return fail(
            QStringLiteral("Failed to create connection to database: %1 (%2)").arg(error, databasePath));
    if (!existed)
        ::chmod(QFile::encodeName(databasePath).constData(), S_IRUSR | S_IWUSR);

    // Every check runs before the first write: a refused file stays byte for byte as it was.
    // Another program's file, or no database at all, is refused.
    if (!DatabaseSchema::verifyExisting(m_connection, &error))
        return fail(
            QStringLiteral("Failed to create connection to database: %1 (%2)").arg(error, databasePath));
    // Switched on once for the connection: the deletion rules hold for every later statement.
    if (!m_connection.execute("pragma foreign_keys = on"))
        return fail(QStringLiteral("Failed to create connection to database: foreign keys: %1")
                        .arg(m_connection.errorMessage()));
    {
        DatabaseStatement check = m_connection.prepare("pragma foreign_keys");
        if (!check.nextRow() || check.columnInt(0) != 1)
            return fail(
                QStringLiteral("Failed to create connection to database: foreign keys cannot be enforced"));
    }
    const int version = formatVersion(m_connection);
    std::vector<StoredPassword> passwords;
    if (version < 0 || !readStoredPasswords(m_connection, passwords))
        return fail(
            QStringLiteral("Failed to create connection to database: %1").arg(m_connection.errorMessage()));
    const bool anyLooksSealed = std::any_of(passwords.cbegin(), passwords.cend(),
        [](const StoredPassword& stored) { return SecretBox::looksSealed(stored.value); });

    // A new key would leave every sealed password unreadable: refuse instead.
    const QString keyPath = SecretBox::keyPathForDatabase(databasePath);
    if (!m_secrets.loadKey(keyPath, !anyLooksSealed, &error)) {
        return fail(
            QStringLiteral("Failed to create connection to database: the password key cannot be used: %1")
                .arg(error));
    }
    // Before the passwords are all sealed, a value not in the sealed form is a clear one of an
    // older version; after that, any value that does not open is damage.
    const bool allSealed = version >= kPasswordsSealedVersion;
    std::vector<const StoredPassword*> clear;
    std::vector<const StoredPassword*> damaged;
    bool anyOpens = false;
    for (const StoredPassword& stored : passwords) {
        if (m_secrets.opens(stored.value, stored.column->context))
            anyOpens = true;
        else if (!allSealed && !SecretBox::looksSealed(stored.value))
            clear.push_back(&stored);
        else
            damaged.push_back(&stored);
    }
    // Another installation's key opens none of them: the sealed text would be lost for good
    // once passwords are set again.
    if (anyLooksSealed && !anyOpens)
        return fail(QStringLiteral(
            "Failed to create connection to database: the password key does not open the stored passwords"));

    {
        DatabaseTransaction transaction(m_connection);
        if (!transaction.isActive() || !DatabaseSchema::create(m_connection, &error))
            return fail(QStringLiteral("Err occured when create table:%1").arg(error));
        if (!allSealed && !sealClearPasswords(m_connection, m_secrets, clear))
            return fail(
                QStringLiteral("Failed to create connection to database: the passwords cannot be sealed: %1")
                    .arg(m_connection.errorMessage()));
        if (!transaction.commit())
            return fail(QStringLiteral("Err occured when create table:%1").arg(m_connection.errorMessage()));
    }
    for (const StoredPassword* stored : damaged) {
        logDiagnostic(QStringLiteral("The stored password of %1 row %2 does not open: it is refused")
                          .arg(QLatin1String(stored->column->table))
                          .arg(stored->id));
    }
    addDefaultRows();
    return true;
}

void KOVDatabase::addDefaultRows()
{
    DatabaseTransaction transaction(m_connection);
    int adminGroupId = insertUserGroup(QStringLiteral("admin"), QString(), QString(), UserLevelAdmin);
    insertUserGroup(QStringLiteral("operator"), QString(), QString(), UserLevelOperator);
    insertUserGroup(QStringLiteral("guest"), QString(), QString(), UserLevelGuest);
    if (fetchRootId() <= 0) {
        // A group that was already there is refused above: the new administrator still belongs to it.
        if (adminGroupId < 0)
            adminGroupId = fetchUserGroupIdWithName(QStringLiteral("admin"));
        // The first password of the administrator is a setting, never a value built into the program.
        const QString initialPassword
            = UserDefaults::standardUserDefaults().stringForKey(kAdminInitialPasswordKey);
        insertUser(KOVUser(-1, QLatin1String(kRootUserName), initialPassword, QString(), adminGroupId));
    }
    transaction.commit(); // failures of the default rows are not fatal
}

void KOVDatabase::migration()
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return;
    DatabaseTransaction transaction(m_connection);
    const struct {
        int id;
        const char* name;
    } renames[] = { { 3, "guest" }, { 2, "operator" } };
    for (const auto& rename : renames) {
        DatabaseStatement statement = m_connection.prepare("update t_user_group set name = ?1 where id = ?2");
        statement.bind(1, QLatin1String(rename.name)).bind(2, rename.id);
        statement.execute();
    }
    transaction.commit();
}

void KOVDatabase::disconnect()
{
    std::lock_guard lock(m_mutex);
    m_connection.close();
    m_secrets.forget();
}

bool KOVDatabase::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return connected();
}

QString KOVDatabase::path() const
{
    std::lock_guard lock(m_mutex);
    if (m_path.isEmpty())
        m_path = KOVPathManager::kovDatabasePath();
    return m_path;
}

int KOVDatabase::fetchLatestIdFromTable(const QString& table)
{
    std::lock_guard lock(m_mutex);
    const char* name = DatabaseSchema::tableName(table);
    if (!connected() || !name)
        return -1;
    DatabaseStatement statement
        = m_connection.prepare(std::string("select id from ") + name + " order by id desc limit 1");
    return statement.nextRow() ? statement.columnInt(0) : -1;
}

int KOVDatabase::insertRow(DatabaseStatement& statement)
{
    // Under the mutex, the row just inserted is the table's newest: its id is the largest.
    return statement.execute() ? int(m_connection.lastInsertRowId()) : -1;
}

bool KOVDatabase::completeUpdate(DatabaseStatement& statement)
{
    // An update that found no row to change did not do what its caller asked.
    return statement.execute() && m_connection.changes() > 0;
}

int KOVDatabase::changedRows(DatabaseStatement& statement)
{
    return statement.execute() ? m_connection.changes() : -1;
}

bool KOVDatabase::sealed(const QString& clearText, const char* context, QString* stored) const
{
    return m_secrets.protect(clearText, context, stored);
}

bool KOVDatabase::passwordToStore(
    const QString& clearText, const DatabaseSchema::PasswordColumn& column, int id, QString* stored)
{
    // A damaged value was read as an empty password: handed back so by an update of the row's
    // other fields, it stays as it is instead of becoming an empty password.
    if (clearText.isEmpty()) {
        DatabaseStatement current = m_connection.prepare(
            std::string("select ") + column.column + " from " + column.table + " where id = ?1");
        current.bind(1, id);
        if (current.nextRow()) {
            const QString value = current.columnText(0);
            if (!m_secrets.opens(value, column.context)) {
                *stored = value;
                return true;
            }
        }
    }
    return sealed(clearText, column.context, stored);
}

// User groups.

int KOVDatabase::insertUserGroup(const QString& name, const QString& remark, const QString& right, int level)
{
    std::lock_guard lock(m_mutex);
    if (!connected() || fetchUserGroupIdWithName(name) != -1)
        return -1;
    DatabaseStatement statement = m_connection.prepare(
        "insert into t_user_group (name, remark, \"right\", level) values (?1, ?2, ?3, ?4)");
    statement.bind(1, name).bind(2, remark).bind(3, right).bind(4, level);
    return insertRow(statement);
}

int KOVDatabase::fetchUserGroupIdWithName(const QString& name)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return -1;
    DatabaseStatement statement
        = m_connection.prepare("select id from t_user_group where name = ?1 order by id desc limit 1");
    statement.bind(1, name);
    return statement.nextRow() ? statement.columnInt(0) : -1;
}

QList<UserGroup> KOVDatabase::fetchUserGroups()
{
    std::lock_guard lock(m_mutex);
    QList<UserGroup> groups;
    if (!connected())
        return groups;
    DatabaseStatement statement
        = m_connection.prepare("select id, name, remark, level from t_user_group order by id");
    while (statement.nextRow()) {
        groups.append(UserGroup(statement.columnInt(0), statement.columnText(1), statement.columnText(2),
            QString(), static_cast<UserLevel>(statement.columnInt(3))));
    }
    return groups;
}

std::optional<UserGroup> KOVDatabase::fetchUserGroupWithUniqueId(int uniqueId)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return std::nullopt;
    DatabaseStatement statement = m_connection.prepare(
        "select name, remark, level from t_user_group where id = ?1 order by id desc limit 1");
    statement.bind(1, uniqueId);
    if (!statement.nextRow())
        return std::nullopt;
    return UserGroup(uniqueId, statement.columnText(0), statement.columnText(1), QString(),
        static_cast<UserLevel>(statement.columnInt(2)));
}

// Users.

QList<KOVUser> KOVDatabase::fetchUsers()
{
    std::lock_guard lock(m_mutex);
    QList<KOVUser> users;
    if (!connected())
        return users;
    DatabaseStatement statement = m_connection.prepare(std::string(kUserColumns) + " order by id");
    while (statement.nextRow())
        users.append(userFromRow(statement, m_secrets));
    return users;
}

std::optional<KOVUser> KOVDatabase::fetchUserWithUniqueId(int uniqueId)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return std::nullopt;
    DatabaseStatement statement = m_connection.prepare(std::string(kUserColumns) + " where id = ?1");
    statement.bind(1, uniqueId);
    if (!statement.nextRow())
        return std::nullopt;
    return userFromRow(statement, m_secrets);
}

std::optional<KOVUser> KOVDatabase::fetchUserWithUserName(const QString& userName)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return std::nullopt;
    DatabaseStatement statement
        = m_connection.prepare(std::string(kUserColumns) + " where user_name = ?1 order by id limit 1");
    statement.bind(1, userName);
    if (!statement.nextRow())
        return std::nullopt;
    return userFromRow(statement, m_secrets);
}

std::optional<KOVUser> KOVDatabase::fetchUserWithUserNamePassword(
    const QString& userName, const QString& password)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return std::nullopt;
    DatabaseStatement statement
        = m_connection.prepare(std::string(kUserColumns) + " where user_name = ?1 order by id");
    statement.bind(1, userName);
    const QByteArray given = password.toUtf8();
    while (statement.nextRow()) {
        const std::optional<QString> clear
            = m_secrets.reveal(statement.columnText(2), DatabaseSchema::kUserPassword.context);
        if (!clear) {
            logDiagnostic(QStringLiteral("The stored password of user %1 does not open: the login is refused")
                              .arg(statement.columnInt(0)));
            continue;
        }
        const QByteArray stored = clear->toUtf8();
        if (stored.size() == given.size()
            && sodium_memcmp(stored.constData(), given.constData(), std::size_t(given.size())) == 0)
            return userFromRow(statement, m_secrets);
    }
    return std::nullopt;
}

int KOVDatabase::fetchRootId()
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return -1;
    DatabaseStatement statement
        = m_connection.prepare("select id from t_user where user_name = ?1 order by id desc limit 1");
    statement.bind(1, QLatin1String(kRootUserName));
    return statement.nextRow() ? statement.columnInt(0) : -1;
}

int KOVDatabase::insertUser(const KOVUser& user)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return -1;
    if (user.userName == QLatin1String(kRootUserName) && fetchRootId() > 0)
        return -1;
    QString password;
    if (!sealed(user.password, DatabaseSchema::kUserPassword.context, &password))
        return -1;
    DatabaseStatement statement = m_connection.prepare(
        "insert into t_user (user_name, psw, remark, group_id) values (?1, ?2, ?3, ?4)");
    statement.bind(1, user.userName).bind(2, password).bind(3, user.remark).bind(4, user.groupId);
    return insertRow(statement);
}

bool KOVDatabase::updateUser(const KOVUser& user)
{
    std::lock_guard lock(m_mutex);
    QString password;
    if (!connected())
        return false;
    // A name another account holds is refused: both accounts would pass the login test as that name.
    DatabaseStatement holder
        = m_connection.prepare("select 1 from t_user where user_name = ?1 and id <> ?2 limit 1");
    holder.bind(1, user.userName).bind(2, user.uniqueId);
    if (holder.nextRow())
        return false;
    if (!passwordToStore(user.password, DatabaseSchema::kUserPassword, user.uniqueId, &password))
        return false;
    DatabaseStatement statement = m_connection.prepare(
        "update t_user set user_name = ?1, psw = ?2, remark = ?3, group_id = ?4 where id = ?5");
    statement.bind(1, user.userName)
        .bind(2, password)
        .bind(3, user.remark)
        .bind(4, user.groupId)
        .bind(5, user.uniqueId);
    return completeUpdate(statement);
}

bool KOVDatabase::deleteUser(const KOVUser& user)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return false;
    DatabaseStatement statement = m_connection.prepare("delete from t_user where id = ?1");
    statement.bind(1, user.uniqueId);
    return statement.execute();
}

// Operation log.

int KOVDatabase::insertLog(const QString& opt, const QString& type, const QString& event)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return -1;
    const QString now = QDateTime::currentDateTime().toString(QLatin1String(kLogDateFormat));
    DatabaseStatement statement = m_connection.prepare(
        "insert into t_log (operator, date_time, type, event) values (?1, ?2, ?3, ?4)");
    statement.bind(1, opt).bind(2, now).bind(3, type).bind(4, event);
    return insertRow(statement);
}

QList<Log> KOVDatabase::fetchLogsFromDate(const QString& fromDate, const QString& toDate)
{
    std::lock_guard lock(m_mutex);
    QList<Log> logs;
    if (!connected())
        return logs;
    // Rows whose date does not parse normalise to NULL and never match.
    DatabaseStatement statement
        = m_connection.prepare("select id, operator, date_time, type, event from t_log "
                               "where datetime(date_time) >= ?1 and datetime(date_time) <= ?2 "
                               "order by id");
    statement.bind(1, fromDate).bind(2, toDate);
    while (statement.nextRow()) {
        logs.append(Log(statement.columnInt(0), statement.columnText(1), statement.columnText(2),
            statement.columnText(3), statement.columnText(4)));
    }
    return logs;
}
