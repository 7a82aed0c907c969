// The camera's ONVIF and voice prompt panes over the simulated camera, and an offline
// camera under every service pane: the ONVIF model
// classes and the codes each saves, the port clamp and checks, the restart countdown,
// the covered model; the voice prompt's reply and save; and the failures of each code.

#include "tests/settings/ServicePaneFixture.h"

#include "settings/camera/FtpViewController.h"
#include "settings/camera/OnvifSheetController.h"
#include "settings/camera/SmtpViewController.h"
#include "settings/camera/VoiceSheetController.h"
#include "settings/camera/WifiConfigViewController.h"

namespace settingstest {
namespace {

    // Cases follow one pattern: a pane is opened on a simulated camera, fetched() and saved() run
    // its Refresh and Save, and the result is judged from three sides: what the controls show,
    // which alerts dialogs collected, and which requests or stored values the simulated camera
    // ends up with. The model behind the camera index decides which controls and codes to expect.
    class OnvifVoicePanesTest : public ServicePaneFixture {
    protected:
        // The index has no default because the model behind it changes what the pane shows and
        // writes. The returned pointer is borrowed: the fixture's panes list holds the pane, and
        // removing it there ends the pointer's life.
        OnvifSheetController* openOnvif(size_t index)
        {
            return openPane<OnvifSheetController>(QStringLiteral("OnvifSheetController"), index);
        }
        VoiceSheetController* openVoice(size_t index = kWifiCamera)
        {
            return openPane<VoiceSheetController>(QStringLiteral("VoiceSheetController"), index);
        }
        // Typing into a port field.
        static void type(QLineEdit* field, const QString& text)
        {
            // QLineEdit::setText emits textChanged but not textEdited, so the edit signal is sent
            // by hand. Without it, handlers that react to a user's typing, such as the port clamp,
            // would not run. It also works on a disabled field, which a real keyboard could not
            // reach.
            field->setText(text);
            Q_EMIT field->textEdited(text);
        }
        // The codes written, as "write N".
        QStringList writes(size_t index)
        {
            // Taking the requests empties the camera's log, so a second call reports just what was
            // written since. Reads are dropped, and the order of the writes is kept because the
            // cases compare it.
            QStringList lines;
            for (const QString& line : takeRequests(index)) {
                if (line.startsWith(QLatin1String("write")))
                    lines.append(line);
            }
            return lines;
        }
    };

