// The recorder encoding pane over simulated recorders: what each stream shows of the
// stream reply and the stream abilities (the JSON list, the XML pairs of a recorder
// without abilities, the XML-only recorder with its GOP), what Save writes and reads back,
// the values no item carries written back as read, the requests of a fetch for the chosen
// channel, a stream that cannot be read or set, and failed writes.

#include "tests/settings/RecorderPaneFixture.h"

#include "settings/recorder/NVREncodingParamViewController.h"

#include <map>

using namespace settingstest;

namespace {

// The values are indexes into the devices of kEncodingSet, so the order here and the order there
// must change together.
enum EncodingRecorder : size_t {
    kAbilities, // answers the stream abilities as JSON
    kPairs, // no abilities: the stream reply lists "res%d0"/"res%d1" pairs
    kXmlOnly, // "QR2260XC": the stream reply alone, with GOP
};

// The second recorder differs through "streamAbilities": false, the third through its model name.
// The addresses are all the local host; the simulated recorders are told apart by their index.
const char* kEncodingSet = R"({ "devices": [
    { "kind": "recorder", "name": "Back office", "modelName": "QR4420XB", "address": "127.0.0.1",
      "mac": "0012CC200001", "channels": 8 },
    { "kind": "recorder", "name": "Yard", "modelName": "QR4420XA", "address": "127.0.0.1",
      "mac": "0012CC200002", "channels": 4, "streamAbilities": false },
    { "kind": "recorder", "name": "Warehouse", "modelName": "QR2260XC", "address": "127.0.0.1",
      "mac": "0012CC200003", "channels": 4 }
] })";

using Pane = NVREncodingParamViewController;
// These numbers serve as the pane's popup index, as the simulator's stream argument and as the
// streamType compared in written(), so all three must agree on them.
constexpr int kMain = 0;
constexpr int kSub = 1;

std::string items(const QComboBox* popup)
{
    std::string text;
    for (int i = 0; i < popup->count(); ++i)
        text += (i ? " " : "") + popup->itemText(i).toStdString();
    return text;
}

// A popup without a selection gives an empty string, which is how the tables express "nothing
// selected".
std::string selected(const QComboBox* popup)
{
    return popup->currentIndex() < 0 ? std::string() : popup->currentText().toStdString();
}

// What a main stream with a maximum of 4M offers; the titles above it, 8M and 6M, are left out.
const char* kAllBitRates = "4M 2M 1M 512K 256K 200K 100K 50K 20K";

class NVREncodingPane : public RecorderPaneFixture {
protected:
    std::string deviceSet() const override { return kEncodingSet; }

    Pane* open(size_t recorder = kAbilities)
    {
        return openPane<Pane>("NVREncodingParamViewController", recorder);
    }

    // Changes just the given keys of the stream the recorder holds; the others keep their values.
    // A pane shows the change after its next fetch.
    void setStream(size_t recorder, int channel, int stream, const std::map<std::string, std::string>& values)
    {
        for (const auto& [key, text] : values)
            simulated(recorder).setRecorderStreamValue(channel, stream, key, text);
    }
    // The records Save wrote for `stream`, in order.
    std::vector<NvrVideoParam> written(int stream, size_t recorder = kAbilities)
    {
        std::vector<NvrVideoParam> records;
        // Save writes both streams under one request code, so the records are separated by their
        // stream type. They add up over the whole test, which is why callers look at back() or
        // count them after the first save.
        for (const auto& r : sent<NvrVideoParam>(NVR_CFG_STREAM_PARAM, recorder))
            if (r.param.streamType == stream)
                records.push_back(r);
        return records;
    }
    // The stream requests of the fetches so far: "21 c.s" / "22 c.s".
    std::vector<std::string> streamReads(size_t recorder)
    {
        std::vector<std::string> lines;
        for (const auto& r : simulated(recorder).configRequests()) {
            // Writes and the other configuration reads are passed over, so the result shows the
            // order of the stream reads alone.
            if (r.write || (r.code != NVR_CFG_STREAM_PARAM && r.code != NVR_CFG_STREAM_ABILITY))
                continue;
            // Zeroed first, and the copy is bounded by the smaller size: an input shorter than the
            // structure leaves the remaining fields 0 instead of reading past its end.
            NvrChannelStream which {};
            std::memcpy(&which, r.input.data(), std::min(sizeof which, r.input.size()));
            lines.push_back(std::to_string(r.code) + " " + std::to_string(which.channel) + "."
                + std::to_string(which.stream));
        }
        return lines;
    }
};

