// Seeds of the database target: kov.db as the database writes it (devices with
// their channels and plans, groups, users, the log), sealed under the fixture
// key, and as an older version left it (passwords in clear); and the
// regressions of a damaged sealed password and of a refused opening that wrote.

#include "fuzz/seeds/SeedOutput.h"
#include "fuzz/support/DatabaseKeys.h"
#include "fuzz/support/FuzzSupport.h"

#include "core/db/KOVDatabase.h"

#include <QFile>

#include <sqlite3.h>

#include <sys/stat.h>

namespace {

using kovfuzz::DatabaseKey;

bool execute(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
            == SQLITE_OK
        && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return done;
}

QString storedText(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QString text;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return text;
}

// A database written by KOVDatabase in `folder` beside a fixture key; its path.
QString writeDatabase(SeedOutput& out, const QString& folder, DatabaseKey key)
{
    const QString path = folder + QStringLiteral("/kov.db");
    const QString keyPath = folder + QStringLiteral("/kov.key");
    kovfuzz::writeFile(keyPath, kovfuzz::databaseKeyFile(key));
    ::chmod(QFile::encodeName(keyPath).constData(), S_IRUSR | S_IWUSR);
    KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
    if (!db.openAtPath(path)) {
        out.failed(QStringLiteral("the database did not open in %1").arg(folder));
        return path;
    }
    const int group = db.insertGroup(Group(-1, QStringLiteral("Front"), GroupTypeDevice, QString()));
    auto camera = std::make_shared<CDevice>(-1, QStringLiteral("Door"), DeviceTypeIPC,
        QStringLiteral("127.0.0.10"), 8000, QStringLiteral("admin"), QStringLiteral("camera-secret"), 554,
        QStringLiteral("0012FF00AA01"), QString(), 0, 1, nullptr);
    auto recorder = std::make_shared<CDevice>(-1, QStringLiteral("Yard"), DeviceTypeNVR,
        QStringLiteral("127.0.0.20"), 8000, QStringLiteral("admin"), QStringLiteral("recorder-secret"), 554,
        QStringLiteral("0012FF00AA02"), QStringLiteral("KOVFUZZNVR01"), 0, 4, nullptr);
    if (group < 0 || db.insertDeviceWithChannels(camera) < 0 || db.insertDeviceWithChannels(recorder) < 0
        || db.insertUser(KOVUser(-1, QStringLiteral("operator1"), QStringLiteral("op-secret"), QString(), 2))
            < 0)
        out.failed(QStringLiteral("the database did not take the seed rows"));
    db.insertLog(QStringLiteral("admin"), QStringLiteral("login"), QStringLiteral("logged in"));
    db.disconnect();
    return path;
}

QByteArray withKey(DatabaseKey key, const QByteArray& database)
{
    return QByteArray(1, char(key == DatabaseKey::Seeds ? 0 : 2)) + database;
}

} // namespace

void makeDatabaseSeeds(SeedOutput& out)
{
    const QString sealed = writeDatabase(out, out.scratch(QStringLiteral("db-sealed")), DatabaseKey::Seeds);
    const QByteArray bytes = kovfuzz::readFile(sealed);
    out.seed("database", QStringLiteral("sealed"), withKey(DatabaseKey::Seeds, bytes));
    out.seed("database", QStringLiteral("sealed-no-key"), QByteArray(1, char(1)) + bytes);
    out.seed("database", QStringLiteral("sealed-other-key"), withKey(DatabaseKey::Other, bytes));

    // As an older version stored them: passwords in clear.
    const QString clear = writeDatabase(out, out.scratch(QStringLiteral("db-clear")), DatabaseKey::Seeds);
    if (!execute(clear,
            QStringLiteral(
                "update t_user set psw = 'op-secret'; update t_device set user_psw = 'camera-secret'")))
        out.failed(QStringLiteral("no clear passwords written"));
    out.seed(
        "database", QStringLiteral("clear-passwords"), withKey(DatabaseKey::Seeds, kovfuzz::readFile(clear)));

    // One character of a sealed password's base64 text damaged.
    const QString damaged = writeDatabase(out, out.scratch(QStringLiteral("db-damaged")), DatabaseKey::Seeds);
    QString value = storedText(damaged, "select psw from t_user where user_name = 'operator1'");
    if (value.size() < 12)
        out.failed(QStringLiteral("no sealed password to damage"));
    value[10] = u'!';
    if (!execute(
            damaged, QStringLiteral("update t_user set psw = '%1' where user_name = 'operator1'").arg(value)))
        out.failed(QStringLiteral("the damaged password was not stored"));
    out.regression(
        "database", "db_sealed_password_damage", withKey(DatabaseKey::Seeds, kovfuzz::readFile(damaged)));

    // Sealed under another key and without one of its indexes: the opening is
    // refused for the key, and must not have made the index first.
    const QString refused = writeDatabase(out, out.scratch(QStringLiteral("db-refused")), DatabaseKey::Other);
    if (!execute(refused, QStringLiteral("drop index kov_poll_channel")))
        out.failed(QStringLiteral("the index was not dropped"));
    out.regression(
        "database", "db_refused_opening_writes", withKey(DatabaseKey::Seeds, kovfuzz::readFile(refused)));
}
