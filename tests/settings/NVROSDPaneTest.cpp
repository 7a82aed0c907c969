// The recorder's OSD and privacy pane over a simulated recorder: what the two replies
// show, the mask left alone when it could not be read, Save's order and verdicts, the
// channel name's limits, a channel without a camera, and a mask drawn in the real editor.

#include "tests/settings/RecorderChannelPaneFixture.h"

#include "devsim/model/FlatXml.h"
#include "settings/camera/editors/PrivacyCoverEditView.h"
#include "settings/camera/editors/PrivacyCoverEditWindowController.h"
#include "settings/recorder/NVROSDViewController.h"

#include <cstring>

using namespace settingstest;

namespace {

// Two records make up this pane, the OSD under code 28 and the mask under code 29. Most tests here
// check which of the two is sent, and in what order.
class NVROSDPane : public RecorderChannelPaneFixture {
protected:
    NVROSDViewController* openOsd()
    {
        auto* pane = openChannelPane<NVROSDViewController>("NVROSDViewController");
        pane->show();
        return pane;
    }
    // The log is filtered by code but keeps its order and its repeats, so a comparison shows both
    // the sequence and the number of the requests while other codes do not disturb it.
    QStringList requestsOf(std::initializer_list<int> codes)
    {
        QStringList lines;
        for (const auto& r : simulated(kRecorder).configRequests()) {
            if (std::find(codes.begin(), codes.end(), r.code) != codes.end())
                lines.append(QStringLiteral("%1 %2").arg(r.write ? "write" : "read").arg(r.code));
        }
        return lines;
    }
};

// The store is filled before the pane opens, then one mask reply is steered, and at last the
// steering is dropped for the save.
TEST_F(NVROSDPane, ShowsBothRepliesAndSavesTheChannelShown)
{
    setValue(NVR_CFG_OSD, "name", "Gate", kGate);
    setValue(NVR_CFG_OSD, "isEnableChName", "1", kGate);
    setValue(NVR_CFG_OSD, "isEnableTimeDisplay", "0", kGate);
    setValue(NVR_CFG_OSD_MASK, "isEnableOsdMask", "1", kGate);
    setValue(NVR_CFG_OSD_MASK, "x1_3", "5", kGate);
    auto* pane = openOsd();
    EXPECT_EQ(pane->description(), text("OSD_OSD"));
    ASSERT_TRUE(fetched(pane));
    ASSERT_TRUE(choose(pane, kGate));
    // A mask reply without "x2_3": 0.
    replyRaw(NVR_CFG_OSD_MASK, ConfigAccess::Read,
        kov::devsim::FlatXml::text({ { "result", "0" }, { "isEnableOsdMask", "1" }, { "x1_3", "5" },
            { "y1_3", "6" }, { "y2_3", "9" } }));
    // This second read of kGate is the one that meets the steered mask reply. The choice above
    // read the values from the store.
    ASSERT_TRUE(fetched(pane));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
    // The log holds earlier reads as well, so only the last input of each code is compared.
    EXPECT_EQ(readInputs(NVR_CFG_OSD).back(), kGate);
    EXPECT_EQ(readInputs(NVR_CFG_OSD_MASK).back(), kGate);
    EXPECT_EQ(pane->timeStampEnableBtn()->currentIndex(), OSDViewController::kOff);
    EXPECT_EQ(pane->deviceNameEnableBtn()->currentIndex(), OSDViewController::kOn);
    EXPECT_EQ(pane->chnNameTF()->text(), "Gate");
    // isHidden() looks at the widget's own flag, so these checks do not depend on whether its
    // parents are visible.
    EXPECT_FALSE(pane->chnNameTF()->isHidden());
    EXPECT_TRUE(pane->osdMaskEnableBtn()->isEnabled());
    EXPECT_EQ(pane->osdMaskEnableBtn()->currentIndex(), OSDViewController::kOn);
    EXPECT_FALSE(pane->privacyCoverEditBtn()->isHidden());
    // The key x1_3 fills slot 3 of x1. The missing x2_3 gives 0 and does not make the read fail.
    EXPECT_EQ(pane->osdMaskArea().x1[3], 5);
    EXPECT_EQ(pane->osdMaskArea().x2[3], 0);
    savePicture(pane, QStringLiteral("nvr-osd-channel-1"));

    simulated(kRecorder).clearConfigSteering();
    // The log is emptied so that the list below holds the requests of the save alone.
    simulated(kRecorder).clearConfigRequests();
    pane->chnNameTF()->setText("Gate 2");
    pane->timeStampEnableBtn()->setCurrentIndex(OSDViewController::kOn);
    ASSERT_TRUE(saved(pane));
    // The OSD must go before the mask. The exact list also rules out that either record is read
    // again after the save.
    EXPECT_EQ(requestsOf({ NVR_CFG_OSD, NVR_CFG_OSD_MASK }), (QStringList { "write 28", "write 29" }));
    const NvrOsdSet osd = sent<NvrOsdSet>(NVR_CFG_OSD).back();
    EXPECT_EQ(osd.channel, kGate);
    EXPECT_STREQ(osd.osd.devName, "Gate 2");
    EXPECT_EQ(osd.osd.dispPos, 0);
    EXPECT_EQ(sent<NvrOsdMaskSet>(NVR_CFG_OSD_MASK).back().channel, kGate);
    EXPECT_EQ(value(NVR_CFG_OSD, "name", kGate), "Gate 2");
    EXPECT_EQ(value(NVR_CFG_OSD, "isEnableTimeDisplay", kGate), "1");
    // This switch was not touched in the test. The record is written as a whole, so Save has to
    // carry over the values the user left alone.
    EXPECT_EQ(value(NVR_CFG_OSD, "isEnableChName", kGate), "1");
    EXPECT_EQ(value(NVR_CFG_OSD, "name", kPorch), "Porch") << "no other channel written";
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

// A mask that could not be read must not be written, or Save would replace the recorder's mask
// with whatever the controls happen to hold.
TEST_F(NVROSDPane, AMaskNotReadIsLeftAloneUntilAReadFindsIt)
{
    auto* pane = openOsd();
    ASSERT_TRUE(choose(pane, kGate));
    // The mask has to start out enabled, otherwise the first failed read could not be seen to
    // disable it.
    ASSERT_TRUE(pane->osdMaskEnableBtn()->isEnabled());
    // The read can fail at two levels: the recorder answers with result -1, or the request itself
    // returns an error and there is no reply. Both must end in the same state.
    const struct {
        const char* name;
        bool failRequest;
    } cases[] = { { "mask read refused", false }, { "mask request failed", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Steering from the previous pass would otherwise stay in force and mix the two kinds of
        // failure.
        simulated(kRecorder).clearConfigSteering();
        if (c.failRequest)
            simulated(kRecorder).failConfig(NVR_CFG_OSD_MASK, ConfigAccess::Read, NET_RET_FAILED);
        else
            replyResult(NVR_CFG_OSD_MASK, ConfigAccess::Read, "-1");
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(alerts().isEmpty()) << "no alert for the mask";
        EXPECT_FALSE(pane->osdMaskEnableBtn()->isEnabled());
        EXPECT_TRUE(pane->privacyCoverEditBtn()->isHidden());
        savePicture(pane, QStringLiteral("nvr-osd-mask-not-read"));
        simulated(kRecorder).clearConfigRequests();
        ASSERT_TRUE(saved(pane));
        // Only the OSD is written. A "write 29" here would mean that the unread mask was sent.
        EXPECT_EQ(requestsOf({ NVR_CFG_OSD, NVR_CFG_OSD_MASK }), QStringList { "write 28" });
    }
    simulated(kRecorder).clearConfigSteering();
    ASSERT_TRUE(fetched(pane));
    // The lock lasts only until the next good read, with no need to open the pane again.
    EXPECT_TRUE(pane->osdMaskEnableBtn()->isEnabled());
}

TEST_F(NVROSDPane, FailuresOfReadsAndSaves)
{
    auto* pane = openOsd();
    ASSERT_TRUE(choose(pane, kGate));
    // The index is remembered because the store is about to be changed to the opposite value.
    const int maskShown = pane->osdMaskEnableBtn()->currentIndex();

    // The OSD read refused while the mask reads: the OSD alert alone, the mask as it was.
    replyResult(NVR_CFG_OSD, ConfigAccess::Read, "-1");
    // If the mask shows 1, the store gets 0, and otherwise 1. A pane that took over the mask
    // despite the refused OSD read would then show a different index.
    setValue(NVR_CFG_OSD_MASK, "isEnableOsdMask", maskShown == 1 ? "0" : "1", kGate);
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
    EXPECT_TRUE(pane->osdMaskEnableBtn()->isEnabled());
    EXPECT_EQ(pane->osdMaskEnableBtn()->currentIndex(), maskShown);

    // A save reply without "result" fails, and the mask is not sent.
    simulated(kRecorder).clearConfigSteering();
    // A good read comes first, so that the failure below is due to the save's reply alone.
    ASSERT_TRUE(fetched(pane));
    dialogs->shown.clear();
    simulated(kRecorder).clearConfigRequests();
    replyRaw(NVR_CFG_OSD, ConfigAccess::Write, kov::devsim::FlatXml::text({ { "name", "x" } }));
    ASSERT_TRUE(saved(pane));
    // An alert is recorded as title and message with " / " between them. Nothing after the
    // separator means that the message is empty.
    EXPECT_EQ(alerts(), QStringList { text("KOV_Failed_Set_Settings") + " / " });
    EXPECT_EQ(requestsOf({ NVR_CFG_OSD, NVR_CFG_OSD_MASK }), QStringList { "write 28" });
    // The mask refused after the OSD: the same alert.
    simulated(kRecorder).clearConfigSteering();
    dialogs->shown.clear();
    replyResult(NVR_CFG_OSD_MASK, ConfigAccess::Write, "-1");
    // Only the mask write is steered, so the OSD part has already gone through when the alert
    // appears.
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(alerts(), QStringList { text("KOV_Failed_Set_Settings") + " / " });

    // A channel without a camera: its own alert, nothing asked, back on the channel shown.
    simulated(kRecorder).clearConfigSteering();
    simulated(kRecorder).clearConfigRequests();
    dialogs->shown.clear();
    ASSERT_TRUE(choose(pane, kEmpty));
    EXPECT_EQ(alerts(),
        QStringList { alertText("KOV_Failed_Get_Settings", "MotionDetect_NoipcORnosupportprivacymasking") });
    // The choice is turned down before anything is sent, for the OSD as well as for the mask.
    EXPECT_TRUE(requests(kRecorder).isEmpty());
    EXPECT_EQ(channelShown(pane), kGate);
}

// The limit is applied at Save and not while the text is set, so the field can hold a name that
// cannot be sent.
TEST_F(NVROSDPane, ANameThatDoesNotFitIsShownAndRefusedAtSave)
{
    const QString long64(64, QLatin1Char('n'));
    // The first two rows sit on either side of the limit. "Tor Süd" has only 7 characters and is
    // refused for its "ü", with the same alert as a name that is too long.
    const struct {
        const char* name;
        QString text;
        bool fits;
    } cases[] = {
        { "63 ASCII", QString(63, QLatin1Char('n')), true },
        { "64 ASCII", long64, false },
        { "not ASCII", QStringLiteral("Tor Süd"), false },
    };
    auto* pane = openOsd();
    ASSERT_TRUE(choose(pane, kGate));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->shown.clear();
        simulated(kRecorder).clearConfigRequests();
        pane->chnNameTF()->setText(c.text);
        ASSERT_TRUE(saved(pane));
        if (c.fits) {
            EXPECT_TRUE(alerts().isEmpty());
            EXPECT_EQ(QString::fromStdString(value(NVR_CFG_OSD, "name", kGate)), c.text);
        } else {
            EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "Net_Text_Too_Long") });
            // An empty log means that the check comes before the first write, so the mask is not
            // sent on its own either.
            EXPECT_TRUE(requests(kRecorder).isEmpty());
        }
    }
    // A name the recorder gives that does not fit is shown whole, never cut or blanked.
    replyValues(NVR_CFG_OSD, ConfigAccess::Read, { { "name", long64.toStdString() } });
    // The field still holds the last refused text, so the match below can only come from this
    // read.
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->chnNameTF()->text(), long64);
}