// Each row sets the recorder's main stream, opens a pane, checks what it shows, saves without
// touching anything, and then checks the record sent. Popups hold rates from "1" up, and Save
// writes the index: "30" at index 29 goes out as 29.
TEST_F(NVREncodingPane, ShowsTheReadAndWritesItBack)
{
    const struct {
        const char* name;
        size_t recorder;
        std::map<std::string, std::string> main;
        const char* resolutions;
        const char* resolution; // selected; "" none
        const char* bitRate;
        int frameRates; // items "1" .. n
        const char* frameRate;
        bool frameRateEnabled;
        const char* gop; // nullptr: hidden
        // The main record Save writes.
        int bitRateWritten, frameRateWritten, gopWritten, width, height;
    } cases[] = {
        { "abilities: 2M and 30", kAbilities, { { "frameRate", "30" } }, "1920*1080 1280*720", "1280*720",
            "2M", 30, "30", true, nullptr, 2097152, 29, 50, 1280, 720 },
        { "25 is written as 24", kAbilities, {}, "1920*1080 1280*720", "1280*720", "2M", 30, "25", true,
            nullptr, 2097152, 24, 50, 1280, 720 },
        { "no JSON: X titles, largest first", kPairs, { { "frameRate", "30" } }, "1920X1080 1280X720 640X360",
            "1280X720", "2M", 30, "30", true, nullptr, 2097152, 29, 50, 1280, 720 },
        // Values no item carries show no selection and are written back as read.
        { "131072 selects nothing", kAbilities, { { "bitRate", "131072" } }, "1920*1080 1280*720", "1280*720",
            "", 30, "25", true, nullptr, 131072, 24, 50, 1280, 720 },
        { "an unlisted resolution", kAbilities, { { "resWidth", "800" }, { "resHeight", "600" } },
            "1920*1080 1280*720", "", "2M", 30, "25", true, nullptr, 2097152, 24, 50, 800, 600 },
        { "frame rate 0", kAbilities, { { "frameRate", "0" } }, "1920*1080 1280*720", "1280*720", "2M", 30,
            "", true, nullptr, 2097152, 0, 50, 1280, 720 },
        { "frame rate -1: empty and disabled", kAbilities, { { "frameRate", "-1" } }, "1920*1080 1280*720",
            "1280*720", "2M", 0, "", false, nullptr, 2097152, -1, 50, 1280, 720 },
        { "a rate above the maximum selects it", kAbilities,
            { { "resWidth", "1920" }, { "resHeight", "1080" }, { "frameRate", "30" } }, "1920*1080 1280*720",
            "1920*1080", "2M", 25, "25", true, nullptr, 2097152, 24, 50, 1920, 1080 },
        { "XML only: GOP 50", kXmlOnly, {}, "1920X1080 1280X720 640X360", "1280X720", "2M", 30, "25", true,
            "50", 2097152, 24, 50, 1280, 720 },
        { "XML only: GOP outside 10..100", kXmlOnly, { { "gop", "5" } }, "1920X1080 1280X720 640X360",
            "1280X720", "2M", 30, "25", true, "", 2097152, 24, 5, 1280, 720 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders live on across the rows and hold what the previous row saved, so all six
        // values are put back first. The row's own values must follow, or this baseline would
        // overwrite them.
        setStream(c.recorder, 0, kMain,
            { { "resWidth", "1280" }, { "resHeight", "720" }, { "bitRate", "2097152" }, { "frameRate", "25" },
                { "gop", "50" }, { "isVbr", "1" } });
        setStream(c.recorder, 0, kMain, c.main);
        auto* pane = open(c.recorder);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(items(pane->resolutionBtn(kMain)), c.resolutions);
        EXPECT_EQ(selected(pane->resolutionBtn(kMain)), c.resolution);
        EXPECT_EQ(items(pane->bitRateBtn(kMain)), kAllBitRates);
        EXPECT_EQ(selected(pane->bitRateBtn(kMain)), c.bitRate);
        // The number of rates is the maximum of the shown resolution: 30 for 1280*720, 25 for
        // 1920*1080, 30 for the unlisted 800 x 600. A rate of -1 leaves the popup empty.
        EXPECT_EQ(pane->frameRateBtn(kMain)->count(), c.frameRates);
        EXPECT_EQ(selected(pane->frameRateBtn(kMain)), c.frameRate);
        EXPECT_EQ(pane->frameRateBtn(kMain)->isEnabled(), c.frameRateEnabled);
        EXPECT_TRUE(pane->resolutionBtn(kMain)->isEnabled());
        // A null gop means the popup is hidden, while an empty one means it is shown with nothing
        // selected, so the pointer is tested and not the text.
        EXPECT_EQ(pane->gopBtn(kMain)->isHidden(), c.gop == nullptr);
        if (c.gop) {
            // 10 to 100 with both ends is 91 items. A GOP of 5 has none, shows no selection and is
            // still written back as 5.
            EXPECT_EQ(pane->gopBtn(kMain)->count(), 91);
            EXPECT_EQ(pane->gopBtn(kMain)->itemText(0), QStringLiteral("10"));
            EXPECT_EQ(selected(pane->gopBtn(kMain)), c.gop);
        }
        savePicture(pane, QStringLiteral("nvr-encoding-") + QString::fromLatin1(c.name).replace(' ', '-'));
        ASSERT_TRUE(saved(pane));
        const auto records = written(kMain, c.recorder);
        ASSERT_FALSE(records.empty());
        // The last record is this row's; earlier rows on the same recorder left theirs in front of
        // it.
        const NvrVideoParam& w = records.back();
        EXPECT_EQ(w.channel, 0);
        // The size travels in width and height, so the record's own resolution field stays 0.
        EXPECT_EQ(w.param.resolution, 0);
        EXPECT_EQ(w.param.bitRate, c.bitRateWritten);
        EXPECT_EQ(w.param.frameRate, c.frameRateWritten);
        // The GOP is written back as read even where its popup is hidden, so saving another value
        // does not lose it.
        EXPECT_EQ(w.param.GOP, c.gopWritten);
        EXPECT_EQ(w.param.isVBR, 1);
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.height, c.height);
        EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('\n')).toStdString();
        // An unchanged save reads back as it was (the recorder runs one above the rate written).
        if (c.frameRateWritten >= 0) {
            ASSERT_TRUE(fetched(pane));
            // The index is compared, not the row's title, because they can differ after a save: a
            // rate of 0 selects nothing at first, is written as 0, runs as 1 and then selects
            // index 0. The row with -1 is skipped, having no index to compare.
            EXPECT_EQ(pane->frameRateBtn(kMain)->currentIndex(), c.frameRateWritten);
            EXPECT_EQ(selected(pane->bitRateBtn(kMain)), c.bitRate);
            EXPECT_EQ(selected(pane->resolutionBtn(kMain)), c.resolution);
        }
        // Closes the pane before the next row opens its own; the pointer above must not be used
        // after this.
        panes.clear();
    }
}

