// The recorder encoding pane and the image and infrared pane inside the real settings
// sheet, made by class name from the compiled-in "NVR_Cfg" list: the sheet's Save writes
// both streams and its Refresh reads them back; the image pane opens on its first channel
// with a camera.

#include "tests/settings/RecorderPaneFixture.h"
#include "tests/settings/SheetFixture.h"

#include "settings/recorder/NVREncodingParamViewController.h"
#include "settings/recorder/NVRImageAndInfaredLight.h"

#include <QPushButton>

using namespace settingstest;

namespace {

// Drives two recorder panes through the settings sheet rather than on a host of their own. The
// recorder below has cameras on channels 2 and 5 and none on the channels before, so the image
// pane has channels to skip. One sheet serves the whole test: it changes a value of each stream in
// the encoding pane, saves and refreshes with the sheet's own buttons, waiting for idle after each
// click, and then moves on to the image pane.
const char* kSheetSet = R"({ "devices": [
    { "kind": "recorder", "name": "Back office", "modelName": "QR4420XB", "address": "127.0.0.1",
      "mac": "0012CC400001", "channels": 8,
      "cameras": [ { "channel": 2, "name": "Door", "address": "127.0.0.1" },
                   { "channel": 5, "name": "Gate", "address": "127.0.0.1" } ] }
] })";

class RecorderSheetTest : public SheetFixture<RecorderPaneFixture> {
protected:
    std::string deviceSet() const override { return kSheetSet; }
};

TEST_F(RecorderSheetTest, TheEncodingPaneSavesBothStreamsAndTheImagePaneOpensOnItsCamera)
{
    openSheet(openRecorder());
    auto* encoding = selectPane<NVREncodingParamViewController>("NVREncodingParamViewController");
    ASSERT_NE(encoding, nullptr);
    EXPECT_TRUE(sheet->saveBtn()->isVisible());
    EXPECT_FALSE(encoding->chnBtn()->isHidden());
    EXPECT_EQ(encoding->resolutionBtn(0)->currentText(), QStringLiteral("1280*720"));
    encoding->resolutionBtn(0)->setCurrentIndex(0); // 1920*1080
    // Calls the pane's own step for a new resolution directly after the pop-up was moved by code
    // instead of by a user.
    encoding->resolutionChanged(0);
    encoding->bitRateBtn(1)->setCurrentIndex(0); // 1M
    savePicture(sheet.get(), QStringLiteral("nvr-sheet-encoding"));
    sheet->saveBtn()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(simulated(kRecorder).recorderStreamValue(0, 0, "resWidth"), "1920");
    // The store holds the full number, not the label: "1M" is 1024 * 1024 = 1048576.
    EXPECT_EQ(simulated(kRecorder).recorderStreamValue(0, 1, "bitRate"), "1048576");
    // Moves both pop-ups away from the saved values. Otherwise the checks after the refresh would
    // pass even if nothing had been read.
    encoding->resolutionBtn(0)->setCurrentIndex(1);
    encoding->bitRateBtn(1)->setCurrentIndex(1);
    sheet->refreshBtn()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(encoding->resolutionBtn(0)->currentText(), QStringLiteral("1920*1080"));
    EXPECT_EQ(encoding->frameRateBtn(0)->currentText(), QStringLiteral("25"));
    EXPECT_EQ(encoding->bitRateBtn(1)->currentText(), QStringLiteral("1M"));

    auto* image = selectPane<NVRImageAndInfaredLight>("NVRImageAndInfaredLight");
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(kovtest::waitUntil([&] { return image->hsHue()->isEnabled(); }));
    EXPECT_FALSE(sheet->saveBtn()->isVisible());
    // Channels count from 0 in the pane and from 1 in the pop-up, so channel 2 shows as 3.
    EXPECT_EQ(image->iCurrentSelectedChannelNum(), 2);
    EXPECT_EQ(image->cbChannel()->currentText(), text("channel") + QStringLiteral("3"));
    savePicture(sheet.get(), QStringLiteral("nvr-sheet-image"));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
