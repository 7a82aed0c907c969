// The recorder's DDNS, mail and FTP panes over a simulated recorder: what each shows of
// a reply, what Save sends and the recorder reads back, the texts that are refused
// rather than cut, and the tests, which try the recorder's stored settings.

#include "tests/settings/RecorderPaneFixture.h"

#include "settings/recorder/NVRDDNSViewController.h"
#include "settings/recorder/NVRFtpViewController.h"
#include "settings/recorder/NVRSmtpViewController.h"
#include "settings/recorder/NVRSystemTimeViewController.h"

using namespace settingstest;

namespace {

// Opens recorder setting panes on the simulated recorder kRecorder and checks both ends: the
// widgets after a fetch, and the recorder's stored values and logs after a save. A test first
// prepares the recorder, with setValue() for stored values or with a reply edit for one code, then
// fetches, edits fields and saves. clearConfigSteering() lifts the reply edits, so it has to run
// before a fetch that is meant to show the recorder's own values. Alerts pile up in
// dialogs->shown, which is why it is cleared before a step whose alerts are compared as a whole
// list.
class RecorderServicePanes : public RecorderPaneFixture {
protected:
    // The last record of `code` the recorder received (sealed on the wire, opened there).
    template <typename Record> std::optional<Record> lastWrite(int code)
    {
        // Stays empty when no write of `code` was logged, so a caller has to check it before
        // reading the record.
        std::optional<Record> record;
        for (const auto& w : simulated(kRecorder).writes()) {
            if (w.code != code)
                continue;
            // emplace() makes a zeroed record for each match, so a shorter write leaves zeros at
            // its end and nothing of an earlier write stays behind. The last match wins.
            record.emplace();
            // The smaller of the two sizes is copied, so a write longer than Record cannot run
            // past it. Record has to be a plain struct that memcpy may fill.
            std::memcpy(&*record, w.bytes.data(), std::min(sizeof *record, w.bytes.size()));
        }
        return record;
    }
    // The inputs of the reads of `code`, by size.
    std::vector<size_t> readInputSizes(int code)
    {
        // One entry per read, 0 for a read without input, so a single comparison checks both how
        // many reads there were and that they carried nothing.
        std::vector<size_t> sizes;
        for (const auto& r : simulated(kRecorder).configRequests()) {
            if (r.code == code && !r.write)
                sizes.push_back(r.input.size());
        }
        return sizes;
    }
    // The result label must be empty when the test is started: a text left from an earlier run
    // would meet the second half of the condition before the new outcome is in.
    static bool waitForTest(QPushButton* button, QLabel* result)
    {
        return kovtest::waitUntil([&] { return button->isEnabled() && !result->text().isEmpty(); });
    }
};

// ---------------------------------------------------------------------------------------------------
// DDNS

TEST_F(RecorderServicePanes, DdnsReadsEditsAndSavesKeyByKey)
{
    setValue(NVR_CFG_DDNS, "isEnable", "1");
    setValue(NVR_CFG_DDNS, "server", "3");
    setValue(NVR_CFG_DDNS, "hostName", "shop.example");
    // Percent-decoding would make "ownerA" of this, and the "&" of the password is special in XML,
    // so both show whether a text passes through unchanged.
    setValue(NVR_CFG_DDNS, "userName", "owner%41");
    setValue(NVR_CFG_DDNS, "passWord", "p&ss");
    auto* pane = openPane<NVRDDNSViewController>("NVRDDNSViewController");
    ASSERT_TRUE(fetched(pane));
    // Shown as the recorder gives them, no unescaping; no factory restore here.
    EXPECT_EQ(pane->hostName()->text(), QStringLiteral("shop.example"));
    EXPECT_EQ(pane->ddnsUserName()->text(), QStringLiteral("owner%41"));
    EXPECT_EQ(pane->ddnsPassword()->text(), QStringLiteral("p&ss"));
    EXPECT_EQ(pane->ddnsServer()->currentIndex(), 3);
    EXPECT_TRUE(pane->restoreToFactoryBtn()->isHidden());
    EXPECT_EQ(pane->ddnsUserNameFmt()->maxLength(), NVRDDNSViewController::kMaxText);
    EXPECT_EQ(pane->ddnsPasswordFmt()->maxLength(), NVRDDNSViewController::kMaxText);
    savePicture(pane, QStringLiteral("nvr-ddns"));

    // An empty host is sent as it is; a password of 63 bytes fits.
    pane->hostName()->clear();
    pane->ddnsUserName()->setText(QStringLiteral("second"));
    pane->ddnsPassword()->setText(QString(63, QLatin1Char('p')));
    ASSERT_TRUE(saved(pane));
    // Read from the recorder's store, not from the form. isEnable and server were not touched in
    // the form, so their "1" and "3" show that a save carries over what the last fetch brought.
    const std::pair<const char*, std::string> kept[] = {
        { "isEnable", "1" },
        { "server", "3" },
        { "hostName", "" },
        { "userName", "second" },
        { "passWord", std::string(63, 'p') },
    };
    for (const auto& [key, expected] : kept)
        EXPECT_EQ(value(NVR_CFG_DDNS, key), expected) << key;
    // The form already shows "second"; this fetch checks that the record just saved can be read
    // again and leaves the form as it was.
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->ddnsUserName()->text(), QStringLiteral("second"));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

// Each case spoils one form with one text, so the single alert expected can be traced to that
// field. The three panes are open on the same recorder and stay open throughout.
TEST_F(RecorderServicePanes, TextsThatDoNotFitAreRefusedNotCut)
{
    auto* ddns = openPane<NVRDDNSViewController>("NVRDDNSViewController");
    auto* ftp = openPane<NVRFtpViewController>("NVRFtpViewController");
    auto* mail = openPane<NVRSmtpViewController>("NVRSmtpViewController");
    // 120 letters and the 6 characters of "@b.com" make 126. Two such receivers joined by a comma
    // take 253, which would fit in 255; with ",#,#" for the two empty slots behind them it is 257.
    const QString address126 = QString(120, QLatin1Char('a')) + QStringLiteral("@b.com");
    const struct {
        const char* name;
        SettingViewController* pane;
        QLineEdit* field;
        QString typed;
    } cases[] = {
        { "DDNS host of 32", ddns, ddns->hostName(), QString(32, QLatin1Char('h')) },
        { "DDNS user of 32", ddns, ddns->ddnsUserName(), QString(32, QLatin1Char('u')) },
        { "DDNS password of 100", ddns, ddns->ddnsPassword(), QString(100, QLatin1Char('p')) },
        { "DDNS host not ASCII", ddns, ddns->hostName(), QStringLiteral("h\u00e9") },
        { "FTP address of 32", ftp, ftp->ftpAddr(), QString(32, QLatin1Char('f')) },
        { "FTP user of 32", ftp, ftp->ftpUserName(), QString(32, QLatin1Char('u')) },
        { "mail receivers over 255 with their marks", mail, mail->smtpReciever(2), address126 },
    };
    mail->smtpReciever(1)->setText(address126);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fetch drops the text typed by the case before. Without it the host of 32 would
        // still be in the form when the user of 32 is tried, and the alert would say nothing about
        // the user.
        ASSERT_TRUE(fetched(c.pane));
        // The fetch has just overwritten the form, so the first receiver is typed again; the
        // second address alone would not pass the limit.
        if (c.pane == mail)
            mail->smtpReciever(1)->setText(address126);
        c.field->setText(c.typed);
        dialogs->shown.clear();
        // saved() is true for a refused save as well: it tells that the save has ended, and the
        // alert tells how.
        ASSERT_TRUE(saved(c.pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "Net_Text_Too_Long") });
    }
    // The log is not filtered by code here, so a write from any of the three panes, even of a
    // shortened text, fails the test.
    EXPECT_TRUE(simulated(kRecorder).writes().empty());
}

