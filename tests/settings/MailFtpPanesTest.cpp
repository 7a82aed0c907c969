// The camera's mail and FTP panes over the simulated camera: records shown unescaped and
// saved escaped, the receivers' four components, the checks and the texts that do not
// fit, the tests of the entered settings with the replies the camera may give, and the
// models without either function.

#include "tests/settings/ServicePaneFixture.h"

#include "settings/camera/FtpViewController.h"
#include "settings/camera/SmtpViewController.h"

namespace settingstest {
namespace {

    // Fills in the mail and FTP panes as an operator would and compares the records, requests and
    // alerts that result. Save and read go through one configuration code for each service, with
    // the texts escaped, while the test buttons use codes of their own and show the camera's
    // verdict in a label instead of a dialog. Replies are steered in the simulated camera and stay
    // steered until cleared. Alerts and requests are taken between steps, so each check sees its
    // own.
    class MailFtpPanesTest : public ServicePaneFixture {
    protected:
        SmtpViewController* openMail(size_t index = kWifiCamera)
        {
            return openPane<SmtpViewController>(QStringLiteral("SmtpViewController"), index);
        }
        FtpViewController* openFtp(size_t index = kWifiCamera)
        {
            return openPane<FtpViewController>(QStringLiteral("FtpViewController"), index);
        }
        // The pane numbers its receiver boxes from 1 to 4; the list starts with box 1.
        static QStringList receivers(SmtpViewController* pane)
        {
            QStringList texts;
            for (int i = 1; i <= 4; ++i)
                texts.append(pane->smtpReciever(i)->text());
            return texts;
        }
        // The button is disabled while a test runs and enabled again with the verdict. This relies
        // on test() disabling it before it returns: otherwise the wait would end at once and the
        // old verdict would be read. False means that the button never came back in time.
        static bool tested(QPushButton* button, const std::function<void()>& test)
        {
            test();
            return kovtest::waitUntil([button] { return button->isEnabled(); });
        }
        void storeReceivers(const char* stored)
        {
            // The zeroed record and the copy of at most size - 1 bytes keep the text terminated.
            // The other fields are stored as zeros as well, replacing what an earlier Save left
            // there.
            SMTPConfig c {};
            std::strncpy(c.reciever, stored, sizeof c.reciever - 1);
            setRecord(NET_CFG_SMTP, c, kWifiCamera);
        }
    };

