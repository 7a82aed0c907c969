// The recorder image and infrared pane over simulated recorders: the channel it opens on
// (cameras on channels 2 and 5 of 8; only channel 20 of 32; "chnnl" values outside the
// recorder), a channel without a camera, what the sliders, the defaults button, the mode
// box and the light switch send, the recorder's notices (for its channel, another
// channel, another device, a short payload), a failed read, a refused write, a fast drag
// over slow writes, and a pane closed while its first reads wait.

#include "tests/settings/GatewayNotices.h"
#include "tests/settings/RecorderPaneFixture.h"

#include "gateway/GatewayNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/recorder/NVRImageAndInfaredLight.h"

#include <thread>

using namespace settingstest;

namespace {

enum ImageRecorder : size_t {
    kEight, // cameras on channels 2 and 5
    kThirtyTwo, // only channel 20 bound
};

const char* kImageSet = R"({ "devices": [
    { "kind": "recorder", "name": "Back office", "modelName": "QR4420XB", "address": "127.0.0.1",
      "mac": "0012CC300001", "channels": 8,
      "cameras": [ { "channel": 2, "name": "Door", "address": "127.0.0.1" },
                   { "channel": 5, "name": "Gate", "address": "127.0.0.1" } ] },
    { "kind": "recorder", "name": "Depot", "modelName": "QR4420XB", "address": "127.0.0.1",
      "mac": "0012CC300002", "channels": 32,
      "cameras": [ { "channel": 20, "name": "Dock", "address": "127.0.0.1" } ] }
] })";

using Pane = NVRImageAndInfaredLight;

class NVRImagePane : public RecorderPaneFixture {
protected:
    std::string deviceSet() const override { return kImageSet; }

    Pane* open(size_t recorder = kEight)
    {
        auto* pane = openPane<Pane>("NVRImageAndInfaredLight", recorder);
        EXPECT_TRUE(waitIdle());
        return pane;
    }
    void setColor(int channel, int hue, int contrast, int brightness, int saturation, int sharpness)
    {
        const std::pair<const char*, int> values[] = { { "hue", hue }, { "contrast", contrast },
            { "brightness", brightness }, { "saturation", saturation }, { "sharpness", sharpness } };
        for (const auto& [key, v] : values)
            setValue(NVR_CFG_COLOR, key, std::to_string(v), channel, kEight);
    }
    // The gateway's notice, posted from another thread as the gateway does, then handed over.
    template <typename Record>
    static void post(const QString& name, const QString& key, int deviceId, const Record& record,
        qsizetype size = qsizetype(sizeof(Record)))
    {
        const QByteArray payload(reinterpret_cast<const char*>(&record), size);
        std::thread([&] {
            NotificationCenter::defaultCenter().post(
                name, nullptr, { { GatewayNotifications::kDeviceId, deviceId }, { key, payload } });
        }).join();
        flushMainQueue();
    }
    static void postIR(int deviceId, const NvrIRState& state, qsizetype size = sizeof(NvrIRState))
    {
        post(GatewayNotifications::kNvrInfraredLightChange, GatewayNotifications::kIRCutState, deviceId,
            state, size);
    }
    static void postImage(int deviceId, const NvrImageSetting& image)
    {
        post(
            GatewayNotifications::kNvrImageSettingChange, GatewayNotifications::kImageParam, deviceId, image);
    }
    static std::vector<int> sliders(const Pane* pane)
    {
        return { pane->hsHue()->value(), pane->hsContrast()->value(), pane->hsBrightness()->value(),
            pane->hsSaturation()->value(), pane->hsSharpness()->value() };
    }
    // Which controls are enabled: channel, mode, radios, defaults, sliders.
    static std::string enabled(const Pane* pane)
    {
        std::string s;
        s += pane->cbChannel()->isEnabled() ? "C" : "-";
        s += pane->cbMode()->isEnabled() ? "M" : "-";
        s += pane->radioOpen()->isEnabled() && pane->radioClose()->isEnabled() ? "R" : "-";
        s += pane->btnImageDefault()->isEnabled() ? "D" : "-";
        bool all = true;
        for (QSlider* slider : { pane->hsHue(), pane->hsBrightness(), pane->hsContrast(),
                 pane->hsSaturation(), pane->hsSharpness() })
            all = all && slider->isEnabled();
        s += all ? "S" : "-";
        return s;
    }
    static std::vector<int> fields(const NvrColorSetting& c)
    {
        return { c.channel, c.item, c.hue, c.contrast, c.brightness, c.saturation, c.sharpness };
    }
};