// ---------------------------------------------------------------------------------------------------
// Mail

TEST_F(RecorderServicePanes, MailReadsEditsAndSavesWithEmptySlotMarks)
{
    // reciever2 is left out and reciever3 is "#", so the reply has both forms of an empty slot.
    // The fourth address shows that slots keep their place instead of closing up.
    replyValues(NVR_CFG_SMTP, ConfigAccess::Read,
        { { "isEnable", "1" }, { "server", "smtp.shop" }, { "port", "465" }, { "isNeedAuthen", "1" },
            { "isEnableSSL", "1" }, { "username", "mailer" }, { "password", "secret" },
            { "sender", "cam@shop.example" }, { "reciever1", "a@shop.example" }, { "reciever3", "#" },
            { "reciever4", "d@shop.example" } });
    auto* pane = openPane<NVRSmtpViewController>("NVRSmtpViewController");
    ASSERT_TRUE(fetched(pane));
    EXPECT_TRUE(pane->smtpEnableButton()->isChecked());
    EXPECT_EQ(pane->smtpServerAddr()->text(), QStringLiteral("smtp.shop"));
    EXPECT_EQ(pane->smtpPort()->text(), QStringLiteral("465"));
    EXPECT_EQ(pane->smtpUserName()->text(), QStringLiteral("mailer"));
    EXPECT_EQ(pane->smtpPassword()->text(), QStringLiteral("secret"));
    const QString shown[] = { "a@shop.example", "", "", "d@shop.example" }; // 2 missing, 3 "#"
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pane->smtpReciever(i + 1)->text(), shown[i]) << i + 1;
    savePicture(pane, QStringLiteral("nvr-mail"));
    // The pane's own check passes on what it read.
    ASSERT_TRUE(saved(pane));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();

    // From here the recorder answers with what the save above stored. That is why isEnable "1" and
    // the password "secret", never typed by this test, are still expected at the end.
    simulated(kRecorder).clearConfigSteering();
    ASSERT_TRUE(fetched(pane));
    pane->smtpServerAddr()->setText(QStringLiteral("smtp.other"));
    pane->smtpUserName()->setText(QStringLiteral("u2"));
    pane->smtpReciever(1)->setText(QStringLiteral("a@b.com"));
    for (int i = 2; i <= 4; ++i)
        pane->smtpReciever(i)->clear();
    ASSERT_TRUE(saved(pane));
    const auto sent = lastWrite<SMTPConfig>(NVR_CFG_SMTP);
    // With no write logged the optional is empty and must not be dereferenced, so the test stops
    // here.
    ASSERT_TRUE(sent);
    EXPECT_STREQ(sent->reciever, "a@b.com,#,#,#");
    EXPECT_STREQ(sent->server, "smtp.other");
    // The "#" belongs to the record that is sent; in the recorder's store the second receiver is
    // an empty text.
    const std::pair<const char*, std::string> kept[] = {
        { "isEnable", "1" },
        { "server", "smtp.other" },
        { "username", "u2" },
        { "password", "secret" },
        { "reciever1", "a@b.com" },
        { "reciever2", "" },
    };
    for (const auto& [key, expected] : kept)
        EXPECT_EQ(value(NVR_CFG_SMTP, key), expected) << key;
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->smtpReciever(1)->text(), QStringLiteral("a@b.com"));
    EXPECT_TRUE(pane->smtpReciever(2)->text().isEmpty());
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