    TEST_F(OnvifVoicePanesTest, EachModelClassShowsItsControlsAndSavesItsCodes)
    {
        // A model has the agent switch with its second port field, or the authentication choice,
        // or neither. The flag's code comes before 12, the port record's; a model with neither,
        // like kModel4500, writes 12 alone.
        const struct {
            size_t camera;
            bool agent;
            bool auth;
            QStringList written;
        } cases[] = {
            { kModel3500, true, false, { "write 115", "write 12" } },
            { kModel2500, false, true, { "write 104", "write 12" } },
            { kModel5500, false, true, { "write 104", "write 12" } },
            { kModel7500, false, true, { "write 104", "write 12" } },
            { kModel4500, false, false, { "write 12" } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(simulated(c.camera).profile().name);
            simulated(c.camera).editConfigReply(NET_CFG_ONVIF_ANONYMOUS, ConfigAccess::Read, std::nullopt);
            OnvifSheetController* pane = openOnvif(c.camera);
            EXPECT_EQ(pane->description(), text("ONVIF"));
            // Before the first read the optional controls must be hidden on every model in the
            // table, so a model without them never shows them briefly. isHidden() reports the
            // widget's own flag, so this holds without the pane being on screen.
            EXPECT_TRUE(pane->enableOnvifCheck()->isHidden());
            EXPECT_TRUE(pane->authBtn()->isHidden());
            EXPECT_TRUE(pane->onvifPortErrorLab()->isHidden());
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(pane->enableOnvifCheck()->isHidden(), !c.agent);
            EXPECT_EQ(pane->rtspPort()->isHidden(), !c.agent);
            EXPECT_EQ(pane->authBtn()->isHidden(), !c.auth);
            EXPECT_EQ(pane->tfPort()->text(), QStringLiteral("8080"));
            EXPECT_EQ(pane->iP2PPort(), 32100);
            // The switch reads as off, and that locks the port field. click() goes through the
            // signals of a real click, so the field is released by the pane's own handler and the
            // save that follows carries the switch as on.
            if (c.agent) {
                EXPECT_FALSE(pane->enableOnvifCheck()->isChecked()); // "disable"
                EXPECT_FALSE(pane->tfPort()->isEnabled());
                pane->enableOnvifCheck()->click();
                EXPECT_TRUE(pane->tfPort()->isEnabled());
            }
            // Drops what the fetch sent, so that the list checked below belongs to the save.
            takeRequests(c.camera);
            type(pane->tfPort(), QStringLiteral("8000"));
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(writes(c.camera), c.written);
            // Looks at the record stored in the camera. The code list proves that a write was
            // sent, this proves that it carried the typed port.
            EXPECT_EQ(record<PortInfo>(NET_CFG_PORT_INFO, c.camera).onvifPort, 8000u);
            EXPECT_TRUE(dialogs->shown.empty());
            if (c.agent) {
                // A new read replaces the state left by the click, so a checked box here comes
                // from the camera and not from the pane's memory.
                ASSERT_TRUE(fetched(pane));
                EXPECT_TRUE(pane->enableOnvifCheck()->isChecked()); // switched on by 115
            }
        }
    }

    TEST_F(OnvifVoicePanesTest, UnreadControlsAreNotWritten)
    {
        // The agent's state does not read: its switch is left alone.
        simulated(kModel3500).failConfig(NET_CFG_ONVIF_AGENT_STATE, ConfigAccess::Read, NET_RET_FAILED);
        OnvifSheetController* agent = openOnvif(kModel3500);
        ASSERT_TRUE(fetched(agent));
        // Unlike a failed read of the port record or of the authentication flag, a failed agent
        // read raises no alert.
        EXPECT_TRUE(dialogs->shown.empty());
        takeRequests(kModel3500);
        type(agent->tfPort(), QStringLiteral("8000"));
        ASSERT_TRUE(saved(agent));
        // With the agent readable, this model writes a switch code before 12. Here the state is
        // unknown, and writing the switch would overwrite a setting the operator never saw.
        EXPECT_EQ(writes(kModel3500), QStringList { "write 12" });

        // A flag reply without "isEnable", then one with a value the choice lacks.
        replyRaw(kModel2500, NET_CFG_ONVIF_ANONYMOUS, 0, "<r><result>0</result></r>");
        OnvifSheetController* auth = openOnvif(kModel2500);
        // The reply counts as a success but carries no flag, so the pane has no value to send back
        // and 104 must be missing from the save.
        ASSERT_TRUE(fetched(auth));
        takeRequests(kModel2500);
        type(auth->tfPort(), QStringLiteral("8000"));
        ASSERT_TRUE(saved(auth));
        EXPECT_EQ(writes(kModel2500), QStringList { "write 12" });
        // The raw reply stays in force until it is cleared; without this the camera would not
        // answer from the XML value set next.
        simulated(kModel2500).clearConfigSteering();
        simulated(kModel2500).setCameraXmlValue(NET_CFG_ONVIF_ANONYMOUS, "isEnable", "3");
        ASSERT_TRUE(fetched(auth));
        // An index of -1 is a combo box with nothing selected: the pane shows no choice rather
        // than a wrong one.
        EXPECT_EQ(auth->authBtn()->currentIndex(), -1);
        takeRequests(kModel2500);
        ASSERT_TRUE(saved(auth));
        // This time a flag was read, so 104 is written even though nothing is selected. The value
        // sent is the one read, 3, and the setting survives a save that was meant for the port.
        EXPECT_EQ(writes(kModel2500), (QStringList { "write 104", "write 12" }));
        EXPECT_EQ(simulated(kModel2500).cameraXmlValue(NET_CFG_ONVIF_ANONYMOUS, "isEnable"), "3");
    }

    TEST_F(OnvifVoicePanesTest, PortFieldsClampAndPortChecksRefuseInOrder)
    {
        OnvifSheetController* pane = openOnvif(kModel3500);
        ASSERT_TRUE(fetched(pane));
        // Both fields share the clamp: 70000 is cut to 65533, and an emptied field becomes 0. The
        // range is applied while typing, before any save.
        for (QLineEdit* field : { pane->tfPort(), pane->rtspPort() }) {
            type(field, QStringLiteral("70000"));
            EXPECT_EQ(field->text(), QStringLiteral("65533"));
            type(field, QString());
            EXPECT_EQ(field->text(), QStringLiteral("0"));
        }
        // The whole record is copied and just the web port changed, so the other ports keep the
        // values that the rows below collide with.
        const PortInfo ports = record<PortInfo>(NET_CFG_PORT_INFO, kModel3500);
        // The web port made unsafe as well: its own check comes first.
        PortInfo unsafeWeb = ports;
        unsafeWeb.webPort = 6669;
        // The rows pin down which refusal wins. 0 is what an emptied field turns into, so it gets
        // the "not empty" alert. 6669 equals the web port set above and gets the HTTP alert, not
        // the unsafe one. 6667 collides with no other port and falls through to the unsafe check.
        const struct {
            const char* typed;
            const char* alert;
        } cases[] = {
            { "21", "IPC_ONVIF_PORT_ILLEGAL" },
            { "0", "IPC_ONVIF_PORT_NOT_EMPTY" },
            { "6669", "IPC_ONVIF_PORT_SAME_AS_HTTP_PORT" },
            { "443", "IPC_ONVIF_PORT_SAME_AS_HTTPS_PORT" },
            { "32100", "IPC_ONVIF_PORT_SAME_AS_P2P_PORT" },
            { "6667", "IPC_ONVIF_UNSAFE_PORT" },
        };
        setRecord(NET_CFG_PORT_INFO, unsafeWeb, kModel3500);
        // The checks compare with the record the pane last read, so the changed web port must be
        // fetched before the rows run.
        ASSERT_TRUE(fetched(pane));
        takeRequests(kModel3500);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            type(pane->tfPort(), QLatin1String(c.typed));
            ASSERT_TRUE(saved(pane));
            // Taking the alerts empties the list, so a row sees its own refusal and nothing left
            // from the row before.
            EXPECT_EQ(takeAlerts(), QStringList { alertText("KOV_Failed_Set_Settings", c.alert) });
        }
        // Requests pile up over the whole loop, so this one check covers all the refusals above.
        EXPECT_TRUE(writes(kModel3500).isEmpty());
        // 88 shows its note for good and sends nothing; 6666 is no unsafe port.
        type(pane->tfPort(), QStringLiteral("88"));
        // Port 88 is handled apart from the table: the save stops as well, but the reason appears
        // in the label inside the pane and no alert opens.
        ASSERT_TRUE(saved(pane));
        EXPECT_FALSE(pane->onvifPortErrorLab()->isHidden());
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_TRUE(writes(kModel3500).isEmpty());
        type(pane->tfPort(), QStringLiteral("6666"));
        ASSERT_TRUE(saved(pane));
        // The switch was not touched here and is still off as read, so 116 goes out, where the
        // first test clicked it on and got 115.
        EXPECT_EQ(writes(kModel3500), (QStringList { "write 116", "write 12" }));
        // A later save that succeeds does not take the note away.
        EXPECT_FALSE(pane->onvifPortErrorLab()->isHidden());
        savePicture(pane, QStringLiteral("OnvifSheetController_port88"));
    }