TEST_F(NVRImagePane, OpensOnTheFirstChannelWithACameraAndSendsEachChange)
{
    setColor(2, 40, 60, 50, 60, 30);
    setValue(NVR_CFG_IR, "mode", "1", 2, kEight);
    setValue(NVR_CFG_IR, "isEnable", "1", 2, kEight);
    auto* pane = open();
    EXPECT_EQ(pane->iValidIPCList(), (1u << 2) | (1u << 5));
    EXPECT_EQ(pane->iCurrentSelectedChannelNum(), 2);
    EXPECT_EQ(pane->cbChannel()->count(), 8);
    EXPECT_EQ(pane->cbChannel()->currentText(), text("channel") + QStringLiteral("3"));
    EXPECT_EQ(sliders(pane), (std::vector<int> { 40, 60, 50, 60, 30 }));
    EXPECT_EQ(pane->hueValue()->text(), QStringLiteral("40"));
    EXPECT_EQ(pane->cbMode()->currentIndex(), Pane::kManualMode);
    EXPECT_TRUE(pane->radioOpen()->isChecked());
    EXPECT_FALSE(pane->radioOpen()->isHidden());
    EXPECT_EQ(enabled(pane), "CMRDS");
    EXPECT_EQ(readInputs(NVR_CFG_CHANNEL_INFO, kEight), (std::vector<int32_t> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(readInputs(NVR_CFG_COLOR, kEight), std::vector<int32_t> { 2 });
    savePicture(pane, QStringLiteral("nvr-image-opened"));

    // Contrast 70 with the others as shown.
    pane->hsContrast()->setValue(70);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(fields(sent<NvrColorSetting>(NVR_CFG_COLOR, kEight).back()),
        (std::vector<int> { 2, NVR_COLOR_CONTRAST, 40, 70, 50, 60, 30 }));
    // Defaults: all 50 with item 6; the sliders follow the recorder's notice.
    pane->btnImageDefault()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(fields(sent<NvrColorSetting>(NVR_CFG_COLOR, kEight).back()),
        (std::vector<int> { 2, NVR_COLOR_DEFAULT, 50, 50, 50, 50, 50 }));
    EXPECT_TRUE(kovtest::waitUntil([&] { return sliders(pane) == std::vector<int> { 50, 50, 50, 50, 50 }; }));
    EXPECT_EQ(pane->contrastValue()->text(), QStringLiteral("50"));

    // The light off, then the automatic mode with the last light state.
    pane->radioClose()->click();
    ASSERT_TRUE(waitIdle());
    pane->cbMode()->setCurrentIndex(Pane::kAutoMode);
    pane->modeChosen(Pane::kAutoMode);
    EXPECT_TRUE(pane->radioOpen()->isHidden());
    ASSERT_TRUE(waitIdle());
    const auto ir = sent<NvrIRSet>(NVR_CFG_IR, kEight);
    ASSERT_EQ(ir.size(), 2u);
    EXPECT_EQ((std::vector<int> { ir[0].channel, ir[0].mode, ir[0].enable }), (std::vector<int> { 2, 1, 0 }));
    EXPECT_EQ((std::vector<int> { ir[1].channel, ir[1].mode, ir[1].enable }), (std::vector<int> { 2, 0, 0 }));
    EXPECT_EQ(enabled(pane), "CMRDS");
    EXPECT_TRUE(alerts().isEmpty());

    // Channel 4 has no camera: nothing is asked, only the channel box comes back.
    const int colorReads = countOf(NVR_CFG_COLOR, false, kEight);
    pane->cbChannel()->setCurrentIndex(4);
    pane->channelChosen(4);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf(NVR_CFG_COLOR, false, kEight), colorReads);
    EXPECT_EQ(countOf(NVR_CFG_IR, false, kEight), 1);
    EXPECT_EQ(enabled(pane), "C----");
    savePicture(pane, QStringLiteral("nvr-image-no-camera"));
    // Channel 5 reads both parts of its own.
    pane->channelChosen(5);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(readInputs(NVR_CFG_COLOR, kEight).back(), 5);
    EXPECT_EQ(enabled(pane), "CMRDS");
    EXPECT_TRUE(pane->radioOpen()->isHidden()); // automatic mode
}

TEST_F(NVRImagePane, FollowsTheNoticesOfItsDeviceAndChannel)
{
    auto* pane = open();
    const int id = pane->device()->uniqueId;
    const struct {
        const char* name;
        int deviceId;
        NvrIRState state;
        qsizetype size;
        bool shown; // radios shown
        bool closeOn;
        int iEnable;
    } irCases[] = {
        { "manual, off", id, { 2, 1, 0 }, sizeof(NvrIRState), true, true, 0 },
        { "mode 2 changes nothing", id, { 2, 2, 1 }, sizeof(NvrIRState), true, true, 0 },
        { "another channel", id, { 5, 1, 1 }, sizeof(NvrIRState), true, true, 0 },
        { "another device", id + 1, { 2, 1, 1 }, sizeof(NvrIRState), true, true, 0 },
        { "a short payload", id, { 2, 1, 1 }, 8, true, true, 0 },
        { "manual, on", id, { 2, 1, 1 }, sizeof(NvrIRState), true, false, 1 },
        { "automatic", id, { 2, 0, 1 }, sizeof(NvrIRState), false, false, 1 },
    };
    for (const auto& c : irCases) {
        SCOPED_TRACE(c.name);
        postIR(c.deviceId, c.state, c.size);
        EXPECT_EQ(!pane->radioOpen()->isHidden(), c.shown);
        EXPECT_EQ(pane->radioClose()->isChecked(), c.closeOn);
        EXPECT_EQ(pane->iEnable(), c.iEnable);
    }
    // Image bytes brightness 10, contrast 20, hue 30, saturation 40, sharpness 50; the
    // stored values stay as read.
    NvrImageSetting image {};
    image.channel = 2;
    image.brightness = 10;
    image.contrast = 20;
    image.hue = 30;
    image.saturation = 40;
    image.sharpness = 50;
    postImage(id + 1, image);
    EXPECT_EQ(pane->hsHue()->value(), 50);
    postImage(id, image);
    EXPECT_EQ(sliders(pane), (std::vector<int> { 30, 20, 10, 40, 50 }));
    EXPECT_EQ(pane->brightnessValue()->text(), QStringLiteral("10"));
    EXPECT_EQ(pane->colorInfo().hue, 50);
    image.channel = 5;
    image.hue = 90;
    postImage(id, image);
    EXPECT_EQ(pane->hsHue()->value(), 30);
    // A notice never writes back.
    EXPECT_EQ(countOf(NVR_CFG_COLOR, true, kEight), 0);
    savePicture(pane, QStringLiteral("nvr-image-after-notices"));
}

TEST_F(NVRImagePane, ChannelsCountOnlyWithinTheRecorder)
{
    // Channel 20 of 32 lies beyond the first 16: the pane opens with nothing to edit.
    auto* depot = open(kThirtyTwo);
    EXPECT_EQ(depot->iValidIPCList(), 1u << 20);
    EXPECT_EQ(depot->getFirstValidChannel(), -1);
    EXPECT_EQ(enabled(depot), "C----");
    EXPECT_EQ(countOf(NVR_CFG_COLOR, false, kThirtyTwo), 0);
    savePicture(depot, QStringLiteral("nvr-image-nothing-to-edit"));
    depot->channelChosen(20);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(readInputs(NVR_CFG_COLOR, kThirtyTwo), std::vector<int32_t> { 20 });
    EXPECT_EQ(readInputs(NVR_CFG_IR, kThirtyTwo), std::vector<int32_t> { 20 });
    EXPECT_EQ(enabled(depot), "CMRDS");

    // "chnnl" -1 and 40 name no channel of an 8-channel recorder.
    setValue(NVR_CFG_CHANNEL_INFO, "chnnl", "-1", 2, kEight);
    setValue(NVR_CFG_CHANNEL_INFO, "chnnl", "40", 5, kEight);
    auto* pane = open(kEight);
    EXPECT_EQ(pane->iValidIPCList(), 0u);
    EXPECT_EQ(enabled(pane), "C----");
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(NVRImagePane, AFailedReadOrARefusedWriteAlertsAndReadsAgain)
{
    simulated(kEight).failConfig(NVR_CFG_COLOR, ConfigAccess::Read, 5, 2);
    auto* pane = open();
    // The picture part stays disabled, the infrared part is usable.
    EXPECT_EQ(enabled(pane), "CMR--");
    EXPECT_TRUE(pane->hueValue()->text().isEmpty());
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
    savePicture(pane, QStringLiteral("nvr-image-colour-unread"));
    simulated(kEight).clearConfigSteering();
    pane->channelChosen(2);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(enabled(pane), "CMRDS");

    // A failed colour write, or one the recorder refuses: alerted, and what the
    // recorder holds shown again.
    setColor(2, 11, 12, 13, 14, 15);
    const struct {
        const char* name;
        std::function<void()> steer;
    } failures[] = {
        { "request failed", [&] { simulated(kEight).failConfig(NVR_CFG_COLOR, ConfigAccess::Write, 5); } },
        { "result -1", [&] { replyResult(NVR_CFG_COLOR, ConfigAccess::Write, "-1", std::nullopt, kEight); } },
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        simulated(kEight).clearConfigSteering();
        f.steer();
        dialogs->shown.clear();
        const int colorReads = countOf(NVR_CFG_COLOR, false, kEight);
        pane->hsSharpness()->setValue(99);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        EXPECT_EQ(countOf(NVR_CFG_COLOR, false, kEight), colorReads + 1);
        // The refusing recorder kept what it was sent.
        const int sharpness = std::stoi(value(NVR_CFG_COLOR, "sharpness", 2, kEight));
        EXPECT_EQ(pane->hsSharpness()->value(), sharpness);
        EXPECT_EQ(sharpness, std::string(f.name) == "request failed" ? 15 : 99);
    }
    simulated(kEight).clearConfigSteering();
    // A failed infrared write: alerted, the infrared part read again.
    dialogs->shown.clear();
    const int irReads = countOf(NVR_CFG_IR, false, kEight);
    simulated(kEight).failConfig(NVR_CFG_IR, ConfigAccess::Write, 5);
    pane->modeChosen(Pane::kManualMode);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
    EXPECT_EQ(countOf(NVR_CFG_IR, false, kEight), irReads + 1);
    EXPECT_EQ(pane->cbMode()->currentIndex(), Pane::kAutoMode);
}

TEST_F(NVRImagePane, AFastDragEndsAtTheLastValueShown)
{
    auto* pane = open();
    GatewayNotices echoes(GatewayNotifications::kNvrImageSettingChange);
    simulated(kEight).delayConfig(NVR_CFG_COLOR, ConfigAccess::Write, std::chrono::milliseconds(50));
    // A hundred steps while the first write is on its way: the first, then the latest.
    for (int v = 1; v <= 100; ++v)
        pane->hsBrightness()->setValue(v);
    ASSERT_TRUE(waitIdle());
    const auto writes = sent<NvrColorSetting>(NVR_CFG_COLOR, kEight);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].brightness, 1);
    EXPECT_EQ(writes[1].brightness, 100);
    EXPECT_EQ(value(NVR_CFG_COLOR, "brightness", 2, kEight), "100");
    // The recorder's notices of both writes come in order: the slider ends where it was left.
    EXPECT_TRUE(kovtest::waitUntil([&] { return echoes.all().size() == 2; }));
    drain(*pane->device());
    flushMainQueue();
    EXPECT_EQ(pane->hsBrightness()->value(), 100);
}