TEST_F(RecorderServicePanes, MailChecksAndTheTestOfTheStoredSettings)
{
    auto* pane = openPane<NVRSmtpViewController>("NVRSmtpViewController");
    ASSERT_TRUE(fetched(pane));
    const struct {
        QLineEdit* field;
        const char* key;
    } checks[] = {
        { pane->smtpSender(), "Smtp_Sender_Format_Error" },
        { pane->smtpReciever(3), "Smtp_Receiver_Format_Error" },
    };
    for (const auto& c : checks) {
        c.field->setText(QStringLiteral("not-an-address"));
        dialogs->shown.clear();
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", c.key) });
        // Emptied so that the next round has one bad field: a bad sender left in place could raise
        // its own alert instead of the receiver's.
        c.field->clear();
    }
    // Both refusals come from the pane itself, before a request is made.
    EXPECT_EQ(countOf(NVR_CFG_SMTP, true), 0);

    // The test sends nothing of the form; the outcome shows in the result field.
    pane->smtpServerAddr()->setText(QStringLiteral("unsaved.server"));
    // The first case leaves the recorder's own answer alone. The others show what counts as a
    // pass: the reply must be XML and hold a testResult, so <result>0</result> by itself still
    // shows "Failed".
    const struct {
        const char* name;
        std::function<void()> steer;
        QString shown;
    } tests[] = {
        { "passed", [] {}, text("KOV_Success") },
        { "testResult -1",
            [&] {
                replyValues(NVR_CFG_SMTP_TEST, ConfigAccess::Read, { { "testResult", "-1" } });
            },
            text("Failed") },
        { "not XML", [&] { replyRaw(NVR_CFG_SMTP_TEST, ConfigAccess::Read, "fine"); }, text("Failed") },
        { "no testResult",
            [&] { replyRaw(NVR_CFG_SMTP_TEST, ConfigAccess::Read, "<x><result>0</result></x>"); },
            text("Failed") },
    };
    for (const auto& t : tests) {
        SCOPED_TRACE(t.name);
        // Takes away the reply edit of the case before, so that each case starts from the
        // recorder's own answer.
        simulated(kRecorder).clearConfigSteering();
        t.steer();
        pane->smtpTestResult()->clear();
        pane->testButton()->click();
        ASSERT_TRUE(waitForTest(pane->testButton(), pane->smtpTestResult()));
        EXPECT_EQ(pane->smtpTestResult()->text(), t.shown);
    }
    // Four clicks give four reads of size 0. With no write logged either, "unsaved.server" cannot
    // have reached the recorder.
    EXPECT_EQ(readInputSizes(NVR_CFG_SMTP_TEST), std::vector<size_t>(4, 0));
    EXPECT_TRUE(simulated(kRecorder).writes().empty());
}

