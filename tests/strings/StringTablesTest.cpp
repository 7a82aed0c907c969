// Every key the program shows has its text in the default table and in "en":
// the keys are read from the sources (passed straight to KOVLocalizedString, or
// marked KOV_KEY where they are spelled), the tables from resources/strings.

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The folders of the program's own code; the simulator, the device library,
// tests and benchmarks show nothing to the operator.
const QSet<QString> kSkippedFolders
    = { "tests", "bench", "devsim", "sdk", "scripts", "resources", "Testing", "cmake" };

QSet<QString> keysInSources(const QString& root, QStringList* files)
{
    static const QRegularExpression direct(QStringLiteral(
        R"re(KOVLocalizedString\(\s*(?:QStringLiteral\(|QString::fromLatin1\(|QString::fromUtf8\(|QLatin1String\()?\s*"((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression marked(QStringLiteral(R"re(KOV_KEY\(\s*"((?:[^"\\]|\\.)*)"\s*\))re"));
    QSet<QString> keys;
    const QStringList top = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : top) {
        if (kSkippedFolders.contains(folder) || folder.startsWith(QLatin1String("build"))
            || folder.startsWith('.'))
            continue;
        QDirIterator it(root + '/' + folder, { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            files->append(path);
            for (const QRegularExpression* pattern : { &direct, &marked }) {
                auto matches = pattern->globalMatch(text);
                while (matches.hasNext()) {
                    const QString key = matches.next().captured(1);
                    // The marker's own definition.
                    if (key != QLatin1String("key"))
                        keys.insert(key);
                }
            }
        }
    }
    return keys;
}

QJsonObject table(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << path.toStdString() << ": " << error.errorString().toStdString();
    return document.object();
}

TEST(StringTables, EveryKeyTheProgramShowsHasItsTextInBothTables)
{
    const QString root = kovtest::sourceDir();
    QStringList files;
    const QSet<QString> keys = keysInSources(root, &files);
    ASSERT_FALSE(files.isEmpty());
    // The device library's results come back as keys too (marked where they are spelled).
    ASSERT_TRUE(keys.contains(QStringLiteral("KOV_Unknowerror")));
    ASSERT_TRUE(keys.contains(QStringLiteral("KOVLoginPanel_Userorpasswordincorrect")));

    const struct {
        const char* name;
        const char* file;
    } tables[] = { { "default", "Localizable.json" }, { "en", "en.json" } };
    for (const auto& t : tables) {
        const QJsonObject strings
            = table(root + QStringLiteral("/resources/strings/") + QLatin1String(t.file));
        QStringList missing;
        for (const QString& key : keys) {
            const QJsonValue value = strings.value(key);
            if (!value.isString() || value.toString().trimmed().isEmpty())
                missing.append(key);
        }
        missing.sort();
        EXPECT_TRUE(missing.isEmpty())
            << "table " << t.name << " lacks: " << missing.join(", ").toStdString();
    }
}

TEST(StringTables, BothTablesHoldTheSameKeys)
{
    const QString folder = kovtest::sourceDir() + QStringLiteral("/resources/strings/");
    QStringList chinese = table(folder + QStringLiteral("Localizable.json")).keys();
    QStringList english = table(folder + QStringLiteral("en.json")).keys();
    chinese.sort();
    english.sort();
    EXPECT_EQ(chinese, english);
}

} // namespace