TEST_F(NVREncodingPane, ThePicksOfBothStreamsAreWrittenAndReadBack)
{
    auto* pane = open();
    ASSERT_TRUE(fetched(pane));
    // The sub stream from its own abilities: 512K of at most 1M, 15 of at most 30.
    EXPECT_EQ(items(pane->resolutionBtn(kSub)), "640*360 320*180");
    // The list begins at the sub stream's own maximum of 1M, independent of the main stream's 4M.
    EXPECT_EQ(items(pane->bitRateBtn(kSub)), "1M 512K 256K 200K 100K 50K 20K");
    EXPECT_EQ(selected(pane->bitRateBtn(kSub)), "512K");
    EXPECT_EQ(selected(pane->frameRateBtn(kSub)), "15");
    // Another resolution rebuilds the frame rates for its maximum; the bit rates stay.
    pane->resolutionBtn(kMain)->setCurrentIndex(0);
    // The test calls the handler itself after setting the index, since QComboBox emits activated
    // for a user's pick but not for setCurrentIndex.
    pane->resolutionChanged(kMain);
    EXPECT_EQ(pane->frameRateBtn(kMain)->count(), 25);
    // The popup shrinks from 30 items to 25, and the selected 25 is still the last one that fits.
    EXPECT_EQ(selected(pane->frameRateBtn(kMain)), "25");
    EXPECT_EQ(selected(pane->bitRateBtn(kMain)), "2M");
    pane->bitRateBtn(kMain)->setCurrentIndex(0); // 4M
    pane->frameRateBtn(kMain)->setCurrentIndex(19); // 20
    // The resolution is changed before the rate is picked, because the change rebuilds the list of
    // rates that the index below refers to.
    pane->resolutionBtn(kSub)->setCurrentIndex(1);
    pane->resolutionChanged(kSub);
    pane->bitRateBtn(kSub)->setCurrentIndex(2); // 256K
    pane->frameRateBtn(kSub)->setCurrentIndex(9); // 10
    savePicture(pane, QStringLiteral("nvr-encoding-picked"));
    ASSERT_TRUE(saved(pane));
    ASSERT_EQ(written(kMain).size(), 1u);
    ASSERT_EQ(written(kSub).size(), 1u);
    // The picked "20" is at index 19, and the index is written. The fetch below shows 20 again, as
    // the recorder runs one above it.
    EXPECT_EQ(written(kMain)[0].param.frameRate, 19);
    EXPECT_EQ(written(kSub)[0].width, 320);
    // The sub stream keeps its own VBR setting, 0 here, while the main stream's is 1 in the table
    // above.
    EXPECT_EQ(written(kSub)[0].param.isVBR, 0);

    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(selected(pane->resolutionBtn(kMain)), "1920*1080");
    EXPECT_EQ(selected(pane->bitRateBtn(kMain)), "4M");
    EXPECT_EQ(selected(pane->frameRateBtn(kMain)), "20");
    EXPECT_EQ(selected(pane->resolutionBtn(kSub)), "320*180");
    EXPECT_EQ(selected(pane->bitRateBtn(kSub)), "256K");
    EXPECT_EQ(selected(pane->frameRateBtn(kSub)), "10");
    // 256 * 1024 = 262144: the recorder holds the bits as decimal text, not the popup's title.
    EXPECT_EQ(simulated(kAbilities).recorderStreamValue(0, kSub, "bitRate"), "262144");
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(NVREncodingPane, AFetchReadsBothStreamsOfTheChosenChannel)
{
    auto* pane = open();
    setStream(kAbilities, 3, kMain, { { "bitRate", "4194304" } });
    ASSERT_TRUE(fetched(pane));
    pane->setChn(3);
    // The channel must be set before this call, which starts the reads for it. The eight requests
    // below show one fetch of channel 0 and one of channel 3, with nothing read twice.
    pane->chnOption();
    ASSERT_TRUE(waitIdle());
    // The main stream comes before the sub stream, and within a stream the settings (21) before
    // the abilities (22).
    EXPECT_EQ(streamReads(kAbilities),
        (std::vector<std::string> {
            "21 0.0", "22 0.0", "21 0.1", "22 0.1", "21 3.0", "22 3.0", "21 3.1", "22 3.1" }));
    EXPECT_EQ(selected(pane->bitRateBtn(kMain)), "4M");
    ASSERT_TRUE(saved(pane));
    // The records carry the channel that was last fetched, not channel 0 on which the pane opened.
    EXPECT_EQ(written(kMain).back().channel, 3);
    EXPECT_EQ(written(kSub).back().channel, 3);

    // The XML-only recorder asks nothing of its abilities.
    auto* xmlOnly = open(kXmlOnly);
    ASSERT_TRUE(fetched(xmlOnly));
    EXPECT_EQ(streamReads(kXmlOnly), (std::vector<std::string> { "21 0.0", "21 0.1" }));
    EXPECT_TRUE(xmlOnly->bOnlyGetXml());
}

TEST_F(NVREncodingPane, AStreamThatCannotBeReadIsDisabledAndNotWritten)
{
    auto* pane = open();
    // The third argument selects the reads (false) or the writes (true) of this stream; the last
    // is the result the recorder answers with.
    simulated(kAbilities).setRecorderStreamResult(0, kSub, false, -1);
    ASSERT_TRUE(fetched(pane));
    for (QComboBox* popup : { pane->resolutionBtn(kSub), pane->bitRateBtn(kSub), pane->frameRateBtn(kSub) })
        EXPECT_FALSE(popup->isEnabled());
    EXPECT_TRUE(pane->resolutionBtn(kMain)->isEnabled());
    // One readable stream is enough to go on with, so the failure shows in the disabled popups and
    // not in an alert.
    EXPECT_TRUE(alerts().isEmpty());
    savePicture(pane, QStringLiteral("nvr-encoding-sub-unreadable"));
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(written(kMain).size(), 1u);
    // Nothing was read for the sub stream, so there are no values to write back, and a record
    // would overwrite what the recorder holds.
    EXPECT_TRUE(written(kSub).empty());

    // Neither stream: the read alert, and Save sends nothing.
    simulated(kAbilities).setRecorderStreamResult(0, kMain, false, -3);
    // The sub stream still answers -1 from above, so now neither can be read. That makes a single
    // alert for the fetch, not one for each stream.
    ASSERT_TRUE(fetched(pane));
    EXPECT_FALSE(pane->resolutionBtn(kMain)->isEnabled());
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
    dialogs->shown.clear();
    ASSERT_TRUE(saved(pane));
    // The one write is the main stream's from the first save; the second save added none.
    EXPECT_EQ(countOf(NVR_CFG_STREAM_PARAM, true, kAbilities), 1);
    // The alert names the failed read as the reason, as no request was sent that could have timed
    // out.
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") });
    // A save that ends early must still release the host, or its window would stay busy.
    EXPECT_FALSE(host.busy);
}

TEST_F(NVREncodingPane, RefusedWritesShowTheStreamsLineOrAlertOnce)
{
    auto* pane = open();
    ASSERT_TRUE(fetched(pane));
    // -12 on the sub stream only: its line, no alert.
    simulated(kAbilities).setRecorderStreamResult(0, kSub, true, -12);
    ASSERT_TRUE(saved(pane));
    EXPECT_TRUE(pane->mainStreamResult()->text().isEmpty());
    EXPECT_EQ(pane->subStreamResult()->text(), text("NVR_VIDEO_PARAM_SUB_STREAM_NO_SUPPORT"));
    EXPECT_TRUE(alerts().isEmpty());
    savePicture(pane, QStringLiteral("nvr-encoding-sub-not-settable"));
    // Back to accepting, so that the failures below come from their own steering and not from -12.
    simulated(kAbilities).setRecorderStreamResult(0, kSub, true, 0);
    // Any other refusal, a reply that does not parse, a failed request: one alert a save.
    const struct {
        const char* name;
        std::function<void()> steer;
    } failures[] = {
        { "result -1",
            [&] { replyResult(NVR_CFG_STREAM_PARAM, ConfigAccess::Write, "-1", std::nullopt, kAbilities); } },
        { "no XML", [&] { replyRaw(NVR_CFG_STREAM_PARAM, ConfigAccess::Write, "saved", kAbilities); } },
        { "request failed",
            [&] { simulated(kAbilities).failConfig(NVR_CFG_STREAM_PARAM, ConfigAccess::Write, 5); } },
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        // Steering from the previous row would otherwise stay in force and hide the failure under
        // test.
        simulated(kAbilities).clearConfigSteering();
        f.steer();
        // Emptied before each save, so the comparison below counts the alerts of this save alone.
        dialogs->shown.clear();
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        // A new save empties the lines.
        EXPECT_TRUE(pane->subStreamResult()->text().isEmpty());
    }
}

} // namespace