// ---------------------------------------------------------------------------------------------------
// FTP

TEST_F(RecorderServicePanes, FtpReadsEditsSavesAndTests)
{
    setValue(NVR_CFG_FTP, "ftpAddr", "127.0.0.5");
    setValue(NVR_CFG_FTP, "ftpPort", "2121");
    setValue(NVR_CFG_FTP, "ftpMode", "1");
    // Decoded, this would be "up load". It has to show, and to be saved back, exactly as it is
    // stored.
    setValue(NVR_CFG_FTP, "ftpuser", "up%20load");
    setValue(NVR_CFG_FTP, "ftppwd", "pw");
    auto* pane = openPane<NVRFtpViewController>("NVRFtpViewController");
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->ftpAddr()->text(), QStringLiteral("127.0.0.5"));
    EXPECT_EQ(pane->ftpPort()->text(), QStringLiteral("2121"));
    EXPECT_EQ(pane->ftpMode()->currentIndex(), 1);
    EXPECT_EQ(pane->ftpUserName()->text(), QStringLiteral("up%20load"));
    savePicture(pane, QStringLiteral("nvr-ftp"));
    pane->ftpAddr()->setText(QStringLiteral("ftp.shop"));
    pane->ftpMode()->setCurrentIndex(0);
    pane->ftpPassword()->setText(QStringLiteral("new pw"));
    ASSERT_TRUE(saved(pane));
    // ftpPort and ftpuser were not edited and have to come through the save unchanged; ftpMode "0"
    // is the index of the item chosen above.
    const std::pair<const char*, std::string> kept[] = {
        { "ftpAddr", "ftp.shop" },
        { "ftpPort", "2121" },
        { "ftpMode", "0" },
        { "ftpuser", "up%20load" },
        { "ftppwd", "new pw" },
    };
    for (const auto& [key, expected] : kept)
        EXPECT_EQ(value(NVR_CFG_FTP, key), expected) << key;

    // Test: nothing without an address; with one, code 18 without input.
    pane->ftpAddr()->clear();
    // There is no wait after this click: the refusal is taken from the form at once, and the
    // button stays usable because no request is under way.
    pane->testButton()->click();
    EXPECT_EQ(pane->ftpTestResult()->text(), text("FTP_Serveraddress_NULL"));
    EXPECT_TRUE(pane->testButton()->isEnabled());
    EXPECT_EQ(countOf(NVR_CFG_FTP_TEST, false), 0);
    // Fills the field just to get past the check for an empty address; the zero input sizes below
    // show that this text is not sent.
    pane->ftpAddr()->setText(QStringLiteral("other.unsaved"));
    // The first element spells out the pair type, which the second, a bare brace list, takes over.
    for (const auto& [testResult, shown] :
        { std::pair<const char*, QString> { "0", text("KOV_Success") }, { "-1", text("Failed") } }) {
        replyValues(NVR_CFG_FTP_TEST, ConfigAccess::Read, { { "testResult", testResult } });
        pane->ftpTestResult()->clear();
        pane->testButton()->click();
        ASSERT_TRUE(waitForTest(pane->testButton(), pane->ftpTestResult()));
        EXPECT_EQ(pane->ftpTestResult()->text(), shown) << testResult;
    }
    // Two entries for three clicks: the one with the empty address made no request.
    EXPECT_EQ(readInputSizes(NVR_CFG_FTP_TEST), std::vector<size_t>(2, 0));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