    // Goes full circle: typed texts, the escaped record in the camera, and the plain texts again
    // after a read. It then feeds the pane records it would not write itself.
    TEST_F(MailFtpPanesTest, MailSavesEscapedTextsAndReadsThemBack)
    {
        SmtpViewController* pane = openMail();
        EXPECT_EQ(pane->description(), text("Smtp_Smtp"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        ASSERT_TRUE(fetched(pane));
        pane->smtpEnableButton()->setChecked(true);
        pane->smtpServerAddr()->setText(QStringLiteral("smtp.example.com"));
        pane->smtpPort()->setText(QStringLiteral("465"));
        pane->smtpTls()->setCurrentIndex(2);
        pane->smtpNeedAuth()->setCurrentIndex(1);
        pane->smtpUserName()->setText(QStringLiteral("me@example.com"));
        pane->smtpPassword()->setText(QStringLiteral("p#ss"));
        pane->smtpSender()->setText(QStringLiteral("cam@example.com"));
        pane->smtpReciever(1)->setText(QStringLiteral("ops@example.com"));
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        const SMTPConfig c = record<SMTPConfig>(NET_CFG_SMTP, kWifiCamera);
        EXPECT_EQ(c.isEnable, 1);
        EXPECT_EQ(c.port, 465);
        EXPECT_EQ(c.tls, 2);
        EXPECT_EQ(c.isNeedAuth, 1);
        // The four boxes are joined with commas and then escaped as one text, so @ becomes %40 and
        // each comma %2C. Three empty boxes still leave their three commas.
        EXPECT_STREQ(c.reciever, "ops%40example.com%2C%2C%2C");
        EXPECT_STREQ(c.sender, "cam%40example.com");
        EXPECT_STREQ(c.user, "me%40example.com");
        EXPECT_STREQ(c.password, "p%23ss");
        EXPECT_STREQ(c.server, "smtp.example.com");

        // These texts must go at the next read, because the stored list has components 2 to 4,
        // though empty ones.
        for (int i = 2; i <= 4; ++i)
            pane->smtpReciever(i)->setText(QStringLiteral("stale@example.com"));
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(receivers(pane), (QStringList { "ops@example.com", "", "", "" }));
        EXPECT_EQ(pane->smtpPassword()->text(), QStringLiteral("p#ss"));
        // The record's isNeedAuth of 1 also has to open the user name for editing.
        EXPECT_TRUE(pane->isNeedAuthen());
        EXPECT_TRUE(pane->smtpUserName()->isEnabled());
        savePicture(pane, QStringLiteral("SmtpViewController"));

        // Received receiver lists of one and of five components.
        const struct {
            const char* stored;
            QStringList shown;
        } lists[] = {
            { "one%40example.com", { "one@example.com", "x@y.z", "x@y.z", "x@y.z" } },
            { "a%40b.c,b%40b.c,c%40b.c,d%40b.c,e%40b.c", { "a@b.c", "b@b.c", "c@b.c", "d@b.c" } },
        };
        for (const auto& l : lists) {
            for (int i = 1; i <= 4; ++i)
                pane->smtpReciever(i)->setText(QStringLiteral("x@y.z"));
            storeReceivers(l.stored);
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(receivers(pane), l.shown) << l.stored;
        }
        // A security value the pop-up lacks goes back as read.
        SMTPConfig odd = record<SMTPConfig>(NET_CFG_SMTP, kWifiCamera);
        odd.tls = 5;
        setRecord(NET_CFG_SMTP, odd, kWifiCamera);
        ASSERT_TRUE(fetched(pane));
        // The pop-up has no entry for 5, so nothing is selected. Save must then take the value
        // from the record read, not the index -1.
        EXPECT_EQ(pane->smtpTls()->currentIndex(), -1);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(record<SMTPConfig>(NET_CFG_SMTP, kWifiCamera).tls, 5);
    }

    TEST_F(MailFtpPanesTest, MailChecksAndTextsThatDoNotFitSendNothing)
    {
        SmtpViewController* pane = openMail();
        ASSERT_TRUE(fetched(pane));
        // 200 letters and the 12 characters of @example.com make 212, and 214 once @ is escaped.
        // The form is that of an address, so the length is what stops it.
        const QString tooLong = QString(200, QLatin1Char('a')) + QStringLiteral("@example.com");
        // The last case sits on the edge: each receiver has 58 + 5 = 63 characters, and four of
        // them with three commas make exactly 255. Escaping adds two bytes for each of the four @
        // and three commas, which gives 269. The sender is empty in the receiver cases, so it
        // cannot be what fails.
        const struct {
            const char* what;
            QString sender;
            QStringList receivers;
            const char* alert;
        } cases[] = {
            { "a bad sender", "not-an-address", { "a@b.cc", "", "", "" }, "Smtp_Sender_Format_Error" },
            { "receivers 1 and 3 bad", "", { "x", "a@b.cc", "y", "" }, "Smtp_Receiver_Format_Error" },
            { "a sender beyond its field after escaping", tooLong, { "", "", "", "" }, "Net_Text_Too_Long" },
            { "receivers beyond 255 bytes once joined", "",
                { QString(58, QLatin1Char('r')) + "@b.cc", QString(58, QLatin1Char('s')) + "@b.cc",
                    QString(58, QLatin1Char('t')) + "@b.cc", QString(58, QLatin1Char('u')) + "@b.cc" },
                "Net_Text_Too_Long" },
        };
        const size_t before = simulated(kWifiCamera).writes().size();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            pane->smtpSender()->setText(c.sender);
            for (int i = 0; i < 4; ++i)
                pane->smtpReciever(i + 1)->setText(c.receivers.at(i));
            // The wait succeeds for a refused Save as well; the alert taken next tells how it
            // ended.
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(takeAlerts(), QStringList { alertText("KOV_Failed_Set_Settings", c.alert) });
            EXPECT_FALSE(host.busy);
        }
        // Counted over all four cases: not one of them may reach the camera.
        EXPECT_EQ(simulated(kWifiCamera).writes().size(), before);
        // Empty sender and receivers pass.
        pane->smtpSender()->clear();
        for (int i = 1; i <= 4; ++i)
            pane->smtpReciever(i)->clear();
        // 0 stands for no format error. Boxes left empty are not checked as addresses.
        EXPECT_EQ(pane->checkSmtpFmtInvalid(), 0);
    }

    // Steers the reply to the mail test case by case, then looks at the record the pane sent with
    // it.
    TEST_F(MailFtpPanesTest, MailTestShowsTheCamerasVerdict)
    {
        SmtpViewController* pane = openMail();
        ASSERT_TRUE(fetched(pane));
        pane->smtpServerAddr()->setText(QStringLiteral("smtp.example.com"));
        pane->smtpPassword()->setText(QStringLiteral("abc"));
        pane->smtpSender()->setText(QStringLiteral("cam@example.com"));
        pane->smtpReciever(2)->setText(QStringLiteral("b@example.com"));
        // Each case has a step that prepares the camera's reply. The one for success does nothing,
        // as the simulated camera accepts these settings by itself.
        const struct {
            const char* what;
            std::function<void()> steer;
            QString shown;
        } cases[] = {
            { "success", [] {}, text("KOV_Success") },
            { "refused with a message",
                [&] {
                    // The message arrives escaped, and the pane decodes both %20 and + to a space
                    // before showing it.
                    replyValues(kWifiCamera, NET_CFG_SMTP_TEST,
                        { { "testResult", "1" }, { "errorMsg", "no%20relay+here" } });
                },
                QStringLiteral("no relay here") },
            { "refused without a message",
                [&] {
                    replyValues(kWifiCamera, NET_CFG_SMTP_TEST, { { "testResult", "3" } });
                },
                QStringLiteral("0") },
            { "an empty reply", [&] { replyRaw(kWifiCamera, NET_CFG_SMTP_TEST, 1, ""); },
                text("KOV_TimeOut") },
            { "a failed request",
                [&] {
                    simulated(kWifiCamera).failConfig(NET_CFG_SMTP_TEST, ConfigAccess::Read, NET_RET_FAILED);
                },
                text("KOV_TimeOut") },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            c.steer();
            ASSERT_TRUE(tested(pane->testButton(), [&] { pane->testSmtp(); }));
            EXPECT_EQ(pane->smtpTestResult()->text(), c.shown);
            // The tip shown beside the result must be empty again once the verdict is in.
            EXPECT_TRUE(pane->smptTip()->text().isEmpty());
            // Without this the steered reply would also answer the next case.
            simulated(kWifiCamera).clearConfigSteering();
        }
        // The record tested: UTF-8 texts unescaped, the password as decimals.
        const SMTPConfig t = record<SMTPConfig>(NET_CFG_SMTP_TEST, kWifiCamera);
        // "abc" is sent as its character codes 97, 98 and 99 joined by commas, unlike the escaped
        // text that Save stores.
        EXPECT_STREQ(t.password, "97,98,99");
        EXPECT_STREQ(t.sender, "cam@example.com");
        // Only box 2 is filled, so its address stands between the commas of the empty ones and
        // keeps its place.
        EXPECT_STREQ(t.reciever, ",b@example.com,,");
        pane->smtpPassword()->clear();
        ASSERT_TRUE(tested(pane->testButton(), [&] { pane->testSmtp(); }));
        // An empty password gives an empty text, with no code and no comma.
        EXPECT_STREQ(record<SMTPConfig>(NET_CFG_SMTP_TEST, kWifiCamera).password, "");
        // Without a server the camera refuses, and the pane says why.
        pane->smtpServerAddr()->clear();
        ASSERT_TRUE(tested(pane->testButton(), [&] { pane->testSmtp(); }));
        // This request does reach the camera, unlike the FTP test without an address, which the
        // pane stops itself.
        EXPECT_EQ(pane->smtpTestResult()->text(), text("Smtp_Serveraddress_NULL"));
        EXPECT_TRUE(dialogs->shown.empty());
    }

    // Save refuses a text that does not fit, while the test button further down cuts it. The two
    // paths differ on purpose of the checks here, so both are pinned.
    TEST_F(MailFtpPanesTest, FtpSavesEscapedTextsAndRefusesWhatDoesNotFit)
    {
        FtpViewController* pane = openFtp();
        EXPECT_EQ(pane->description(), text("FTP_FTP"));
        EXPECT_EQ(pane->ftpMode()->itemText(1), text("PORT"));
        ASSERT_TRUE(fetched(pane));
        pane->ftpAddr()->setText(QStringLiteral("ftp.example.com"));
        pane->ftpPort()->setText(QStringLiteral("2121"));
        pane->ftpMode()->setCurrentIndex(1);
        pane->ftpUserName()->setText(QStringLiteral("u#1@x,y"));
        pane->ftpPassword()->setText(QStringLiteral("pw"));
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        const FtpConfig c = record<FtpConfig>(NET_CFG_FTP, kWifiCamera);
        // Only # is escaped in the FTP user name; @ and the comma stay, whereas the mail pane
        // escapes them too.
        EXPECT_STREQ(c.userName, "u%231@x,y");
        EXPECT_EQ(c.ftpPort, 2121u);
        EXPECT_EQ(c.mode, 1);
        // Emptied, so that the text compared below can only come from the read.
        pane->ftpUserName()->clear();
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->ftpUserName()->text(), QStringLiteral("u#1@x,y"));
        savePicture(pane, QStringLiteral("FtpViewController"));

        const QString address40(40, QLatin1Char('a'));
        // The FTP texts tried here hold 31 bytes. The address has 40 characters as typed, but the
        // user name has just 12: each # becomes %23, so it needs 36. Ports must lie between 1 and
        // 65535, and the two cases fall on either side.
        const struct {
            const char* what;
            QLineEdit* field;
            QString typed;
            const char* alert;
        } refused[] = {
            { "a 40-character address", pane->ftpAddr(), address40, "Net_Text_Too_Long" },
            { "a user beyond 31 bytes once escaped", pane->ftpUserName(), QString(12, QLatin1Char('#')),
                "Net_Text_Too_Long" },
            { "port 99999", pane->ftpPort(), QStringLiteral("99999"), "Net_Invalid_Port" },
            { "port 0", pane->ftpPort(), QStringLiteral("0"), "Net_Invalid_Port" },
        };
        const size_t before = simulated(kWifiCamera).writes().size();
        for (const auto& r : refused) {
            SCOPED_TRACE(r.what);
            // The field gets its good value back after each case, or the next one would fail for
            // the wrong reason.
            const QString kept = r.field->text();
            r.field->setText(r.typed);
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(takeAlerts(), QStringList { alertText("KOV_Failed_Set_Settings", r.alert) });
            r.field->setText(kept);
        }
        EXPECT_EQ(simulated(kWifiCamera).writes().size(), before);
        // The formatter keeps & and = out of the address.
        int at = 0;
        // validate takes the text and the cursor position by reference, so both have to be
        // variables.
        QString amp = QStringLiteral("a&b");
        EXPECT_EQ(pane->ftpAddr()->validator()->validate(amp, at), QValidator::Invalid);
        // The test sends the long address cut to its field.
        pane->ftpAddr()->setText(address40);
        ASSERT_TRUE(tested(pane->testButton(), [&] { pane->testFtp(); }));
        // 31 of the 40 characters arrive, and the text still ends inside its field.
        EXPECT_EQ(QByteArray(record<FtpConfig>(NET_CFG_FTP_TEST, kWifiCamera).ftpAddr),
            address40.left(31).toLatin1());
    }