TEST_F(NVROSDPane, AMaskDrawnInTheEditorIsSavedAndReadBack)
{
    // The mask is switched on in the store before the pane opens, and the edit button is then
    // required to be there.
    setValue(NVR_CFG_OSD_MASK, "isEnableOsdMask", "1", kDock);
    auto* pane = openOsd();
    ASSERT_TRUE(choose(pane, kDock));
    ASSERT_FALSE(pane->privacyCoverEditBtn()->isHidden());
    pane->privacyCoverEditBtn()->click();
    PrivacyCoverEditWindowController* editor = pane->pcewc();
    ASSERT_NE(editor, nullptr);
    // The click does not promise a visible window at once, so the test waits before it uses the
    // view's size.
    ASSERT_TRUE(kovtest::waitUntil([&] { return editor->isVisible(); }));
    PrivacyCoverEditView* view = editor->privacyCoverEditView();
    // The drag runs from 30% to 70% of the width and from 30% to 60% of the height, so x2 must end
    // up greater than x1.
    const QPointF from(view->width() * 0.3, view->height() * 0.3);
    const QPointF to(view->width() * 0.7, view->height() * 0.6);
    widgettest::drag(view, from, to);
    widgettest::saveArtifact(editor->grab().toImage(), QStringLiteral("nvr-osd-mask-editor-channel-2"));
    editor->doneButton()->click();
    // This has to be a copy, since the pane's own area is wiped further down and drawn is still
    // needed for the comparison.
    const OsdMaskArea drawn = pane->osdMaskArea();
    ASSERT_GT(drawn.x2[0] - drawn.x1[0], 0);
    ASSERT_TRUE(saved(pane));
    // One value from each of two opposite corners is compared with the store: the left edge and
    // the lower one.
    EXPECT_EQ(std::stoi(value(NVR_CFG_OSD_MASK, "x1_0", kDock)), drawn.x1[0]);
    EXPECT_EQ(std::stoi(value(NVR_CFG_OSD_MASK, "y2_0", kDock)), drawn.y2[0]);
    // Wiping the pane's area forces the next read to supply it. Without this line the comparison
    // would pass even if nothing was read.
    pane->setOsdMaskArea(OsdMaskArea {});
    ASSERT_TRUE(fetched(pane));
    // The whole struct is compared byte by byte, so the unused slots must come back unchanged as
    // well.
    EXPECT_EQ(std::memcmp(&pane->osdMaskArea(), &drawn, sizeof drawn), 0);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

} // namespace
