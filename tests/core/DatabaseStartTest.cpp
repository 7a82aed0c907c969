// Opening kov.db: first and second start, the default rows, the migration of
// databases written before V0.0.5, passwords left in clear by older versions,
// damaged passwords, files that are not ours, the key file, refused openings,
// and the state after disconnect.

#include "tests/core/DatabaseTestSupport.h"

#include "core/db/DatabaseSchema.h"
#include "core/db/SecretBox.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

using dbtest::DatabaseTest;
using dbtest::RawDatabase;

namespace {

// The first-start test looks up each of these names in sqlite_master. A table added to the schema
// has to be added here as well, or its creation goes unchecked.
const char* const kAllTables[] = { "t_device", "t_channel", "t_group", "t_poll", "t_alarm_link",
    "t_alarm_plan", "t_rec_plan", "t_user_group", "t_user", "t_log" };

// Hashes the whole content, so two equal digests mean that not a byte changed. A file that cannot
// be opened gives an empty array, while an existing empty file still gives a 32-byte hash; a
// missing file therefore compares equal only to one that is still missing.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// WriteOnly truncates, so an existing file is replaced as a whole and not just overwritten at its
// start. A short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Masks off the file type and keeps the permission bits: 0100600 becomes 0600. If stat fails the
// result is -1, which equals no mode a test expects.
int fileMode(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

TEST_F(DatabaseTest, FirstStartMakesTheTablesTheDefaultGroupsAndTheAdministrator)
{
    for (const char* table : kAllTables)
        EXPECT_EQ(
            raw().number(std::string("select count(*) from sqlite_master where type = 'table' and name = '")
                + table + "'"),
            1)
            << table;

    const QList<UserGroup> groups = db().fetchUserGroups();
    ASSERT_EQ(groups.size(), 3);
    // Compared by position, so fetchUserGroups() has to return the groups in this order as well as
    // with these ids, names and levels.
    const struct {
        int id;
        const char* name;
        UserLevel level;
    } expected[] = { { 1, "admin", UserLevelAdmin }, { 2, "operator", UserLevelOperator },
        { 3, "guest", UserLevelGuest } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(groups[i].uniqueId, expected[i].id);
        EXPECT_EQ(groups[i].groupName, QLatin1String(expected[i].name));
        EXPECT_EQ(groups[i].level, expected[i].level);
    }
    const QList<KOVUser> users = db().fetchUsers();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].uniqueId, 1);
    EXPECT_EQ(users[0].userName, QStringLiteral("admin"));
    // The empty password comes back as empty text although the column holds a sealed value, which
    // the raw query below confirms.
    EXPECT_EQ(users[0].password, QString());
    EXPECT_EQ(users[0].groupId, 1);
    EXPECT_EQ(db().fetchRootId(), 1);

    // The password is stored sealed even when empty, and the key lies beside the database for the user alone.
    EXPECT_TRUE(raw().text("select psw from t_user where id = 1").startsWith(QLatin1String("kov1:")));
    EXPECT_EQ(fileMode(keyPath()), 0600);
    EXPECT_EQ(fileMode(databasePath()), 0600);
}

TEST_F(DatabaseTest, SecondStartAddsNothingAndKeepsTheKey)
{
    // A row of no default kind: if the second start made t_log anew, the count below would be 0
    // instead of 1.
    db().insertLog(QStringLiteral("admin"), QStringLiteral("1"), QString());
    const QByteArray key = fileDigest(keyPath());
    db().disconnect();
    ASSERT_TRUE(db().openAtPath(databasePath()));
    EXPECT_EQ(count("t_user_group"), 3);
    EXPECT_EQ(count("t_user"), 1);
    EXPECT_EQ(count("t_log"), 1);
    EXPECT_EQ(fileDigest(keyPath()), key);
    // Logging in with the empty password also proves that the kept key still opens what the first
    // start sealed.
    ASSERT_TRUE(db().fetchUserWithUserNamePassword(QStringLiteral("admin"), QString()).has_value());
    db().migration(); // changes nothing on a database made by this version
    EXPECT_EQ(db().fetchUserGroupWithUniqueId(2)->groupName, QStringLiteral("operator"));
    EXPECT_EQ(db().fetchUserGroupWithUniqueId(3)->groupName, QStringLiteral("guest"));
}

