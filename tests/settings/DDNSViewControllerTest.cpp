// The camera's DDNS pane over the simulated camera: the record shown with its texts
// unescaped, written back escaped; the provider pop-up; the way back to the factory DDNS;
// a provider the list lacks; and the refusals that send nothing.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/DDNSViewController.h"

namespace settingstest {
namespace {

    // Puts a DDNS record on the simulated camera, opens the pane over it and compares the pane's
    // fields with the record before and after a save. The record has to be stored before the pane
    // reads it, since the pane shows what its last read brought. Saves are judged by the record on
    // the camera, and refusals by the alert and by the absence of any write.
    class DDNSViewControllerTest : public CameraPaneFixture {
    protected:
        DDNSViewController* openDdnsPane()
        {
            return openPane<DDNSViewController>(QStringLiteral("DDNSViewController"));
        }
        // The camera's record with DDNS on at `provider` and the texts as the camera stores them.
        void storeDdns(int provider, const char* host, const char* user, const char* password, int enable = 1)
        {
            // Starts from the camera's present record, so the fields not set here, such as the
            // factory name, stay as they are.
            DDNSConfig c = record<DDNSConfig>(NET_CFG_DDNS);
            c.isEnable = enable;
            c.ddnsServer = provider;
            // strncpy fills the rest of the range with zeros, so a shorter text leaves nothing of
            // an earlier, longer one. The last byte is not written and keeps what the record had.
            std::strncpy(c.hostName, host, sizeof c.hostName - 1);
            std::strncpy(c.user, user, sizeof c.user - 1);
            std::strncpy(c.password, password, sizeof c.password - 1);
            setRecord(NET_CFG_DDNS, c);
        }
        // Host, user, password: the expected lists in the tests follow this order.
        static QStringList fields(DDNSViewController* pane)
        {
            return { pane->hostName()->text(), pane->ddnsUserName()->text(), pane->ddnsPassword()->text() };
        }
        // The item's position is the provider number, 0 being "None" and 3 "no-ip". The index is
        // set from code, and the pane's handler is then called directly to act on the choice.
        static void choose(DDNSViewController* pane, int provider)
        {
            pane->ddnsServer()->setCurrentIndex(provider);
            pane->ddnsServerOption();
        }
        static constexpr const char* kFactory = "sn-lobby-1.ddns.kov-devices.example";
    };

