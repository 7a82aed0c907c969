/*
 * Stores values under keys in an ini file and checks what a second object reads back from it. Most
 * tests write, call synchronize() and open the file anew, so the results come from the disk and
 * not from memory. Others put lines into the file by hand or through QSettings, to cover damaged
 * entries and files in Qt's own form. The rule throughout is that an entry which cannot be read
 * counts as missing and leaves the others alone. Each test has its own temporary folder, except
 * the one for the shared standard defaults.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/VariantCodec.h"
#include "tests/platform/HostileValues.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariantMap>

namespace {

// The "key=..." line that QSettings' own ini form writes for `bytes`, as the defaults file held
// it before it had a reader of its own.
QByteArray qtIniLine(const QString& key, const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qt.ini"));
    {
        // The inner block matters: QSettings writes its changes out when it is destroyed, and the
        // file is read right after.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(key, bytes);
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = f.readAll().split('\n');
    return lines.value(1) + '\n'; // after "[General]"
}

// A "@Variant(...)" line of `depth` lists, each holding the next, in the escaped text of
// QSettings' own ini form (its stream has 8 bytes a level).
QByteArray variantLine(const char* key, int depth)
{
    // The repeated part opens one list and the tail is the single value inside the innermost. At 8
    // bytes a level, a depth of 40,000 stands for 320,000 bytes of nested lists.
    return QByteArray(key) + "=@Variant(" + QByteArray("\\0\\0\\0\\t\\0\\0\\0\\x1").repeated(depth)
        + "\\0\\0\\0\\x2\\0\\0\\0\\x5)\n";
}

bool append(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    // The bytes may still be buffered here; they reach the file when `f` is destroyed on return.
    return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(UserDefaults, ValuesKeepTheirTypesAcrossAReopen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.ini"));
    const QVariantMap layout { { "cells", 16 }, { "names", QStringList { "a", "b" } } };
    const QString folderKey = QStringLiteral("/home/op/Movies/100%/rec");
    {
        UserDefaults defaults(file);
        // setObject() takes the value first and the key second, here and in all the calls below.
        defaults.setObject(QStringLiteral("/home/op/Movies"), QStringLiteral("bookmarkDataPath"));
        // A folder path is itself a key: slashes and "%" must not make groups or escapes.
        defaults.setObject(QByteArray("\x00\xff bookmark", 11), folderKey);
        // Differs from folderKey only by the missing leading slash. The two must stay separate
        // entries.
        defaults.setObject(QStringLiteral("other"), QStringLiteral("home/op/Movies/100%/rec"));
        defaults.setObject(layout, QStringLiteral("layout"));
        defaults.setObject(true, QStringLiteral("flag"));
        // Too large for 32 bits. The 1 is widened before the shift, as shifting a plain int that
        // far is undefined.
        defaults.setObject(qlonglong(1) << 40, QStringLiteral("big"));
        defaults.setObject(QStringLiteral("gone"), QStringLiteral("removed"));
        defaults.removeObjectForKey(QStringLiteral("removed"));
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("bookmarkDataPath")), QStringLiteral("/home/op/Movies"));
    EXPECT_EQ(reopened.dataForKey(folderKey), QByteArray("\x00\xff bookmark", 11));
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("home/op/Movies/100%/rec")), QStringLiteral("other"));
    EXPECT_EQ(reopened.objectForKey(QStringLiteral("layout")).toMap(), layout);
    // The type is checked apart from the value, since boolForKey() alone would not show what type
    // was stored.
    EXPECT_EQ(reopened.objectForKey(QStringLiteral("flag")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(reopened.boolForKey(QStringLiteral("flag")));
    EXPECT_EQ(reopened.integerForKey(QStringLiteral("big")), qlonglong(1) << 40);
    EXPECT_FALSE(reopened.contains(QStringLiteral("removed")));
    EXPECT_FALSE(reopened.objectForKey(QStringLiteral("missing")).isValid());
    EXPECT_TRUE(reopened.dataForKey(QStringLiteral("bookmarkDataPath")).isEmpty()); // a string is not data
}

TEST(UserDefaults, DamagedEntriesReadAsMissingAndUnwritableFilesAreReported)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.ini"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nlayout=@ByteArray(\\a\\xff\\xff\\xff\\xff)\ntext=plain\n");
    }
    UserDefaults defaults(file);
    // The first entry has the outer form of a stored value but unusable bytes. The second is
    // ordinary ini text, which is not taken as a string either.
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("layout")).isValid());
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("text")).isValid());

    // Opened while the folder does not exist yet. The file made next takes the name of its first
    // part, so synchronize() cannot create the folder and must report that.
    UserDefaults unwritable(dir.filePath(QStringLiteral("no/such/folder/defaults.ini")));
    QFile blocker(dir.filePath(QStringLiteral("no")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    unwritable.setObject(1, QStringLiteral("k"));
    EXPECT_FALSE(unwritable.synchronize());
}

TEST(UserDefaults, StandardDefaultsLieInTheConfigurationFolder)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(QStringLiteral("x"), QStringLiteral("standardCheck"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(QFile::exists(Paths::configuration() + QStringLiteral("/defaults.ini")));
    // This object is shared by the whole process, so the key is taken out again for later users.
    defaults.removeObjectForKey(QStringLiteral("standardCheck"));
}

TEST(UserDefaults, HostileEntriesReadAsMissingAndTheOthersStayReadable)
{
    // These lines are deep or claim far more than they hold. A reader that calls itself for each
    // level, or reserves room for a claimed count, could run out of stack or memory before it
    // found the entry bad. Those built with qtIniLine() have correct ini escaping, so only the
    // value inside is wrong.
    const struct {
        const char* name;
        QByteArray line;
    } cases[] = {
        // QSettings' own ini reader gives these to Qt's QVariant stream as soon as the file is read.
        { "@Variant of lists nested 40,000 deep", variantLine("hostile", 40000) },
        { "@Variant of a list claiming 0x7fffffff items",
            "hostile=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n" },
        // The codec's retired form held Qt's stream as well.
        { "codec value of Qt lists nested 40,000 deep",
            qtIniLine(QStringLiteral("hostile"), hostile::retiredOther(hostile::qtNestedLists(40000))) },
        { "codec value of a Qt list asking for 64 GiB",
            qtIniLine(QStringLiteral("hostile"), hostile::retiredOther(hostile::qtHugeList())) },
        { "codec list claiming more items than it holds",
            qtIniLine(QStringLiteral("hostile"),
                hostile::streamBytes([](QDataStream& out) { out << quint8(7) << quint32(0xfffffff0); })) },
        { "escape beyond a byte", "hostile=@ByteArray(\\x100)\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("defaults.ini"));
        {
            // A good entry is written and the file closed before the bad line is appended, so the
            // next object meets both when it reads the file.
            UserDefaults defaults(file);
            defaults.setObject(QStringLiteral("before"), QStringLiteral("kept"));
            ASSERT_TRUE(defaults.synchronize());
        }
        ASSERT_TRUE(append(file, c.line));
        UserDefaults defaults(file);
        EXPECT_FALSE(defaults.objectForKey(QStringLiteral("hostile")).isValid());
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("kept")), QStringLiteral("before"));
    }
}

TEST(UserDefaults, FilesOfQtsOwnIniFormReadTheSameAndBackAgain)
{
    // Values and keys with every byte, non-Latin-1 text and the characters the ini form quotes.
    QByteArray everyByte;
    // The counter is an int because a char cannot reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    // The last value is six bytes: three unprintable ones, each followed by a character that is
    // also a hex digit (0, f and 9). Its literal is in pieces because \x takes in every hex digit
    // that follows, and reading the ini escapes must keep the two apart in the same way.
    const struct {
        QString key;
        QVariant value;
    } entries[] = {
        { QStringLiteral("bookmarkDataPath"), QStringLiteral("/home/op/Movies") },
        { QStringLiteral("/home/op/录像 100%/a\\b"), everyByte },
        { QStringLiteral("quoted"), QStringLiteral("a;b,c=d \"e\" ") },
        { QStringLiteral("layout"), QVariantMap { { "pageSize", 4 }, { "hideToolbar", 1 } } },
        { QStringLiteral("digits after escapes"),
            QByteArray("\x00"
                       "0\x01"
                       "f\x7f"
                       "9",
                6) },
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.ini"));
    // As UserDefaults stored them over QSettings' own ini form.
    {
        // UserDefaults writes mine.ini, QSettings reads it and copies each entry into defaults.ini
        // as Qt writes it. The block ends before that file is opened, so `qt` has written it out
        // by then.
        UserDefaults mine(dir.filePath(QStringLiteral("mine.ini")));
        QSettings qt(file, QSettings::IniFormat);
        for (const auto& e : entries) {
            ASSERT_TRUE(mine.setObject(e.value, e.key));
            ASSERT_TRUE(mine.synchronize());
        }
        QSettings written(dir.filePath(QStringLiteral("mine.ini")), QSettings::IniFormat);
        for (const QString& key : written.allKeys())
            qt.setValue(key, written.value(key)); // the file form is the same: Qt reads ours
        // Counts the keys Qt sees, so an entry that was lost or merged with another shows up here.
        EXPECT_EQ(written.allKeys().size(), int(std::size(entries)));
    }
    UserDefaults defaults(file);
    for (const auto& e : entries)
        EXPECT_EQ(defaults.objectForKey(e.key), e.value) << e.key.toStdString();

    // Rewritten by a change, the file still holds every entry.
    ASSERT_TRUE(defaults.setObject(1, QStringLiteral("changed")));
    // The change makes UserDefaults write the whole file in its own way, including the entries it
    // had only read from Qt's form.
    ASSERT_TRUE(defaults.synchronize());
    UserDefaults reopened(file);
    for (const auto& e : entries)
        EXPECT_EQ(reopened.objectForKey(e.key), e.value) << e.key.toStdString();
}

TEST(UserDefaults, ValuesOfTypesTheCodecDoesNotStoreAreRefused)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    ASSERT_TRUE(defaults.setObject(QStringLiteral("kept"), QStringLiteral("k")));
    // A refused value is reported by the return value and leaves the old entry under that key as
    // it was.
    EXPECT_FALSE(defaults.setObject(QRect(1, 2, 3, 4), QStringLiteral("k")));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("k")), QStringLiteral("kept"));
}