TEST_F(DatabaseTest, ARemovedAdministratorComesBackInTheAdministratorsGroup)
{
    ASSERT_TRUE(db().deleteUser(*db().fetchUserWithUniqueId(1)));
    db().disconnect();
    ASSERT_TRUE(db().openAtPath(databasePath()));
    const auto admin = db().fetchUserWithUserName(QStringLiteral("admin"));
    ASSERT_TRUE(admin);
    // The account is found by name because its id is new: the removed id 1 is not given out again.
    // Its group is still 1, and the three default groups are not added a second time.
    EXPECT_GT(admin->uniqueId, 1);
    EXPECT_EQ(admin->groupId, 1);
    EXPECT_EQ(count("t_user_group"), 3);
}

TEST_F(DatabaseTest, AdministratorsFirstPasswordComesFromTheSetting)
{
    db().disconnect();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The defaults are shared by the whole process, so the key is removed right after the opening;
    // left in place, it would seed the administrator of later tests too.
    defaults.setObject(QStringLiteral("first-Pass;1"), KOVDatabase::kAdminInitialPasswordKey);
    // The fixture's own database already has an administrator, so a fresh folder is needed for the
    // setting to have an account to seed.
    QTemporaryDir other;
    ASSERT_TRUE(db().openAtPath(other.path() + QStringLiteral("/kov.db")));
    defaults.removeObjectForKey(KOVDatabase::kAdminInitialPasswordKey);

    EXPECT_TRUE(db().fetchUserWithUserNamePassword(QStringLiteral("admin"), QStringLiteral("first-Pass;1")));
    EXPECT_FALSE(db().fetchUserWithUserNamePassword(QStringLiteral("admin"), QString()));
    // The setting only seeds a new account: an existing administrator keeps the password.
    db().disconnect();
    // The setting is gone by now. If opening reset an existing administrator, the password would
    // fall back to the empty one and the next login would fail.
    ASSERT_TRUE(db().openAtPath(other.path() + QStringLiteral("/kov.db")));
    EXPECT_TRUE(db().fetchUserWithUserNamePassword(QStringLiteral("admin"), QStringLiteral("first-Pass;1")));
}

// A database as a version before V0.0.5 left it: groups 2 and 3 named against their
// levels, passwords in clear, and no key file.
class DatabaseOldVersionTest : public DatabaseTest {
protected:
    // Replaces the base SetUp without calling it, because the old content has to be in the file
    // before the database is first opened. The order is tables, rows, then openAtPath(), so each
    // test in this class starts just after the opening that seals the passwords but before
    // migration() has been called.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        RawDatabase old(databasePath());
        // The tables are those of the current schema; only the rows are old. What the tests see
        // changing is therefore content, not columns.
        for (const auto& table : DatabaseSchema::tables())
            ASSERT_TRUE(old.exec(table.createStatement));
        // No ids are given, so they follow the insert order: id 2 has level 1 but is named guest,
        // id 3 has level 2 but is named operator. The word right is quoted because it is an SQL
        // keyword.
        ASSERT_TRUE(old.exec("insert into t_user_group (name, remark, \"right\", level) values "
                             "('admin', '', '', 0), ('guest', '', '', 1), ('operator', '', '', 2)"));
        // The doubled quote is SQL escaping, so the stored password is old'secret. The second
        // password is clear text that happens to begin with the sealing prefix, so the prefix
        // alone must not decide whether a value still needs sealing.
        ASSERT_TRUE(old.exec("insert into t_user (user_name, psw, remark, group_id) values "
                             "('admin', 'old''secret', '', 1), ('ops', 'kov1:not-sealed', '', 2)"));
        ASSERT_TRUE(
            old.exec("insert into t_device (ip, port, user_name, user_psw, type, rtsp_port, mac_address, "
                     "serial_number, decoder_type, channel_count, device_name) values "
                     "('10.0.0.2', 80, 'admin', 'cam pw', 0, 80, 'AA', '', 0, 1, 'door')"));
        ASSERT_TRUE(db().openAtPath(databasePath()));
    }
};

// Only the names change places; ids and levels stay. Users refer to groups by id, so the user ops
// in group 2 keeps the level it had before.
TEST_F(DatabaseOldVersionTest, MigrationNamesTheGroupsAfterTheirLevels)
{
    db().migration();
    const auto operatorGroup = db().fetchUserGroupWithUniqueId(2);
    const auto guestGroup = db().fetchUserGroupWithUniqueId(3);
    // Both lookups return optionals, so they are checked before being dereferenced; a failure ends
    // the test here rather than reading an empty one.
    ASSERT_TRUE(operatorGroup && guestGroup);
    EXPECT_EQ(operatorGroup->groupName, QStringLiteral("operator"));
    EXPECT_EQ(operatorGroup->level, UserLevelOperator);
    EXPECT_EQ(guestGroup->groupName, QStringLiteral("guest"));
    EXPECT_EQ(guestGroup->level, UserLevelGuest);
    EXPECT_EQ(count("t_user_group"), 3);
    EXPECT_EQ(count("t_user"), 2);
}

