// The recorder's PTZ speed pane over a simulated recorder: the speed a reply selects,
// the write record {speed, channel}, the recorder's fixed failure texts, and a speed no
// item stands for.

#include "tests/settings/RecorderChannelPaneFixture.h"

#include "devsim/model/FlatXml.h"
#include "settings/recorder/NVRPTZSpeedViewController.h"

using namespace settingstest;

namespace {

class NVRPTZSpeedPane : public RecorderChannelPaneFixture {
protected:
    NVRPTZSpeedViewController* openSpeed()
    {
        auto* pane = openChannelPane<NVRPTZSpeedViewController>("NVRPTZSpeedViewController");
        pane->show();
        return pane;
    }
    static QString fixed(const char* text) { return QString::fromUtf8(text) + QStringLiteral(" / "); }
};

TEST_F(NVRPTZSpeedPane, ReadsSelectTheSpeedOrNothing)
{
    const struct {
        const char* name;
        const char* speed;
        std::optional<std::string> result;
        QString shown; // the selected item's title; empty: none
        bool alerted;
    } cases[] = {
        { "slow", "3", std::nullopt, "Slow", false },
        { "refused", "1", "-1", "Slow", true }, // the pop-up keeps what it showed
        { "outside the list", "7", std::nullopt, "", false },
    };
    auto* pane = openSpeed();
    EXPECT_EQ(pane->description(), text("PTZSpeed_Title"));
    EXPECT_FALSE(pane->chnBtn()->isHidden());
    EXPECT_TRUE(pane->autoFocusSwitcher()->isHidden());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->shown.clear();
        setValue(NVR_CFG_PTZ_SPEED, "ptzSpeed", c.speed, kGate);
        simulated(kRecorder).clearConfigSteering();
        if (c.result)
            replyResult(NVR_CFG_PTZ_SPEED, ConfigAccess::Read, *c.result);
        ASSERT_TRUE(choose(pane, kGate) && fetched(pane));
        EXPECT_EQ(readInputs(NVR_CFG_PTZ_SPEED).back(), kGate);
        EXPECT_EQ(
            pane->speedBtn()->currentIndex() < 0 ? QString() : pane->speedBtn()->currentText(), c.shown);
        EXPECT_EQ(alerts(),
            c.alerted ? QStringList { fixed(NVRPTZSpeedViewController::kReadFailed) } : QStringList {});
    }
    // No speed selected: Save sends nothing.
    simulated(kRecorder).clearConfigRequests();
    dialogs->shown.clear();
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(countOf(NVR_CFG_PTZ_SPEED, true), 0);
    EXPECT_EQ(alerts(), QStringList { fixed(NVRPTZSpeedViewController::kSaveFailed) });
    savePicture(pane, QStringLiteral("nvr-ptz-speed-no-selection"));
}

TEST_F(NVRPTZSpeedPane, SavesTheSpeedFirstThenTheChannel)
{
    auto* pane = openSpeed();
    ASSERT_TRUE(fetched(pane));
    ASSERT_TRUE(choose(pane, kLane));
    pane->speedBtn()->setCurrentIndex(1); // "Fast"
    ASSERT_EQ(pane->speedBtn()->currentText(), text("Fast"));
    savePicture(pane, QStringLiteral("nvr-ptz-speed-fast-channel-5"));
    ASSERT_TRUE(saved(pane));
    const NvrPtzSpeedSet written = sent<NvrPtzSpeedSet>(NVR_CFG_PTZ_SPEED).back();
    EXPECT_EQ(written.speed, 1);
    EXPECT_EQ(written.channel, kLane);
    EXPECT_EQ(value(NVR_CFG_PTZ_SPEED, "ptzSpeed", kLane), "1");
    EXPECT_EQ(value(NVR_CFG_PTZ_SPEED, "ptzSpeed", kPorch), "2") << "no other channel written";
    EXPECT_TRUE(alerts().isEmpty());

    // A save reply without "result" fails.
    replyRaw(NVR_CFG_PTZ_SPEED, ConfigAccess::Write, kov::devsim::FlatXml::text({ { "ptzSpeed", "1" } }));
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(alerts(), QStringList { fixed(NVRPTZSpeedViewController::kSaveFailed) });

    // A failed read of another channel goes back to the channel shown.
    simulated(kRecorder).clearConfigSteering();
    dialogs->shown.clear();
    simulated(kRecorder).failConfig(NVR_CFG_PTZ_SPEED, ConfigAccess::Read, NET_RET_FAILED);
    ASSERT_TRUE(choose(pane, kDock));
    EXPECT_EQ(alerts(), QStringList { fixed(NVRPTZSpeedViewController::kReadFailed) });
    EXPECT_EQ(channelShown(pane), kLane);
}

} // namespace
