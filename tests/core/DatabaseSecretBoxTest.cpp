// Sealing of stored passwords: round trips, what does not open, and the key file.

#include "core/db/SecretBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class DatabaseSecretBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_box.loadKey(keyPath(), true, nullptr));
    }
    QString keyPath() const { return m_folder.path() + QStringLiteral("/kov.key"); }

    QTemporaryDir m_folder;
    SecretBox m_box;
};

} // namespace

TEST_F(DatabaseSecretBoxTest, SealedValuesOpenOnlyUnderTheirKeyAndColumn)
{
    const QString values[]
        = { QString(), QStringLiteral("a"), QStringLiteral("pa'ss;wo%rd"), QStringLiteral("密码 пароль") };
    for (const QString& value : values) {
        QString first;
        QString second;
        ASSERT_TRUE(m_box.protect(value, "t_user.psw", &first));
        ASSERT_TRUE(m_box.protect(value, "t_user.psw", &second));
        EXPECT_NE(first, second); // a fresh nonce each time
        EXPECT_TRUE(SecretBox::looksSealed(first));
        if (value.size() > 3) { // a short text may turn up in any base64 by chance
            EXPECT_FALSE(first.contains(value));
        }
        EXPECT_EQ(m_box.reveal(first, "t_user.psw"), value);
        // Moved to another column, or changed, it no longer opens, and nothing is handed out.
        EXPECT_EQ(m_box.reveal(first, "t_device.user_psw"), std::nullopt);
        // A character inside the nonce (a full base64 group, so the decoded bytes change).
        QString tampered = first;
        const qsizetype inside = 5 + 8;
        tampered[inside] = tampered[inside] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        EXPECT_EQ(m_box.reveal(tampered, "t_user.psw"), std::nullopt);
    }

    // The same key file gives the same key; another installation's key does not open the value.
    QString sealed;
    ASSERT_TRUE(m_box.protect(QStringLiteral("secret"), "t_user.psw", &sealed));
    SecretBox again;
    ASSERT_TRUE(again.loadKey(keyPath(), false, nullptr));
    EXPECT_EQ(again.reveal(sealed, "t_user.psw"), QStringLiteral("secret"));
    QTemporaryDir elsewhere;
    SecretBox stranger;
    ASSERT_TRUE(stranger.loadKey(elsewhere.path() + QStringLiteral("/kov.key"), true, nullptr));
    EXPECT_EQ(stranger.reveal(sealed, "t_user.psw"), std::nullopt);

    // Without a key nothing is sealed or opened.
    m_box.forget();
    EXPECT_FALSE(m_box.protect(QStringLiteral("x"), "t_user.psw", &sealed));
    EXPECT_EQ(m_box.reveal(sealed, "t_user.psw"), std::nullopt);
}

TEST_F(DatabaseSecretBoxTest, ClearValuesOfOlderVersionsAreNotTakenForSealedOnesNorHandedOut)
{
    // The database seals such values when it opens them; the box never takes them for passwords.
    for (const char* clear : { "", "admin", "kov1:", "kov1:abc", "kov1:not base64!", "KOV1:AAAA" }) {
        EXPECT_FALSE(SecretBox::looksSealed(QString::fromLatin1(clear))) << clear;
        EXPECT_EQ(m_box.reveal(QString::fromLatin1(clear), "t_user.psw"), std::nullopt) << clear;
    }
}

TEST_F(DatabaseSecretBoxTest, TheKeyFileIsTheUsersAloneAndNeverReplaced)
{
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 40);

    SecretBox missing;
    QString error;
    EXPECT_FALSE(missing.loadKey(m_folder.path() + QStringLiteral("/none.key"), false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(m_folder.path() + QStringLiteral("/none.key")));

    // Foreign content of the right size, a link, or a folder: refused, left as they are.
    const QString foreign = m_folder.path() + QStringLiteral("/foreign.key");
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(40, 'k'));
    }
    const QString link = m_folder.path() + QStringLiteral("/link.key");
    ASSERT_TRUE(QFile::link(keyPath(), link));
    for (const QString& path : { foreign, link, m_folder.path() }) {
        SecretBox box;
        EXPECT_FALSE(box.loadKey(path, true, nullptr)) << path.toStdString();
        EXPECT_FALSE(box.isReady());
    }
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(40, 'k'));
}

TEST_F(DatabaseSecretBoxTest, AValueTooLongToOpenAgainIsNotSealed)
{
    // Whatever is sealed must open again: a text whose sealed form is beyond what
    // reveal() accepts is refused rather than stored for good as unreadable text.
    for (const qsizetype length : { 100, 3000, 3100, 5000 }) {
        const QString clear(length, QLatin1Char('p'));
        QString sealed;
        if (m_box.protect(clear, "t_user.psw", &sealed))
            EXPECT_TRUE(m_box.reveal(sealed, "t_user.psw") == clear) << length;
        else
            EXPECT_GT(length, 3000) << length;
    }
    QString sealed;
    EXPECT_TRUE(m_box.protect(QString(3000, QLatin1Char('p')), "t_user.psw", &sealed));
}