TEST_F(RecorderServicePanes, ASaveAfterAFailedReadSendsNothing)
{
    const struct {
        const char* className;
        int code;
    } kinds[] = {
        { "NVRDDNSViewController", NVR_CFG_DDNS },
        { "NVRSmtpViewController", NVR_CFG_SMTP },
        { "NVRFtpViewController", NVR_CFG_FTP },
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.className);
        // The base class is enough, since the test does nothing but fetch, save and read alerts;
        // the same steps then serve all three panes.
        auto* pane = openPane<SettingViewController>(k.className);
        replyResult(k.code, ConfigAccess::Read, "-1");
        dialogs->shown.clear();
        ASSERT_TRUE(fetched(pane));
        ASSERT_TRUE(saved(pane));
        // dialogs->shown is not cleared between the fetch and the save, so both alerts are
        // compared, in order: the failed read, then the save refused because of it.
        EXPECT_EQ(alerts(),
            (QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut"),
                alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") }));
        // A save reply without "result" is a failure.
        simulated(kRecorder).clearConfigSteering();
        // A good read has to come first, or the save would be refused for the earlier failure and
        // the write reply would never be tried.
        ASSERT_TRUE(fetched(pane));
        replyRaw(k.code, ConfigAccess::Write, "<x><a>1</a></x>");
        dialogs->shown.clear();
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        simulated(kRecorder).clearConfigSteering();
    }
}

// A text the recorder holds outside ASCII cannot go back whole into its record: the read
// fails and Save sends nothing, rather than write "?" in its place.
TEST_F(RecorderServicePanes, ATextOutsideAsciiFailsTheReadAndSaveWritesNothingBack)
{
    const struct {
        const char* className;
        int code;
        const char* key;
    } kinds[] = {
        { "NVRDDNSViewController", NVR_CFG_DDNS, "passWord" },
        { "NVRSmtpViewController", NVR_CFG_SMTP, "password" },
        { "NVRFtpViewController", NVR_CFG_FTP, "ftpuser" },
        { "NVRSystemTimeViewController", NVR_CFG_SYSTEM_TIME, "ntpServer" },
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.className);
        simulated(kRecorder).clearConfigSteering();
        // The two escaped bytes are one letter in UTF-8, both outside ASCII. The reply itself
        // arrives; it is this text that makes the read count as failed.
        replyValues(k.code, ConfigAccess::Read, { { k.key, "pf\xc3\xb6rtner" } });
        dialogs->shown.clear();
        auto* pane = openPane<SettingViewController>(k.className);
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(pane->lastFetchFailed());
        ASSERT_TRUE(saved(pane));
        // The list was cleared before the fetch, so it may also hold what the read raised. The
        // save's own alert is the last one.
        EXPECT_EQ(alerts().last(), alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings"));
        EXPECT_EQ(countOf(k.code, true), 0);
    }
}

} // namespace
