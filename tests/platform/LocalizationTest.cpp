/*
 * Checks how a list of languages picks a string table and how keys are then looked up in that
 * table. In the cases here the table name is empty when the first language is Chinese in the
 * "Hans" script, and "en" otherwise, also for an empty list. The first two tests pass plain lists
 * through the rule, while the last one changes the shared Localization object and reads strings
 * through it.
 */
#include "platform/foundation/Localization.h"

#include <gtest/gtest.h>

TEST(Localization, FirstPreferredLanguageChoosesTheTable)
{
    const struct {
        QStringList languages;
        const char* table;
    } cases[] = {
        { { "zh-Hans-CN", "en-US" }, "" },
        { { "zh-Hans" }, "" },
        { { "en-US", "zh-Hans-CN" }, "en" }, // only the first language counts
        { { "zh-Hant-TW" }, "en" },
        { { "zh-CN" }, "en" }, // the rule looks for the script, as systemLanguages() writes it
        { { "de-DE" }, "en" },
        { {}, "en" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Localization::tableForLanguages(c.languages), QString::fromLatin1(c.table))
            << c.languages.join(',').toStdString();
}

TEST(Localization, SystemLanguageNamesGainTheirScriptBeforeTheRule)
{
    const struct {
        QStringList names;
        const char* first;
        const char* table;
    } cases[] = {
        { { "zh-CN", "en-US" }, "zh-Hans-CN", "" },
        { { "zh" }, "zh-Hans", "" },
        { { "zh-Hans-CN" }, "zh-Hans-CN", "" },
        { { "zh-TW" }, "zh-Hant-TW", "en" },
        { { "en-US", "zh-CN" }, "en-Latn-US", "en" },
    };
    for (const auto& c : cases) {
        const QStringList languages = Localization::languagesWithScripts(c.names);
        // One entry must come out for each name. The check is fatal because first() below needs a
        // list that is not empty.
        ASSERT_EQ(languages.size(), c.names.size());
        EXPECT_EQ(languages.first(), QString::fromLatin1(c.first));
        EXPECT_EQ(Localization::tableForLanguages(languages), QString::fromLatin1(c.table)) << c.first;
    }
}

TEST(Localization, LooksUpKeysInTheChosenTable)
{
    Localization& l10n = Localization::shared();
    l10n.setPreferredLanguages({ QStringLiteral("zh-Hans-CN") });
    EXPECT_EQ(l10n.tableName(), QString());
    const QString chinese = KOVLocalizedString(QStringLiteral("KOV_TimeOut"));
    l10n.setPreferredLanguages({ QStringLiteral("en-GB") });
    EXPECT_EQ(l10n.tableName(), QStringLiteral("en"));
    const QString english = KOVLocalizedString(QStringLiteral("KOV_TimeOut"));

    // A key with no entry comes back unchanged, so a result that differs from the key shows that
    // an entry was found.
    EXPECT_NE(chinese, QStringLiteral("KOV_TimeOut"));
    EXPECT_NE(english, QStringLiteral("KOV_TimeOut"));
    EXPECT_NE(chinese, english);
    EXPECT_EQ(KOVLocalizedString(QStringLiteral("No_Such_Key")), QStringLiteral("No_Such_Key"));
}