    // The FTP verdict has two parts, the reply's result and its testResult. The cases go through
    // the known codes, an unknown one, a message, and replies that cannot be used.
    TEST_F(MailFtpPanesTest, FtpTestShowsTheCamerasVerdict)
    {
        FtpViewController* pane = openFtp();
        ASSERT_TRUE(fetched(pane));
        pane->ftpAddr()->setText(QStringLiteral("ftp.example.com"));
        const auto verdict = [&](const char* result, const char* testResult) {
            // The step runs later, in the loop, when verdict's parameters are gone, so it keeps
            // copies of the pointers; they point to literals, which live on.
            return [this, result, testResult] {
                kov::devsim::XmlMap values { { "testResult", testResult } };
                replyValues(kWifiCamera, NET_CFG_FTP_TEST, values, std::string(result));
            };
        };
        // Codes -1 to -4 each have a text of their own, and 5 has none, which leaves the label
        // empty. A reply without testResult counts as a timeout even though its result is 0.
        const struct {
            const char* what;
            std::function<void()> steer;
            QString shown;
        } cases[] = {
            { "success", [] {}, text("KOV_Success") },
            { "-1", verdict("0", "-1"), text("IDS_BS_FTP_ADDR_FORMAT_ERROR") },
            { "-2", verdict("0", "-2"), text("IDS_BS_FTP_CONNECT_ERROR") },
            { "-3", verdict("0", "-3"), text("IDS_BS_FTP_LOGIN_ERROR") },
            { "-4", verdict("0", "-4"), text("IDS_BS_FTP_DIR_ERROR") },
            { "5", verdict("0", "5"), QString() },
            { "refused with a message",
                [&] {
                    // The FTP pane shows the message just as it came, with %20 and + still in it,
                    // where the mail pane decodes it.
                    replyValues(
                        kWifiCamera, NET_CFG_FTP_TEST, { { "errorMsg", "bad%20dir+x" } }, std::string("1"));
                },
                QStringLiteral("bad%20dir+x") },
            { "a failed request",
                [&] {
                    simulated(kWifiCamera).failConfig(NET_CFG_FTP_TEST, ConfigAccess::Read, NET_RET_FAILED);
                },
                text("KOV_TimeOut") },
            { "a reply that is no XML", [&] { replyRaw(kWifiCamera, NET_CFG_FTP_TEST, 1, "OK"); },
                text("KOV_TimeOut") },
            { "a reply without testResult",
                [&] { replyRaw(kWifiCamera, NET_CFG_FTP_TEST, 1, "<r><result>0</result></r>"); },
                text("KOV_TimeOut") },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            c.steer();
            // A text that no verdict gives, so that the empty one for code 5 is seen to be set and
            // not merely left over.
            pane->ftpTestResult()->setText(QStringLiteral("before"));
            ASSERT_TRUE(tested(pane->testButton(), [&] { pane->testFtp(); }));
            EXPECT_EQ(pane->ftpTestResult()->text(), c.shown);
            EXPECT_TRUE(pane->ftpTip()->text().isEmpty());
            simulated(kWifiCamera).clearConfigSteering();
        }
        // Without an address no request is made.
        pane->ftpAddr()->clear();
        // Drops the requests of the cases above, so the list checked at the end belongs to this
        // call alone.
        takeRequests(kWifiCamera);
        pane->testFtp();
        EXPECT_EQ(pane->ftpTestResult()->text(), text("FTP_Serveraddress_NULL"));
        // The pane gives up before it disables the button, so there is no verdict to wait for.
        EXPECT_TRUE(pane->testButton()->isEnabled());
        // A request put off to the main queue would go out here and be noticed in the next check.
        flushMainQueue();
        EXPECT_TRUE(takeRequests(kWifiCamera).isEmpty());
    }

