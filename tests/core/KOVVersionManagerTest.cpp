/*
 * Checks how version texts are split into three numbers and compared, and that the application's
 * own version passes through both. Parsing stops at the first part it cannot read but keeps the
 * parts already stored, and comparison builds on the same leniency by counting unread parts as 0.
 */
#include "core/settings/KOVVersionManager.h"

#include <gtest/gtest.h>

TEST(KOVVersionManager, ComparesPartByPartAsNumbers)
{
    // Comparing as numbers matters in the first row: 9 is less than 10, although as text "9" sorts
    // after "10".
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        { "V0.1.9", "V0.1.10", -1 },
        { "V1.0.0", "V0.9.9", 1 },
        { "V0.1.2", "v0.1.2", 0 },
        { "V0.0.0", "V0.0.5", -1 },
        { "V0.1.2", "V0.1.2-beta", 0 },
        { "", "V0.0.0", 0 }, // unreadable parts count as 0
        { "V2", "V1.9.9", 1 }, // the major was read before the parse stopped
        { "garbage", "V0.0.1", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            KOVVersionManager::compareVersion(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " vs " << c.b;
}

TEST(KOVVersionManager, ParsesTheThreeNumbers)
{
    const struct {
        const char* text;
        bool ok;
        int major, minor, revision; // -9: left as it was
    } cases[] = {
        { "V1.2.3", true, 1, 2, 3 },
        { "V1.2.3-beta", true, 1, 2, 3 },
        { " v 1 . 2 .3", true, 1, 2, 3 },
        { "V1.2", false, 1, 2, -9 },
        { "1.2.3", false, -9, -9, -9 },
        { "V", false, -9, -9, -9 },
        { "V7.x.1", false, 7, -9, -9 },
    };
    for (const auto& c : cases) {
        // Reset for each row; otherwise an output that a failed parse left alone would show the
        // previous row's number.
        int major = -9, minor = -9, revision = -9;
        EXPECT_EQ(KOVVersionManager::getVersion(QString::fromLatin1(c.text), &major, &minor, &revision), c.ok)
            << c.text;
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(revision, c.revision) << c.text;
    }
}

TEST(KOVVersionManager, TheApplicationsOwnVersionIsReadable)
{
    int major = -1, minor = -1, revision = -1;
    EXPECT_TRUE(KOVVersionManager::getVersion(KOVVersionManager::latestVersion(), &major, &minor, &revision));
    // Must be strictly newer than V0.0.0, which is also what an unreadable text compares as.
    EXPECT_EQ(
        KOVVersionManager::compareVersion(KOVVersionManager::latestVersion(), QStringLiteral("V0.0.0")), 1);
}