    TEST_F(DDNSViewControllerTest, ReadEditSaveAndReadBackWithEscapedTexts)
    {
        // %41 is the escape of the character with hexadecimal code 41, which is "A", so the
        // password is expected as "pAss".
        storeDdns(3, "cam.no-ip.org", "me", "p%41ss");
        DDNSViewController* pane = openDdnsPane();
        EXPECT_EQ(pane->description(), text("DDNS_DDNS"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        EXPECT_FALSE(pane->restoreToFactoryBtn()->isHidden());
        EXPECT_EQ(pane->thridDDNSLab()->text(), text("Third_Party_DDNS"));
        // "None" and four providers, so the positions run from 0 to 4.
        ASSERT_EQ(pane->ddnsServer()->count(), 5);
        EXPECT_EQ(pane->ddnsServer()->itemText(0), text("None"));
        EXPECT_EQ(pane->ddnsServer()->itemText(3), QStringLiteral("no-ip"));
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->factoryDDNS()->text(), QLatin1String(kFactory));
        EXPECT_EQ(pane->ddnsServer()->currentText(), QStringLiteral("no-ip"));
        EXPECT_TRUE(pane->ddnsEnable());
        EXPECT_TRUE(pane->serverEnable());
        EXPECT_TRUE(pane->hostName()->isEnabled());
        // The escape of a letter shows the letter.
        EXPECT_EQ(fields(pane), (QStringList { "cam.no-ip.org", "me", "pAss" }));
        savePicture(pane, QStringLiteral("DDNSViewController"));

        // The caret has hexadecimal code 5E and is stored as "%5E", three characters for one. The
        // percent sign is left alone, so "50%off" is the same on both sides.
        const struct {
            const char* typed;
            const char* stored;
        } passwords[] = {
            { "pa^ss", "pa%5Ess" }, // the caret escaped
            { "50%off", "50%off" }, // a percent sign as typed
        };
        // The pane is not read again between the two saves, so it has to keep host, user and
        // provider itself while the password alone changes.
        for (const auto& p : passwords) {
            pane->ddnsPassword()->setText(QLatin1String(p.typed));
            ASSERT_TRUE(saved(pane));
            const DDNSConfig written = record<DDNSConfig>(NET_CFG_DDNS);
            EXPECT_STREQ(written.password, p.stored);
            EXPECT_STREQ(written.hostName, "cam.no-ip.org");
            EXPECT_STREQ(written.user, "me");
            EXPECT_EQ(written.ddnsServer, 3);
            EXPECT_EQ(written.isEnable, 1);
            EXPECT_STREQ(written.factoryDDNS, kFactory); // sent back as read
        }
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_TRUE(host.notices.empty()); // no reconnection

        // Read back: the caret shows as typed; a percent sign without two digits shows empty.
        storeDdns(3, "50%", "me", "pa%5Ess");
        ASSERT_TRUE(fetched(pane));
        // Only the text that cannot be unescaped is shown empty; the user and password of the same
        // record still appear.
        EXPECT_EQ(fields(pane), (QStringList { "", "me", "pa^ss" }));
    }

    TEST_F(DDNSViewControllerTest, OnlyTheReportedProviderShowsItsValues)
    {
        storeDdns(3, "cam.no-ip.org", "me", "secret");
        DDNSViewController* pane = openDdnsPane();
        ASSERT_TRUE(fetched(pane));
        // The stored texts belong to provider 3, so another provider starts with empty fields, but
        // they stay open for typing, unlike with "None".
        choose(pane, 4);
        EXPECT_EQ(fields(pane), (QStringList { "", "", "" }));
        EXPECT_TRUE(pane->serverEnable());
        choose(pane, 0);
        EXPECT_FALSE(pane->serverEnable());
        EXPECT_FALSE(pane->hostName()->isEnabled());
        // No read takes place in between: the pane has kept the record and fills the fields again
        // once its provider is chosen.
        choose(pane, 3);
        EXPECT_EQ(fields(pane), (QStringList { "cam.no-ip.org", "me", "secret" }));
    }

    TEST_F(DDNSViewControllerTest, RestoreGoesBackToTheFactoryDdnsAndKeepsTheTickBox)
    {
        // Run with the tick box on and off, since a restore that forced either value would pass
        // with one of them.
        for (const int enable : { 1, 0 }) {
            SCOPED_TRACE(enable);
            // Stored afresh in each pass, because the restore of the pass before has emptied the
            // record.
            storeDdns(2, "cam.3322.org", "me", "secret", enable);
            DDNSViewController* pane = openDdnsPane();
            ASSERT_TRUE(fetched(pane));
            pane->restoreToFactoryBtn()->click();
            // The restore button writes to the camera itself, with no Save, so the test has to
            // wait for that write before it reads the record.
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(fields(pane), (QStringList { "", "", "" }));
            EXPECT_EQ(pane->ddnsServer()->currentIndex(), 0);
            EXPECT_FALSE(pane->serverEnable());
            const DDNSConfig written = record<DDNSConfig>(NET_CFG_DDNS);
            EXPECT_EQ(written.ddnsServer, 0);
            EXPECT_STREQ(written.hostName, "");
            EXPECT_STREQ(written.user, "");
            EXPECT_STREQ(written.password, "");
            EXPECT_EQ(written.isEnable, enable);
            EXPECT_STREQ(written.factoryDDNS, kFactory);
            EXPECT_TRUE(dialogs->shown.empty());
        }
    }

    TEST_F(DDNSViewControllerTest, AProviderTheListLacksIsSentBackWithItsValues)
    {
        storeDdns(7, "cam.other.example", "me", "secret");
        DDNSViewController* pane = openDdnsPane();
        ASSERT_TRUE(fetched(pane));
        // -1 is a combo box with nothing selected: provider 7 lies beyond the last position, 4.
        EXPECT_EQ(pane->ddnsServer()->currentIndex(), -1);
        EXPECT_EQ(fields(pane), (QStringList { "cam.other.example", "me", "secret" }));
        pane->ddnsEnableButton()->click(); // off
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        const DDNSConfig written = record<DDNSConfig>(NET_CFG_DDNS);
        // The 7 cannot come from the pop-up, whose index is -1; it has to be taken from the record
        // that was read.
        EXPECT_EQ(written.ddnsServer, 7);
        EXPECT_EQ(written.isEnable, 0);
        EXPECT_STREQ(written.hostName, "cam.other.example");
        EXPECT_STREQ(written.user, "me");
        EXPECT_STREQ(written.password, "secret");
    }

    TEST_F(DDNSViewControllerTest, RefusedSavesSendNothing)
    {
        const QString tooLong = alertText("KOV_Failed_Set_Settings", "Net_Text_Too_Long");
        // The row with every field empty expects the host's message, which fixes the order of the
        // checks: host before user. The 24-character host has five spaces; escaped as "%20" each
        // adds two characters, making 34, while the row above shows that 32 are already too many.
        const struct {
            const char* what;
            QString host;
            QString user;
            QString password;
            QString alert;
        } cases[] = {
            { "no user", QStringLiteral("cam.no-ip.org"), QString(), QStringLiteral("pw"),
                alertText("KOV_Failed_Set_Settings", "Net_User_Cannot_Empty") },
            { "no host first", QString(), QString(), QString(),
                alertText("KOV_Failed_Set_Settings", "Net_Domain_Cannot_Empty") },
            { "a host longer than its field", QString(32, QLatin1Char('h')), QStringLiteral("me"),
                QStringLiteral("pw"), tooLong },
            { "a host that outgrows its field when escaped", QStringLiteral("my cam host name is long"),
                QStringLiteral("me"), QStringLiteral("pw"), tooLong },
            { "a user that is not ASCII", QStringLiteral("cam.no-ip.org"), QStringLiteral("caf\u00e9"),
                QStringLiteral("pw"), tooLong },
        };
        storeDdns(3, "cam.no-ip.org", "me", "secret");
        // Kept for a comparison byte by byte after all refusals, which also covers the fields that
        // the pane does not show.
        const DDNSConfig before = record<DDNSConfig>(NET_CFG_DDNS);
        DDNSViewController* pane = openDdnsPane();
        ASSERT_TRUE(fetched(pane));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            dialogs->shown.clear();
            pane->hostName()->setText(c.host);
            pane->ddnsUserName()->setText(c.user);
            pane->ddnsPassword()->setText(c.password);
            // True here means that the save has come to its end, not that anything was written;
            // the alert below tells the refusal.
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(alerts(), QStringList { c.alert });
            EXPECT_FALSE(host.busy);
        }
        // Checked once after the loop, so it covers all the refused saves together.
        EXPECT_TRUE(writtenCodes().empty());
        const DDNSConfig after = record<DDNSConfig>(NET_CFG_DDNS);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

        // Before any read, neither Save nor the restore sends anything or clears a field.
        dialogs->shown.clear();
        // A second pane that is never read. Sending from it would overwrite the camera's record
        // with values that never came from the camera.
        DDNSViewController* unread = openDdnsPane();
        unread->hostName()->setText(QStringLiteral("typed.example"));
        ASSERT_TRUE(saved(unread));
        unread->restoreToFactoryBtn()->click();
        ASSERT_TRUE(waitIdle());
        const QString notRead = alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings");
        // One alert from Save and one from the restore button.
        EXPECT_EQ(alerts(), (QStringList { notRead, notRead }));
        EXPECT_EQ(unread->hostName()->text(), QStringLiteral("typed.example"));
        EXPECT_TRUE(writtenCodes().empty());
    }

} // namespace
} // namespace settingstest
