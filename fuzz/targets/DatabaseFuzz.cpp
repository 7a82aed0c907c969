// Fuzz target: opening the local database (core/db KOVDatabase). Input: one
// byte that chooses the key file beside the database (the seeds' key, none, or
// another key), then the bytes of kov.db.
//
// A refused opening leaves kov.db byte for byte as it was. After an opening that
// worked, no password handed out is the stored sealed text itself, and the file
// opens again.

#include "fuzz/support/DatabaseKeys.h"
#include "fuzz/support/FuzzSupport.h"

#include "core/db/KOVDatabase.h"

#include <QFile>
#include <QHash>

#include <sqlite3.h>

#include <sys/stat.h>

namespace {

const QString kSealedPrefix = QStringLiteral("kov1:");

// The stored values of one column by row id, read past the database object.
QHash<int, QString> storedColumn(const QString& path, const char* sql)
{
    QHash<int, QString> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
                values.insert(sqlite3_column_int(statement, 0), text ? QString::fromUtf8(text) : QString());
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return values;
}

void checkHandedOut(int id, const QString& password, const QHash<int, QString>& stored, const char* what)
{
    const QString value = stored.value(id);
    KOV_FUZZ_CHECK(!(value.startsWith(kSealedPrefix) && password == value),
        QStringLiteral("%1 %2 is handed out as its stored sealed text %3")
            .arg(QLatin1String(what))
            .arg(id)
            .arg(value));
}

} // namespace

void kovfuzz::setUpTarget() { }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kovfuzz::ByteReader in(data, size);
    const int keyChoice = in.u8() % 3;
    const QByteArray before = in.rest();

    const kovfuzz::RunFolder folder;
    const QString path = folder.path() + QStringLiteral("/kov.db");
    kovfuzz::writeFile(path, before);
    if (keyChoice != 1) {
        const QString keyPath = folder.path() + QStringLiteral("/kov.key");
        kovfuzz::writeFile(keyPath,
            kovfuzz::databaseKeyFile(
                keyChoice == 0 ? kovfuzz::DatabaseKey::Seeds : kovfuzz::DatabaseKey::Other));
        ::chmod(QFile::encodeName(keyPath).constData(), S_IRUSR | S_IWUSR);
    }

    KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
    if (!db.openAtPath(path)) {
        KOV_FUZZ_CHECK(kovfuzz::readFile(path) == before, QStringLiteral("a refused opening changed kov.db"));
        return 0;
    }
    const QHash<int, QString> userPasswords = storedColumn(path, "select id, psw from t_user");
    for (const KOVUser& user : db.fetchUsers())
        checkHandedOut(user.uniqueId, user.password, userPasswords, "user");
    const QHash<int, QString> devicePasswords = storedColumn(path, "select id, user_psw from t_device");
    for (const auto& device : db.fetchDevices())
        checkHandedOut(device->uniqueId, device->userPsw, devicePasswords, "device");
    db.fetchDeviceTree();
    db.fetchUserGroups();
    db.fetchLogsFromDate(QStringLiteral("1970-01-01 00:00:00"), QStringLiteral("2999-12-31 23:59:59"));
    db.disconnect();
    KOV_FUZZ_CHECK(db.openAtPath(path), QStringLiteral("a database that opened does not open again"));
    db.disconnect();
    return 0;
}