    // On a model without mail and FTP the panes are covered with a text, and neither a read nor a
    // Save sends a request. The third model has both functions and shows that the cover is not put
    // on for every camera.
    TEST_F(MailFtpPanesTest, ModelsWithoutTheFunctionAreCoveredAndSaveNothing)
    {
        const struct {
            size_t camera;
            bool covered;
        } cameras[] = { { kModel6201, true }, { kModel6203, true }, { kModel6204, false } };
        for (const auto& c : cameras) {
            SCOPED_TRACE(simulated(c.camera).profile().name);
            SmtpViewController* mail = openMail(c.camera);
            FtpViewController* ftp = openFtp(c.camera);
            // Removes what opening the two panes asked for, so that only the reads below are
            // counted.
            takeRequests(c.camera);
            // On a covered pane the read still comes to its end, just without a request, so that
            // the host is not left busy.
            ASSERT_TRUE(fetched(mail));
            ASSERT_TRUE(fetched(ftp));
            EXPECT_FALSE(host.busy);
            if (!c.covered) {
                // 76 is the mail record and 75 the FTP record, in the order in which the two panes
                // were read.
                EXPECT_EQ(takeRequests(c.camera), (QStringList { "read 76", "read 75" }));
                continue;
            }
            EXPECT_TRUE(takeRequests(c.camera).isEmpty());
            EXPECT_EQ(mail->coverText(), text("FTP_Nosupport_Mail"));
            EXPECT_EQ(ftp->coverText(), text("FTP_Nosupport_FTP"));
            ASSERT_TRUE(saved(mail));
            ASSERT_TRUE(saved(ftp));
            // Save is refused with the same text that the cover shows, one alert for each pane.
            EXPECT_EQ(takeAlerts(),
                (QStringList { alertText("KOV_Failed_Set_Settings", "FTP_Nosupport_Mail"),
                    alertText("KOV_Failed_Set_Settings", "FTP_Nosupport_FTP") }));
            EXPECT_TRUE(takeRequests(c.camera).isEmpty());
        }
        SmtpViewController* covered = openMail(kModel6203);
        ASSERT_TRUE(fetched(covered));
        savePicture(covered, QStringLiteral("SmtpViewController_covered"));
    }