TEST_F(DatabaseOldVersionTest, ClearPasswordsAreSealedOnceAtOpeningAndStayUsable)
{
    // All of them at the first opening, including one that only looks sealed.
    const QString storedUser = raw().text("select psw from t_user where id = 1");
    const QString storedOps = raw().text("select psw from t_user where id = 2");
    const QString storedDevice = raw().text("select user_psw from t_device where id = 1");
    for (const QString& stored : { storedUser, storedOps, storedDevice })
        EXPECT_TRUE(SecretBox::looksSealed(stored)) << stored.toStdString();
    EXPECT_FALSE(storedUser.contains(QLatin1String("secret")));
    // SQLite starts a new file with user_version 0, so 1 shows that the opening wrote this value
    // into the file.
    EXPECT_EQ(raw().number("pragma user_version"), 1);
    EXPECT_EQ(fileMode(keyPath()), 0600);

    EXPECT_TRUE(db().fetchUserWithUserNamePassword(QStringLiteral("admin"), QStringLiteral("old'secret")));
    // The whole text, prefix included, is still the password: it was sealed as it stood and not
    // mistaken for a sealed value.
    EXPECT_TRUE(db().fetchUserWithUserNamePassword(QStringLiteral("ops"), QStringLiteral("kov1:not-sealed")));
    auto device = db().fetchDeviceWithEntity(QStringLiteral("mac_address"), QStringLiteral("AA"));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->userPsw, QStringLiteral("cam pw"));

    // Once: a later opening leaves the sealed values as they are.
    db().disconnect();
    ASSERT_TRUE(db().openAtPath(databasePath()));
    // Sealing the same text twice gives different results because of the fresh nonce, so identical
    // stored text proves that the value was not sealed again.
    EXPECT_EQ(raw().text("select psw from t_user where id = 1"), storedUser);
    EXPECT_EQ(raw().text("select user_psw from t_device where id = 1"), storedDevice);
    EXPECT_TRUE(db().fetchUserWithUserNamePassword(QStringLiteral("admin"), QStringLiteral("old'secret")));
}