    TEST_F(OnvifVoicePanesTest, ASaveCountsTheRestartDownThenCompletes)
    {
        OnvifSheetController* pane = openOnvif(kModel2500);
        ASSERT_TRUE(fetched(pane));
        QStringList shown;
        // The handler refers to locals of this test, so no message may arrive after the test ends.
        // That holds because saved() returns after the last text, as the comparison below shows.
        QObject::connect(pane, &OnvifSheetController::msgChanged, [&](const QString& t) {
            shown.append(t);
            // The empty text that opens a save clears the old message and is not held to the busy
            // check; the countdown and completion texts are.
            if (!t.isEmpty()) {
                EXPECT_TRUE(host.busy) << t.toStdString();
            }
        });
        type(pane->tfPort(), QStringLiteral("8001"));
        ASSERT_TRUE(saved(pane));
        // The full sequence is one empty text, the steps from kRestartSteps down to 1, and the
        // completion. With 3 steps that would be "", 3s, 2s, 1s, complete: kRestartSteps + 2
        // texts.
        QStringList expected { QString() };
        for (int n = OnvifSheetController::kRestartSteps; n >= 1; --n)
            expected.append(text("IPC_ONVIF_WAIT_RESTART") + QStringLiteral("%1s").arg(n));
        expected.append(text("IPC_ONVIF_COMPLETE"));
        // The completion is shown before the pane idles: the last busy check above saw it busy.
        EXPECT_EQ(shown, expected);
        EXPECT_FALSE(host.busy);

        // A failed port save: its alert, no countdown.
        shown.clear();
        // Both writes of this model are made to fail, so the two alerts below also show that a
        // failed flag write does not keep the port write from being tried.
        simulated(kModel2500).failConfig(NET_CFG_PORT_INFO, ConfigAccess::Write, NET_RET_FAILED);
        simulated(kModel2500).failConfig(NET_CFG_ONVIF_ANONYMOUS, ConfigAccess::Write, NET_RET_FAILED);
        ASSERT_TRUE(saved(pane));
        // Just the opening empty text is left: the countdown depends on the port record having
        // been saved.
        EXPECT_EQ(shown, QStringList { QString() });
        EXPECT_EQ(takeAlerts(),
            (QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut"),
                alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") }));
        EXPECT_FALSE(host.busy);
    }

    TEST_F(OnvifVoicePanesTest, APaneClosedDuringTheCountdownIsLeftAlone)
    {
        // The step length is set on the class, before the pane opens. At 20 ms a step the
        // countdown lasts long enough to close the pane in the middle of it.
        OnvifSheetController::setRestartStep(std::chrono::milliseconds(20));
        OnvifSheetController* pane = openOnvif(kModel2500);
        ASSERT_TRUE(fetched(pane));
        bool counting = false;
        // |= keeps the flag set once a countdown text has come, whatever texts follow.
        QObject::connect(
            pane, &OnvifSheetController::msgChanged, [&](const QString& t) { counting |= !t.isEmpty(); });
        type(pane->tfPort(), QStringLiteral("8001"));
        // The save is started without saved(), which would return after the countdown had ended
        // and leave nothing to interrupt.
        pane->requestPush();
        ASSERT_TRUE(kovtest::waitUntil([&] { return counting; }));
        // The sheet closes: the pane goes while the countdown still runs.
        std::erase_if(panes, [pane](const auto& p) { return p.get() == pane; });
        // The erase above destroyed the pane, so its pointer must not be used from here on.
        // Reaching idle shows that the remaining countdown neither needs the pane nor leaves the
        // host waiting.
        EXPECT_TRUE(waitIdle());
        // The port was written before the countdown began, so closing the pane does not undo the
        // save.
        EXPECT_EQ(record<PortInfo>(NET_CFG_PORT_INFO, kModel2500).onvifPort, 8001u);
    }

    TEST_F(OnvifVoicePanesTest, CoveredModelAndFailedReadsSaveNothing)
    {
        OnvifSheetController* covered = openOnvif(kModel6202);
        // Clears the log before the fetch, so that the next check sees the fetch's own reads.
        takeRequests(kModel6202);
        ASSERT_TRUE(fetched(covered));
        // The port record, code 12, is not among the reads: the pane finds out that the model is
        // covered and stops there.
        EXPECT_EQ(takeRequests(kModel6202), (QStringList { "read 15", "read 2" }));
        EXPECT_EQ(covered->coverText(), text("FTP_Nosupport_Onvif"));
        // Save stays callable under the cover, so it must refuse by itself, and it gives the
        // cover's own text as the reason.
        ASSERT_TRUE(saved(covered));
        EXPECT_EQ(takeAlerts(), QStringList { alertText("KOV_Failed_Set_Settings", "FTP_Nosupport_Onvif") });
        EXPECT_TRUE(writes(kModel6202).isEmpty());
        savePicture(covered, QStringLiteral("OnvifSheetController_covered"));

        // The port record does not read: an alert, and Save is refused.
        simulated(kModel2500).failConfig(NET_CFG_PORT_INFO, ConfigAccess::Read, NET_RET_FAILED);
        OnvifSheetController* pane = openOnvif(kModel2500);
        ASSERT_TRUE(saved(pane)); // before any read as well
        ASSERT_TRUE(fetched(pane));
        // The order follows the two calls: the save without a record is refused first, then the
        // fetch reports its timeout.
        EXPECT_EQ(takeAlerts(),
            (QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings"),
                alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") }));
        // 8001 passes the port checks in the other tests, so the refusal below can come just from
        // the missing record. Writing without it would mean making up the other ports stored in
        // the same record.
        type(pane->tfPort(), QStringLiteral("8001"));
        takeRequests(kModel2500);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(
            takeAlerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") });
        EXPECT_TRUE(writes(kModel2500).isEmpty());
        // The flag alone does not read: its alert; the port shows.
        simulated(kModel2500).clearConfigSteering();
        // Here the port record reads and the flag does not, the reverse of the case above; one
        // failure must not hide the other's result.
        simulated(kModel2500).failConfig(NET_CFG_ONVIF_ANONYMOUS, ConfigAccess::Read, NET_RET_FAILED);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(takeAlerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        EXPECT_EQ(pane->tfPort()->text(), QStringLiteral("8080"));
        EXPECT_FALSE(host.busy);
    }

    TEST_F(OnvifVoicePanesTest, VoicePromptShowsTheReplyAndSavesTheChoice)
    {
        VoiceSheetController* pane = openVoice();
        EXPECT_EQ(pane->description(), text("Voice Prompt"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        ASSERT_TRUE(fetched(pane)); // "isEnable" 1
        // The value is taken from the item's data, so the test does not depend on the order of the
        // entries or on their translated text.
        EXPECT_EQ(pane->statusBtn()->currentData().toInt(), 1);
        savePicture(pane, QStringLiteral("VoiceSheetController"));
        // Moves the choice away from the camera's 1. The refused reply below also carries 1, so a
        // pane that took it over would jump back and be noticed.
        pane->statusBtn()->setCurrentIndex(pane->statusBtn()->findData(0));
        // A reply with "result" 1 changes nothing and shows nothing.
        replyValues(kWifiCamera, NET_CFG_VOICE_PROMPT, { { "isEnable", "1" } }, std::string("1"));
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->statusBtn()->currentData().toInt(), 0);
        EXPECT_TRUE(dialogs->shown.empty());
        // The earlier good read still counts after the refused one, so Save goes ahead with the
        // operator's 0.
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(simulated(kWifiCamera).cameraXmlValue(NET_CFG_VOICE_PROMPT, "isEnable"), "0");
        // A setting the pop-up lacks goes back as read.
        simulated(kWifiCamera).clearConfigSteering();
        simulated(kWifiCamera).setCameraXmlValue(NET_CFG_VOICE_PROMPT, "isEnable", "2");
        ASSERT_TRUE(fetched(pane));
        // 2 has no entry in the pop-up, so nothing is selected, yet the pane remembers the number
        // for the save.
        EXPECT_EQ(pane->statusBtn()->currentIndex(), -1);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(simulated(kWifiCamera).cameraXmlValue(NET_CFG_VOICE_PROMPT, "isEnable"), "2");
        // Failed read and write: their alerts; the choice stays.
        pane->statusBtn()->setCurrentIndex(pane->statusBtn()->findData(1));
        // Both directions fail, and saving before fetching fixes the order of the two alerts
        // below.
        simulated(kWifiCamera).failConfig(NET_CFG_VOICE_PROMPT, ConfigAccess::Both, NET_RET_FAILED);
        ASSERT_TRUE(saved(pane));
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(takeAlerts(),
            (QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut"),
                alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") }));
        // The camera still holds 2 and the operator chose 1. That 1 remains, so neither the failed
        // write nor the failed read reset the control.
        EXPECT_EQ(pane->statusBtn()->currentData().toInt(), 1);
        EXPECT_FALSE(host.busy);
    }

    TEST_F(OnvifVoicePanesTest, AnOfflineCameraGivesEachPaneItsAlertsAndKeepsItsControls)
    {
        OnvifSheetController* onvif = openOnvif(kWifiCamera);
        VoiceSheetController* voice = openVoice(kWifiCamera);
        auto* wifi
            = openPane<WifiConfigViewController>(QStringLiteral("WifiConfigViewController"), kWifiCamera);
        auto* mail = openPane<SmtpViewController>(QStringLiteral("SmtpViewController"), kWifiCamera);
        auto* ftp = openPane<FtpViewController>(QStringLiteral("FtpViewController"), kWifiCamera);
        const std::vector<SettingViewController*> all { onvif, voice, wifi, mail, ftp };
        // The first round runs while the camera is online and fills the controls with real values;
        // without it the comparison after the outage would compare empty fields.
        for (SettingViewController* pane : all)
            ASSERT_TRUE(fetched(pane));
        ASSERT_TRUE(takeAlerts().isEmpty());
        // One field stands for each pane that has a text field; the voice pane has none here and
        // is covered by its alert.
        const QStringList shown { onvif->tfPort()->text(), wifi->ssidTF()->text(), mail->smtpPort()->text(),
            ftp->ftpPort()->text() };
        simulated(kWifiCamera).setOnline(false);
        for (SettingViewController* pane : all)
            ASSERT_TRUE(fetched(pane));
        // The alerts are waited for separately, since the list may still be filling when the
        // fetches are done. Five panes mean five alerts.
        ASSERT_TRUE(kovtest::waitUntil([&] { return dialogs->shown.size() >= all.size(); }));
        const QString readFailed = alertText("KOV_Failed_Get_Settings", "KOV_TimeOut");
        // QStringList(n, text) repeats the text n times: the same alert once per pane, with none
        // doubled and none missing.
        EXPECT_EQ(takeAlerts(), QStringList(qsizetype(all.size()), readFailed));
        EXPECT_EQ(shown,
            (QStringList { onvif->tfPort()->text(), wifi->ssidTF()->text(), mail->smtpPort()->text(),
                ftp->ftpPort()->text() }));
        // The tests and the scan tell the operator too; every pane ends idle.
        mail->smtpServerAddr()->setText(QStringLiteral("smtp.example.com"));
        ftp->ftpAddr()->setText(QStringLiteral("ftp.example.com"));
        // The scan and both tests are started back to back, so they run into the dead connection
        // together, and the waits below cover the three at once.
        wifi->scan();
        mail->testSmtp();
        ftp->testFtp();
        ASSERT_TRUE(waitIdle());
        // An idle host is not taken as proof that the tests are over. The results are read after
        // both test buttons are enabled again.
        ASSERT_TRUE(kovtest::waitUntil(
            [&] { return mail->testButton()->isEnabled() && ftp->testButton()->isEnabled(); }));
        // The scan reports through an alert. The mail and FTP tests put the same timeout into
        // their own result labels, so one alert is the full list.
        EXPECT_EQ(takeAlerts(), QStringList { alertText("WifiConfig_Scan_Wifi_Failed", "KOV_TimeOut") });
        EXPECT_EQ(mail->smtpTestResult()->text(), text("KOV_TimeOut"));
        EXPECT_EQ(ftp->ftpTestResult()->text(), text("KOV_TimeOut"));
        EXPECT_FALSE(host.busy);
        simulated(kWifiCamera).setOnline(true);
    }

} // namespace
} // namespace settingstest