    // Saves first and reads afterwards, with both directions failing, so each pane reports a
    // failed write and then a failed read.
    TEST_F(MailFtpPanesTest, FailedReadsAndWritesAlertAndKeepTheControls)
    {
        SmtpViewController* mail = openMail();
        FtpViewController* ftp = openFtp();
        ASSERT_TRUE(fetched(mail));
        ASSERT_TRUE(fetched(ftp));
        mail->smtpServerAddr()->setText(QStringLiteral("typed.example.com"));
        ftp->ftpAddr()->setText(QStringLiteral("typed.example.com"));
        // The port has to be valid, or Save would stop at its own check and never get as far as
        // the failing write.
        ftp->ftpPort()->setText(QStringLiteral("21"));
        simulated(kWifiCamera).failConfig(NET_CFG_SMTP, ConfigAccess::Both, NET_RET_FAILED);
        simulated(kWifiCamera).failConfig(NET_CFG_FTP, ConfigAccess::Both, NET_RET_FAILED);
        ASSERT_TRUE(saved(mail));
        ASSERT_TRUE(saved(ftp));
        ASSERT_TRUE(fetched(mail));
        ASSERT_TRUE(fetched(ftp));
        EXPECT_EQ(takeAlerts(),
            (QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut"),
                alertText("KOV_Failed_Set_Settings", "KOV_TimeOut"),
                alertText("KOV_Failed_Get_Settings", "KOV_TimeOut"),
                alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") }));
        // A failed read leaves the typed text standing instead of emptying the fields or putting
        // the stored values back.
        EXPECT_EQ(mail->smtpServerAddr()->text(), QStringLiteral("typed.example.com"));
        EXPECT_EQ(ftp->ftpAddr()->text(), QStringLiteral("typed.example.com"));
        EXPECT_FALSE(host.busy);
        // After a failed read Save writes nothing.
        ASSERT_TRUE(saved(mail));
        // Writes would still fail with a timeout here. The alert names the failed read instead, so
        // the pane stopped before trying one.
        EXPECT_EQ(
            takeAlerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") });
    }

} // namespace
} // namespace settingstest