TEST_F(DatabaseTest, ADamagedPasswordIsRefusedNeverHandedOutNorRewritten)
{
    ASSERT_TRUE(db().updateUser(KOVUser(1, QStringLiteral("admin"), QStringLiteral("pw"), QString(), 1)));
    // A second user whose password is never damaged. It shows that one unreadable row does not
    // affect the others, and it is checked in each round below.
    ASSERT_GT(db().insertUser(KOVUser(-1, QStringLiteral("ops"), QStringLiteral("ops-pw"), QString(), 2)), 0);
    addDevice(QStringLiteral("cam"), 1);
    db().disconnect();
    // The intact values are taken once, before any damage. Each round damages a copy and stores
    // the original again at its end.
    const QString userSealed = raw().text("select psw from t_user where id = 1");
    const QString deviceSealed = raw().text("select user_psw from t_device where id = 1");

    // A character inside the sealed bytes (a full base64 group, so the decoded bytes change).
    auto bodyChanged = [](QString sealed) {
        // Index 13 is the five-character prefix plus eight, the first character of the third
        // base64 group. A becomes B and anything else becomes A, so the text changes whatever was
        // there.
        sealed[13] = sealed[13] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        return sealed;
    };
    // Each entry turns the intact text into the text to be stored. Cutting four characters removes
    // one whole base64 group, so what remains still has a valid base64 length and has to be
    // refused for its content. Swapping the user's and the device's values uses two intact sealed
    // texts, which must fail because a seal is bound to its column.
    const struct {
        const char* name;
        std::function<QString(const QString& sealed)> damage;
    } damages[] = {
        { "prefix changed", [](const QString& sealed) { return QStringLiteral("kov2:") + sealed.mid(5); } },
        { "base64 broken",
            [](QString sealed) {
                sealed[10] = QLatin1Char('!');
                return sealed;
            } },
        { "sealed bytes changed", bodyChanged },
        { "cut short", [](const QString& sealed) { return sealed.left(sealed.size() - 4); } },
        { "emptied", [](const QString&) { return QString(); } },
        { "another column's value",
            [&](const QString& sealed) { return sealed == userSealed ? deviceSealed : userSealed; } },
    };
    const struct {
        const char* name;
        const char* table;
        const char* column;
        QString sealed;
    } columns[] = {
        { "user", "t_user", "psw", userSealed },
        { "device", "t_device", "user_psw", deviceSealed },
    };
    // Two columns with six kinds of damage make twelve rounds. Each round stores the damage while
    // the database is closed, opens it, tries to read and edit the row, opens it once more and
    // puts the intact value back.
    for (const auto& column : columns) {
        const std::string select
            = std::string("select ") + column.column + " from " + column.table + " where id = 1";
        // The value goes into an SQL literal, so single quotes are doubled. The lambda has to
        // return nothing, because ASSERT_TRUE leaves it with a bare return.
        auto store = [&](const QString& value) {
            QString quoted = value;
            quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
            ASSERT_TRUE(raw().exec(std::string("update ") + column.table + " set " + column.column + " = '"
                + quoted.toStdString() + "' where id = 1"));
        };
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(column.name) + ": " + d.name);
            const QString damaged = d.damage(column.sealed);
            store(damaged);
            // One of the three stored passwords is unreadable and the opening still succeeds. This
            // differs from AKeyThatDoesNotOpenTheStoredPasswordsIsRefused, where the key opens
            // none of them and the database is refused.
            ASSERT_TRUE(db().openAtPath(databasePath()));

            if (column.table == std::string("t_user")) {
                // Three wrong ways to let someone in: the former password, the stored text itself,
                // which would match if it were compared as clear text, and the empty password,
                // which would match if an unreadable value counted as none.
                for (const QString& given : { QStringLiteral("pw"), damaged, QString() })
                    EXPECT_FALSE(db().fetchUserWithUserNamePassword(QStringLiteral("admin"), given));
                // The unreadable password arrives here as empty text. Saving the user with only
                // the remark changed must not seal that empty text over the stored value, or the
                // account would then accept an empty password.
                KOVUser admin = *db().fetchUserWithUniqueId(1);
                EXPECT_EQ(admin.password, QString());
                admin.remark = QStringLiteral("edited");
                ASSERT_TRUE(db().updateUser(admin));
            } else {
                // value(0) gives an empty entry when the list has none, so the next line catches a
                // missing device instead of reading past the end of the list.
                auto device = db().fetchDevices().value(0);
                ASSERT_TRUE(device);
                EXPECT_EQ(device->userPsw, QString()); // its login fails
                device->name = QStringLiteral("renamed");
                ASSERT_TRUE(db().updateDevice(*device));
            }
            // The others are as they were.
            EXPECT_TRUE(db().fetchUserWithUserNamePassword(QStringLiteral("ops"), QStringLiteral("ops-pw")));
            // Neither the update nor the next opening rewrites the damaged value.
            EXPECT_EQ(raw().text(select), damaged);
            db().disconnect();
            ASSERT_TRUE(db().openAtPath(databasePath()));
            EXPECT_EQ(raw().text(select), damaged);
            db().disconnect();
            // Stored after disconnecting, so the next round starts with one damaged value and not
            // with two.
            store(column.sealed);
        }
    }

    // A new password mends the damage.
    ASSERT_TRUE(raw().exec("update t_user set psw = 'kov2:damaged' where id = 1"));
    ASSERT_TRUE(db().openAtPath(databasePath()));
    // Unlike the edit of the remark above, this update carries a non-empty password, so the
    // damaged value is replaced by a newly sealed one.
    ASSERT_TRUE(db().updateUser(KOVUser(1, QStringLiteral("admin"), QStringLiteral("new"), QString(), 1)));
    EXPECT_TRUE(db().fetchUserWithUserNamePassword(QStringLiteral("admin"), QStringLiteral("new")));
    EXPECT_TRUE(SecretBox::looksSealed(raw().text("select psw from t_user where id = 1")));
}

