// The group names of the settings sheet's pane lists are localisation keys as well: each
// has its text in the default table and in "en".

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Takes the group names from the two pane lists and looks each one up in both string tables; a
// file that cannot be opened or parsed becomes an empty object here, and the checks in the test
// turn that into failures.
QJsonObject readObject(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(StringTables, EveryGroupOfThePaneListsHasItsTextInBothTables)
{
    const QString root = kovtest::sourceDir();
    const QJsonObject tables[] = { readObject(root + QStringLiteral("/resources/strings/Localizable.json")),
        readObject(root + QStringLiteral("/resources/strings/en.json")) };
    for (const char* list : { "IPC_Cfg.json", "NVR_Cfg.json" }) {
        SCOPED_TRACE(list);
        const QJsonArray groups = readObject(root + QStringLiteral("/resources/panes/") + QLatin1String(list))
                                      .value(QStringLiteral("Device Management Items"))
                                      .toArray();
        // Without this an empty or misread list would pass, as the loop would have nothing to
        // check.
        ASSERT_FALSE(groups.isEmpty());
        for (const QJsonValue& group : groups) {
            const QString key = group.toObject().value(QStringLiteral("Group")).toString();
            ASSERT_FALSE(key.isEmpty());
            // An absent key and a value that is no string both read as empty text, so one check
            // covers them and blanks.
            for (const QJsonObject& table : tables)
                EXPECT_FALSE(table.value(key).toString().trimmed().isEmpty()) << key.toStdString();
        }
    }
}

} // namespace