// Writes waiting behind one on its way: a later change replaces only a waiting change of the same
// item, so the defaults and each slider's change still reach the recorder under their own item,
// in the order of the operator's last changes.
TEST_F(NVRImagePane, WaitingChangesOfOtherItemsAreAllSent)
{
    auto* pane = open();
    pane->hsHue()->setValue(10); // on its way
    pane->hsBrightness()->setValue(20);
    pane->btnImageDefault()->click();
    pane->hsBrightness()->setValue(25); // replaces the brightness change still waiting, after the defaults
    ASSERT_TRUE(waitIdle());
    std::vector<int> items;
    for (const NvrColorSetting& write : sent<NvrColorSetting>(NVR_CFG_COLOR, kEight))
        items.push_back(write.item);
    EXPECT_EQ(items, (std::vector<int> { NVR_COLOR_HUE, NVR_COLOR_DEFAULT, NVR_COLOR_BRIGHTNESS }));
    EXPECT_EQ(sent<NvrColorSetting>(NVR_CFG_COLOR, kEight).back().brightness, 25);
}

TEST_F(NVRImagePane, APaneClosedWithItsFirstReadsQueuedIsLeftAlone)
{
    simulated(kEight).delayConfig(NVR_CFG_CHANNEL_INFO, ConfigAccess::Read, std::chrono::milliseconds(30));
    openPane<Pane>("NVRImageAndInfaredLight", kEight);
    panes.clear();
    ASSERT_TRUE(waitIdle());
    // The reads ran to their end; nothing was shown or alerted.
    EXPECT_TRUE(kovtest::waitUntil([&] { return countOf(NVR_CFG_IR, false, kEight) == 1; }));
    EXPECT_TRUE(alerts().isEmpty());
}

} // namespace