TEST_F(DatabaseTest, ARefusedOpeningLeavesTheFileByteForByteAsItWas)
{
    db().disconnect();
    QTemporaryDir other; // another installation, for its key
    // Opening a database in an empty folder is what creates a valid key file there; the cases
    // below copy that key over their own.
    ASSERT_TRUE(db().openAtPath(other.path() + QStringLiteral("/kov.db")));
    db().disconnect();
    const QString otherKey = other.path() + QStringLiteral("/kov.key");

    // Each case pairs an unusable key with a gap in the schema. An opening that filled the gap
    // before checking the key would already have changed the file by the time it refused, and the
    // digest would show it.
    const struct {
        const char* name;
        const char* schemaChange;
        std::function<bool(const QString& keyPath)> keyChange;
    } cases[] = {
        { "another installation's key, an index missing", "drop index kov_rec_plan_channel",
            [&](const QString& key) { return QFile::remove(key) && QFile::copy(otherKey, key); } },
        { "another installation's key, a table missing", "drop table t_log",
            [&](const QString& key) { return QFile::remove(key) && QFile::copy(otherKey, key); } },
        { "key file missing, a table missing", "drop table t_log",
            [](const QString& key) { return QFile::remove(key); } },
        { "key file damaged, an index missing", "drop index kov_channel_device",
            [](const QString& key) { return writeFile(key, QByteArray("short")); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/kov.db");
        const QString key = folder.path() + QStringLiteral("/kov.key");
        ASSERT_TRUE(db().openAtPath(path));
        // Gives each database a non-empty sealed password that depends on the key about to be
        // changed.
        ASSERT_TRUE(db().updateUser(KOVUser(1, QStringLiteral("admin"), QStringLiteral("pw"), QString(), 1)));
        db().disconnect();
        {
            // The block ends the raw connection before the digest is taken, so the digest
            // describes the file after the schema change.
            RawDatabase file(path);
            ASSERT_TRUE(file.exec(c.schemaChange));
        }
        ASSERT_TRUE(c.keyChange(key));
        const QByteArray before = fileDigest(path);
        // In the case with the key removed this digest is empty, and it has to stay empty: a key
        // made during the refused opening would give a hash.
        const QByteArray keyBefore = fileDigest(key);
        EXPECT_FALSE(db().openAtPath(path));
        EXPECT_EQ(fileDigest(path), before);
        EXPECT_EQ(fileDigest(key), keyBefore);
    }

    // No file at all and a key that cannot be used: no database is left behind.
    QTemporaryDir empty;
    // Five bytes are not a key, whose file has 40. The key is thus unusable before there is any
    // database to protect.
    ASSERT_TRUE(writeFile(empty.path() + QStringLiteral("/kov.key"), QByteArray("short")));
    EXPECT_FALSE(db().openAtPath(empty.path() + QStringLiteral("/kov.db")));
    EXPECT_FALSE(QFileInfo::exists(empty.path() + QStringLiteral("/kov.db")));
}
TEST_F(DatabaseTest, SealedPasswordsNeedTheirKey)
{
    ASSERT_TRUE(db().updateUser(KOVUser(1, QStringLiteral("admin"), QStringLiteral("pw"), QString(), 1)));
    db().disconnect();

    // Without its key the sealed rows cannot be read: refused, and no new key replaces the lost one.
    ASSERT_TRUE(QFile::rename(keyPath(), keyPath() + QStringLiteral(".away")));
    const QByteArray before = fileDigest(databasePath());
    EXPECT_FALSE(db().openAtPath(databasePath()));
    EXPECT_FALSE(QFileInfo::exists(keyPath()));
    EXPECT_EQ(fileDigest(databasePath()), before);

    // A key file another user may read is restricted before it is used.
    ASSERT_TRUE(QFile::rename(keyPath() + QStringLiteral(".away"), keyPath()));
    // 0644 lets the group and others read the key. The opening narrows it to 0600 and goes on with
    // the same key, as the login below shows.
    ASSERT_EQ(::chmod(QFile::encodeName(keyPath()).constData(), 0644), 0);
    ASSERT_TRUE(db().openAtPath(databasePath()));
    EXPECT_EQ(fileMode(keyPath()), 0600);
    EXPECT_TRUE(db().fetchUserWithUserNamePassword(QStringLiteral("admin"), QStringLiteral("pw")));
    db().disconnect();

    // A damaged key file is refused and left alone.
    ASSERT_TRUE(writeFile(keyPath(), QByteArray("short")));
    EXPECT_FALSE(db().openAtPath(databasePath()));
    // Five is the length of the text just written; a newly made key would have replaced it with 40
    // bytes.
    EXPECT_EQ(QFileInfo(keyPath()).size(), 5);
}

// Uses no fixture, so nothing is created in the folder except what the case writes. The order
// matters: make the file, take its digest, try to open it, then compare.
TEST(DatabaseForeignFileTest, FilesThatAreNotOursAreRefusedAndLeftUntouched)
{
    // The cases go from no database at all to one that nearly fits. The header case passes its
    // length because the text contains a zero byte: 16 bytes of signature, seven of garbage and
    // the closing zero make 24, well short of SQLite's 100-byte header.
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
    } cases[] = {
        { "not a database", [](const QString& path) { return writeFile(path, QByteArray(4096, '\x5a')); } },
        { "truncated database header",
            [](const QString& path) { return writeFile(path, QByteArray("SQLite format 3\0garbage", 24)); } },
        { "another program's database",
            [](const QString& path) {
                RawDatabase other(path);
                return other.exec("create table accounts (id INTEGER PRIMARY KEY, owner TEXT)");
            } },
        { "a table of ours with other columns",
            [](const QString& path) {
                // The table name is one of ours but the columns are not, so a check by name alone
                // would accept the file.
                RawDatabase other(path);
                return other.exec("create table t_device (id INTEGER PRIMARY KEY, address TEXT)");
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/kov.db");
        ASSERT_TRUE(c.make(path));
        const QByteArray before = fileDigest(path);
        KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
        EXPECT_FALSE(db.openAtPath(path));
        EXPECT_FALSE(db.isConnected());
        EXPECT_EQ(fileDigest(path), before);
        // No key file may appear either: the file has to be recognised before a key is made for
        // it.
        EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("/kov.key")));
        EXPECT_TRUE(db.fetchUsers().isEmpty());
    }
}

TEST(DatabaseForeignFileDeathTest, StartUpWithAForeignFileLogsAndEndsWithAFailureStatus)
{
    // In this style the child process runs the test program anew instead of continuing from a
    // fork. The shared database is therefore not yet constructed there, and its first use happens
    // inside the statement below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child writes the foreign file first, since the first call of sharedKOVDatabase() is what
    // opens it. That call has to end the process with a failure status; exit(0) is reached only if
    // it returns, and then the expected status does not match. The message is looked for in the
    // child's error output.
    EXPECT_EXIT(
        {
            Paths::ensureFolder(Paths::applicationSupport());
            writeFile(Paths::applicationSupport() + QStringLiteral("/kov.db"), QByteArray(2048, 'x'));
            KOVDatabase::sharedKOVDatabase();
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "Failed to create connection to database");
}

TEST_F(DatabaseTest, AfterDisconnectEveryOperationAnswersItsFailureValue)
{
    // Everything the calls need is prepared while the connection is open, because ids and users
    // cannot be fetched afterwards. The group is not stored; it only serves as an argument.
    auto device = addDevice(QStringLiteral("cam"), 1);
    auto group = std::make_shared<Group>(-1, QStringLiteral("g"), GroupTypeDevice, QString());
    const Channel channel(
        channelId(device, 0), QStringLiteral("c"), 0, 0, 0, 0, QString(), QString(), -1, device);
    const KOVUser admin = *db().fetchUserWithUniqueId(1);
    db().disconnect();
    EXPECT_FALSE(db().isConnected());

    // Each entry returns true when its operation gives its failure value: an empty list, -1 for
    // ids and counts, false for writes, or an empty optional. An operation added to the database
    // class can be covered by one more entry.
    const std::pair<const char*, std::function<bool()>> failures[] = {
        { "fetchDevices", [&] { return db().fetchDevices().isEmpty(); } },
        { "fetchDevicesWithType", [&] { return db().fetchDevicesWithType(DeviceTypeIPC).isEmpty(); } },
        { "fetchDevicesWithGroup", [&] { return db().fetchDevicesWithGroup(nullptr).isEmpty(); } },
        { "fetchDeviceWithEntity", [&] { return !db().fetchDeviceWithEntity("mac_address", "cam"); } },
        { "insertDevice", [&] { return db().insertDevice(*device) == -1; } },
        { "insertDeviceWithChannels", [&] { return db().insertDeviceWithChannels(device) == -1; } },
        { "updateDevice", [&] { return !db().updateDevice(*device); } },
        { "deleteDevice", [&] { return !db().deleteDevice(*device); } },
        { "deleteAllFromEntity", [&] { return !db().deleteAllFromEntity("t_device"); } },
        { "removeAllDevicesAndGroups", [&] { return !db().removeAllDevicesAndGroups(); } },
        { "fetchChannelsWithDevice", [&] { return db().fetchChannelsWithDevice(device).isEmpty(); } },
        { "fetchChannelIdWithDeviceId",
            [&] { return db().fetchChannelIdWithDeviceId(device->uniqueId, 0) == -1; } },
        { "insertChannel", [&] { return db().insertChannel(channel) == -1; } },
        { "updateChannelName", [&] { return !db().updateChannelName("x", channel.uniqueId); } },
        { "fetchEntityCount", [&] { return db().fetchEntityCount("t_device") == -1; } },
        { "fetchLatestIdFromTable", [&] { return db().fetchLatestIdFromTable("t_device") == -1; } },
        { "fetchGroups", [&] { return db().fetchGroups().isEmpty(); } },
        { "insertGroup", [&] { return db().insertGroup(*group) == -1; } },
        { "updateGroup", [&] { return !db().updateGroup(*group); } },
        { "cancelGroup", [&] { return !db().cancelGroup(*group); } },
        { "fetchPollsWithGroup", [&] { return db().fetchPollsWithGroup(group).isEmpty(); } },
        { "insertPoll", [&] { return db().insertPoll(Poll(-1, group, channel.uniqueId, 5, 0)) == -1; } },
        { "savePollingGroup", [&] { return db().savePollingGroup(group, {}) == -1; } },
        { "fetchScheduledTasksWithChannel",
            [&] { return db().fetchScheduledTasksWithChannel(channel, "t_rec_plan").isEmpty(); } },
        { "fetchScheduledTasksWithWeekday",
            [&] { return db().fetchScheduledTasksWithWeekday(0, "t_rec_plan").isEmpty(); } },
        { "insertScheduledTaskWithChannelId",
            [&] {
                return db().insertScheduledTaskWithChannelId(channel.uniqueId, 1, 0, "t_rec_plan") == -1;
            } },
        { "updateScheduledData",
            [&] { return !db().updateScheduledData(1, channel.uniqueId, 0, "t_rec_plan"); } },
        { "fetchAlarmLinkWithChannelId",
            [&] { return !db().fetchAlarmLinkWithChannelId(channel.uniqueId); } },
        { "insertAlarmLinkage",
            [&] { return db().insertAlarmLinkage(AlarmLink(-1, 0, 1, channel.uniqueId)) == -1; } },
        { "updateAlarmLink", [&] { return !db().updateAlarmLink(1, 0, channel.uniqueId); } },
        { "insertUserGroup", [&] { return db().insertUserGroup("new", "", "", 1) == -1; } },
        { "fetchUserGroupIdWithName", [&] { return db().fetchUserGroupIdWithName("admin") == -1; } },
        { "fetchUserGroups", [&] { return db().fetchUserGroups().isEmpty(); } },
        { "fetchUserGroupWithUniqueId", [&] { return !db().fetchUserGroupWithUniqueId(1); } },
        { "fetchUsers", [&] { return db().fetchUsers().isEmpty(); } },
        { "fetchUserWithUniqueId", [&] { return !db().fetchUserWithUniqueId(1); } },
        { "fetchUserWithUserName", [&] { return !db().fetchUserWithUserName("admin"); } },
        { "fetchUserWithUserNamePassword", [&] { return !db().fetchUserWithUserNamePassword("admin", ""); } },
        { "fetchRootId", [&] { return db().fetchRootId() == -1; } },
        { "insertUser", [&] { return db().insertUser(KOVUser(-1, "u", "p", "", 2)) == -1; } },
        { "updateUser", [&] { return !db().updateUser(admin); } },
        { "deleteUser", [&] { return !db().deleteUser(admin); } },
        { "insertLog", [&] { return db().insertLog("admin", "1", "") == -1; } },
        { "fetchLogsFromDate",
            [&] { return db().fetchLogsFromDate("2000-01-01 00:00:00", "2999-01-01 00:00:00").isEmpty(); } },
    };
    // EXPECT_TRUE rather than ASSERT_TRUE, so that one wrong answer does not hide the rest; the
    // name tells which operation it was.
    for (const auto& [name, failed] : failures)
        EXPECT_TRUE(failed()) << name;
    db().migration(); // does nothing, and does not crash, without a connection

    // Nothing was written while closed; the database opens again where it was.
    ASSERT_TRUE(db().openAtPath(databasePath()));
    // The calls above included deletions as well as insertions. One device, one user and no log
    // entry are what was there before disconnecting, so neither kind took effect.
    EXPECT_EQ(count("t_device"), 1);
    EXPECT_EQ(count("t_user"), 1);
    EXPECT_EQ(count("t_log"), 0);
}

TEST_F(DatabaseTest, ADatabaseWithDamagedPagesIsRefusedAndLeftUntouched)
{
    db().disconnect();
    // The schema on the first page is intact in both; what lies behind it is not.
    const struct {
        const char* name;
        std::function<bool(QFile&, qint64 page, qint64 pageSize)> damage;
    } cases[] = {
        { "a page overwritten",
            [](QFile& file, qint64 page, qint64 pageSize) {
                // SQLite numbers its pages from 1, so page n starts at (n - 1) * pageSize: page 5
                // of 4096 bytes starts at 16384. The other case cuts the file at the same offset,
                // which removes this page and all that follow.
                return file.seek((page - 1) * pageSize)
                    && file.write(QByteArray(int(pageSize), '\xa5')) == pageSize;
            } },
        { "cut short",
            [](QFile& file, qint64 page, qint64 pageSize) { return file.resize((page - 1) * pageSize); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/kov.db");
        ASSERT_TRUE(db().openAtPath(path));
        ASSERT_GT(db().insertLog(QStringLiteral("admin"), QStringLiteral("1"), QString()), 0);
        db().disconnect();
        qint64 pageSize = 0;
        qint64 page = 0;
        {
            RawDatabase file(path);
            // Page size and root page are read from the file itself, so the damage hits the user
            // groups' table whatever the layout. The connection is gone before the file is changed
            // directly.
            pageSize = file.number("pragma page_size");
            page = file.number("select rootpage from sqlite_master where name = 't_user_group'");
        }
        // Page 1 holds the file header and the schema table. Damage there would make the file
        // unrecognisable, which is a different case from the one tested here.
        ASSERT_GT(page, 1);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(c.damage(file, page, pageSize));
        }
        const QByteArray before = fileDigest(path);
        EXPECT_FALSE(db().openAtPath(path));
        EXPECT_FALSE(db().isConnected());
        // The digest was taken after the damage, so it shows that the refused opening attempted no
        // repair.
        EXPECT_EQ(fileDigest(path), before);
    }
}

TEST_F(DatabaseTest, AKeyThatDoesNotOpenTheStoredPasswordsIsRefused)
{
    // A user and a device both hold sealed passwords, so the foreign key fails on values in both
    // tables.
    ASSERT_TRUE(db().updateUser(KOVUser(1, QStringLiteral("admin"), QStringLiteral("pw"), QString(), 1)));
    addDevice(QStringLiteral("cam"), 1);
    db().disconnect();

    // Another installation's key, valid in itself: using it would hand sealed text out as
    // passwords and seal that text over them at the next write.
    QTemporaryDir other;
    ASSERT_TRUE(db().openAtPath(other.path() + QStringLiteral("/kov.db")));
    db().disconnect();
    const QString ownKey = keyPath() + QStringLiteral(".own");
    ASSERT_TRUE(QFile::rename(keyPath(), ownKey));
    // QFile::copy() does not overwrite an existing file, so the own key has to be moved away
    // first.
    ASSERT_TRUE(QFile::copy(other.path() + QStringLiteral("/kov.key"), keyPath()));
    const QByteArray before = fileDigest(databasePath());
    const QByteArray foreignKey = fileDigest(keyPath());
    EXPECT_FALSE(db().openAtPath(databasePath()));
    EXPECT_FALSE(db().isConnected());
    EXPECT_EQ(fileDigest(databasePath()), before);
    // The foreign key is left in place too: refusing it must not lead to its being deleted or
    // replaced.
    EXPECT_EQ(fileDigest(keyPath()), foreignKey);

    // With its own key back, every password opens again.
    ASSERT_TRUE(QFile::remove(keyPath()));
    ASSERT_TRUE(QFile::rename(ownKey, keyPath()));
    ASSERT_TRUE(db().openAtPath(databasePath()));
    EXPECT_TRUE(db().fetchUserWithUserNamePassword(QStringLiteral("admin"), QStringLiteral("pw")));
    // The device's password is checked as well, since the two columns are sealed separately and
    // the user's login says nothing about this one.
    EXPECT_EQ(db().fetchDevices().value(0)->userPsw, QStringLiteral("pw"));
}
