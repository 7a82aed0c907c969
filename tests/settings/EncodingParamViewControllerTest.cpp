// The camera encoding pane over simulated cameras of several models: the active
// configuration of each stream shown and another one chosen, LBR and its fixed bit
// rate, a save read back, the model rules (one stream, fixed configurations, no night
// vision) checked against what the camera was asked, per-code failures as the operator
// sees them, and that Save writes only what the fetch read.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/EncodingParamViewController.h"
#include "settings/camera/PopUpTags.h"

namespace settingstest {
namespace {

    // The cameras of this suite, by simulator index.
    enum EncodingCamera : size_t {
        kPlain, // model 1120, sensor 0: the demo cameras' lists
        kLbr, // model 5500, sensor 8: rate control with LBR, 1080p, no night vision
        kOneStream, // model 6201: the main stream only
        kFixed, // ability model 6500: configurations 0..2 fixed, no GOP
        kFixedEncoder, // ability and stream-info model 6000
        kNoNightVision, // model 7100
    };

    // The devices stand in the order of EncodingCamera, whose values index them, so a camera added
    // or moved here needs the same change in the enum. "Fixed" gives a stream-info model of its
    // own, 1120, so its ability model 6500 and the model behind its lists differ.
    const char* kEncodingSet = R"({ "devices": [
        { "kind": "camera", "name": "Plain", "model": 1120, "address": "127.0.0.1", "mac": "0012CC000101" },
        { "kind": "camera", "name": "Lbr", "model": 5500, "address": "127.0.0.1", "mac": "0012CC000102",
          "capabilities": { "sensor": 8 } },
        { "kind": "camera", "name": "One", "model": 6201, "address": "127.0.0.1", "mac": "0012CC000103" },
        { "kind": "camera", "name": "Fixed", "model": 6500, "streamInfoModel": 1120, "address": "127.0.0.1",
          "mac": "0012CC000104" },
        { "kind": "camera", "name": "Encoder", "model": 6000, "address": "127.0.0.1", "mac": "0012CC000105" },
        { "kind": "camera", "name": "Dark", "model": 7100, "address": "127.0.0.1", "mac": "0012CC000106" }
    ] })";

    using Pane = EncodingParamViewController;

    // Helpers shared by the tests: a test sets records or reply edits on a simulated camera, opens
    // a pane on it, plays the operator through the pop-ups, and compares the pane and the camera's
    // logs with fixed lists.
    class EncodingParamViewControllerTest : public CameraPaneFixture {
    protected:
        std::string deviceSet() const override { return kEncodingSet; }

        // The pane on `camera`, whose request log then starts empty (the login read its
        // product record).
        Pane* openEncodingPane(size_t camera = kPlain)
        {
            Pane* pane = openPane<Pane>(QStringLiteral("EncodingParamViewController"), camera);
            // Emptying the log after the pane is open lets the tests compare it with a complete
            // list of reads, so one unexpected request fails them.
            simulated(camera).clearConfigRequests();
            return pane;
        }
        // The operator picks the item with `tag` in `popup` (its action runs).
        static void choose(QComboBox* popup, int tag, const std::function<void()>& action)
        {
            // A fatal assertion in a helper returns only from the helper. With the item missing,
            // the action does not run but the calling test goes on with the old selection.
            ASSERT_TRUE(PopUpTags::selectItemWithTag(popup, tag))
                << popup->objectName().toStdString() << " " << tag;
            // The action runs after the selection, so a handler that looks at the pop-up finds the
            // new item. Pop-ups whose change needs no handler here are given an empty lambda.
            action();
        }
        // The tag of the item the pop-up shows; PopUpTags::kNoTag when it shows none.
        static int shownTag(const QComboBox* popup)
        {
            return PopUpTags::selectedTag(popup, PopUpTags::kNoTag);
        }
        // The item tags in list order, so a comparison checks the order of the items as well as
        // which ones are offered.
        static std::vector<int> tags(QComboBox* popup)
        {
            std::vector<int> values;
            for (int i = 0; i < popup->count(); ++i)
                values.push_back(popup->itemData(i).toInt());
            return values;
        }
        // The configuration stream `s` shows: resolution, bit rate, frame rate, GOP, rate control.
        static std::vector<int> shown(Pane* pane, int s)
        {
            // A pop-up showing no item adds PopUpTags::kNoTag. A hidden pop-up is read all the
            // same: on the plain camera the sub stream's rate control is hidden and still gives 1.
            return { shownTag(pane->resolutionBtn(s)), shownTag(pane->bitRateBtn(s)),
                shownTag(pane->frameRateBtn(s)), shownTag(pane->gopBtn(s)), shownTag(pane->isVBRBtn(s)) };
        }
        void setActive(int code, int index, size_t camera = kPlain)
        {
            // The record is an int32_t, the same type in which slotAs reads the active index back
            // from a write.
            setRecord(code, int32_t(index), camera);
        }
        // Lines of the camera's request log from `from` on.
        QStringList requestsSince(qsizetype from, size_t camera) { return requests(camera).mid(from); }
        // The records written with `code`, every slot.
        std::vector<kov::devsim::ReceivedWrite> writesOf(int code, size_t camera = kPlain)
        {
            // Matches keep the order in which the camera received them, so the first element is
            // the oldest write and back() the latest, which matters where a test saves more than
            // once.
            std::vector<kov::devsim::ReceivedWrite> found;
            for (const auto& w : simulated(camera).writes())
                if (w.code == code)
                    found.push_back(w);
            return found;
        }
        // Reads one slot of a received write as a T. In a main stream write, slot 0 is the
        // VideoStreamParam and slot 1 the LBR ratio.
        template <typename T> static T slotAs(const kov::devsim::ReceivedWrite& write, size_t slot)
        {
            T value {};
            // The value starts as zeros and at most sizeof(T) bytes are copied: a missing slot
            // gives all zeros, a short one leaves the rest zero, and a longer one is cut.
            if (slot < write.slotBytes.size())
                std::memcpy(&value, write.slotBytes[slot].data(),
                    std::min(sizeof value, write.slotBytes[slot].size()));
            return value;
        }
        static void expectParam(const VideoStreamParam& p, const VideoStreamParam& e)
        {
            // Comparing all six fields as one vector prints the whole configuration on a mismatch.
            // An expected value of {} stands for six zeros.
            EXPECT_EQ(
                std::vector<int>({ p.streamType, p.resolution, p.bitRate, p.frameRate, p.GOP, p.isVBR }),
                std::vector<int>({ e.streamType, e.resolution, e.bitRate, e.frameRate, e.GOP, e.isVBR }));
        }
        void editReply(
            int code, ConfigAccess access, kov::devsim::ConfigReplyEdit edit, size_t camera = kPlain)
        {
            // An edit changes the replies and not the stored record, so a test that wants to see
            // the record itself calls clearConfigSteering first.
            simulated(camera).editConfigReply(code, access, edit);
        }
    };

    TEST_F(EncodingParamViewControllerTest, AFetchShowsTheActiveConfigurationsAndChoosingAnotherShowsIt)
    {
        // The active indexes are set before the pane opens so that its first fetch already reads
        // them; 2 and 1 differ from each other, which would expose a mix-up of the two streams.
        setActive(NET_CFG_MAIN_STREAM_TYPE, 2);
        setActive(NET_CFG_SUB_STREAM_TYPE, 1);
        Pane* pane = openEncodingPane();
        EXPECT_EQ(pane->description(), text("EncodingParam_VideoEncode"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        // Hidden until a fetch has read night vision; the same label is expected to be visible
        // further down.
        EXPECT_TRUE(pane->nightVisionLab()->isHidden());
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        // The full sequence of a fetch: night vision (0), stream information (40), the main
        // stream's configurations and active index (36, 38), then the same pair for the sub stream
        // (37, 39).
        EXPECT_EQ(requests(kPlain),
            QStringList({ "read 0", "read 40", "read 36", "read 38", "read 37", "read 39" }));

        // Sensor 0, model 1120: no 1080p or above, no "6M"; the sub stream has no 720p.
        EXPECT_EQ(tags(pane->resolutionBtn(0)), std::vector<int>({ 0, 3, 1, 4, 2 }));
        EXPECT_EQ(pane->resolutionBtn(0)->itemText(0), "1280*720");
        EXPECT_EQ(tags(pane->resolutionBtn(1)), std::vector<int>({ 3, 1, 4, 2 }));
        EXPECT_EQ(pane->bitRateBtn(0)->itemText(0), "4M");
        EXPECT_EQ(pane->bitRateBtn(1)->itemText(0), "512K");
        EXPECT_EQ(pane->isVBRBtn(0)->count(), 2);
        EXPECT_TRUE(pane->isVBRBtn(1)->isHidden());
        // 91 items beginning at 10 fit a list that runs from 10 to 100 in steps of one.
        EXPECT_EQ(pane->gopBtn(0)->count(), 91);
        EXPECT_EQ(pane->gopBtn(0)->itemText(0), "10");

        // The camera's defaults: main configuration 2 and sub configuration 1.
        EXPECT_EQ(shownTag(pane->videoStreamTypeBtn(0)), 2);
        EXPECT_EQ(shownTag(pane->videoStreamTypeBtn(1)), 1);
        // Bit rate tags are in bits per second with binary units: 1048576 is 1M, and the sub
        // stream's 262144 is 256K.
        EXPECT_EQ(shown(pane, 0), std::vector<int>({ 3, 1048576, 15, 50, 1 }));
        EXPECT_EQ(shown(pane, 1), std::vector<int>({ 3, 262144, 15, 50, 1 }));
        // The length of the frame rate list depends on the stream: up to 25 for the main stream
        // and 15 for the sub stream, at the resolutions shown.
        EXPECT_EQ(pane->frameRateBtn(0)->count(), 25);
        EXPECT_EQ(pane->frameRateBtn(1)->count(), 15);
        EXPECT_FALSE(pane->nightVisionLab()->isHidden());
        EXPECT_FALSE(pane->nightVisonButton()->isChecked());
        savePicture(pane, QStringLiteral("EncodingParamViewController"));

        // One fetch reads all configurations of a stream, so another one is shown from what the
        // pane already holds, with no second fetch.
        choose(pane->videoStreamTypeBtn(0), 3, [&] { pane->selectVideoStreamType(0); });
        EXPECT_EQ(shown(pane, 0), std::vector<int>({ 1, 524288, 10, 50, 1 }));
        choose(pane->videoStreamTypeBtn(1), 0, [&] { pane->selectVideoStreamType(1); });
        EXPECT_EQ(shown(pane, 1), std::vector<int>({ 3, 524288, 15, 50, 1 }));
        // The active configuration is what the camera holds until Save.
        EXPECT_EQ(pane->ipcStreamType(0), 2);
        EXPECT_FALSE(host.busy);
    }

    TEST_F(EncodingParamViewControllerTest, ASaveIsWhatTheNextFetchShows)
    {
        // Configuration 1 carries an LBR ratio the pane keeps and writes back.
        kov::devsim::ConfigReplyEdit ratio;
        // The digit that ends a reply key is the configuration index, so lbrRatio1 belongs to
        // configuration 1 and becomes visible once that one is chosen.
        ratio.values = { { "lbrRatio1", "7" } };
        editReply(NET_CFG_MAIN_STREAM_PARAM, ConfigAccess::Read, ratio);
        Pane* pane = openEncodingPane();
        ASSERT_TRUE(fetched(pane));
        // The configuration is chosen before the single values, because choosing it fills the
        // pop-ups with its stored values and would replace edits made earlier.
        choose(pane->videoStreamTypeBtn(0), 1, [&] { pane->selectVideoStreamType(0); });
        EXPECT_EQ(pane->lbr1(), 7);
        // Resolution comes before frame rate, since a new resolution rebuilds the frame rate list;
        // a rate picked earlier could be lost.
        choose(pane->resolutionBtn(0), 1, [&] { pane->resolutionChanged(0); });
        choose(pane->bitRateBtn(0), 524288, [] {});
        choose(pane->frameRateBtn(0), 12, [] {});
        choose(pane->gopBtn(0), 30, [] {});
        choose(pane->isVBRBtn(0), 0, [&] { pane->vbrChanged(0); });
        pane->nightVisonButton()->click();
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        // Each stream is written as its configuration followed by its active index, main before
        // sub. Night vision is read first but written last.
        EXPECT_EQ(writtenCodes(), std::vector<int>({ 36, 38, 37, 39, 0 }));
        const auto main = writesOf(NET_CFG_MAIN_STREAM_PARAM);
        ASSERT_EQ(main.size(), 1u);
        // In order: configuration index 1, resolution 1, 512K, 12 frames, GOP 30, rate control 0.
        // These are the choices made above.
        expectParam(slotAs<VideoStreamParam>(main[0], 0), { 1, 1, 524288, 12, 30, 0 });
        EXPECT_EQ(slotAs<int32_t>(main[0], 1), 7);
        EXPECT_EQ(slotAs<int32_t>(writesOf(NET_CFG_MAIN_STREAM_TYPE)[0], 0), 1);
        // The operator left the sub stream alone, yet it is written too, with the values of its
        // active configuration 0.
        expectParam(
            slotAs<VideoStreamParam>(writesOf(NET_CFG_SUB_STREAM_PARAM)[0], 0), { 0, 3, 524288, 15, 50, 1 });
        EXPECT_EQ(slotAs<int32_t>(writesOf(NET_CFG_NIGHT_VISION)[0], 0), 1);

        // Without this the reply would still carry the edited ratio, and the 7 expected below
        // would prove nothing about the save.
        simulated(kPlain).clearConfigSteering();
        // A second pane on the same device starts without the first one's state, so what it shows
        // must have come from the camera.
        Pane* again = openPaneOn<Pane>(QStringLiteral("EncodingParamViewController"), pane->device());
        ASSERT_TRUE(fetched(again));
        EXPECT_EQ(shownTag(again->videoStreamTypeBtn(0)), 1);
        EXPECT_EQ(shown(again, 0), std::vector<int>({ 1, 524288, 12, 30, 0 }));
        EXPECT_EQ(again->lbr1(), 7);
        EXPECT_TRUE(again->nightVisonButton()->isChecked());
    }

    // A value the camera holds that the model's list has no item for: its pop-up shows
    // nothing (not the list's first item), and a Save the operator changed nothing on
    // writes it back as read. Only the operator's own resolution, which rebuilds the frame
    // rates, replaces such a frame rate (with the highest one offered).
    TEST_F(EncodingParamViewControllerTest, AValueTheListLacksIsWrittenBackAsRead)
    {
        // Model 1120, sensor 0: resolutions {0, 3, 1, 4, 2}, main bit rates 4M and below,
        // frame rates 1..25 (sub 1..15), rate control 0 and 1. (Its GOP list holds every GOP
        // the camera takes.)
        const struct {
            const char* what;
            int stream;
            const char* key; // of the active configuration's reply values
            int value;
            // The pop-up is reached through a member function pointer and the matching field
            // through a data member pointer, so one loop body serves all the cases for either
            // stream.
            QComboBox* (Pane::*popup)(int) const;
            int VideoStreamParam::*field;
        } cases[] = {
            { "resolution", 0, "resolution2", 9, &Pane::resolutionBtn, &VideoStreamParam::resolution },
            // 8M snaps to 6M, which sensor 0 does not offer.
            { "bit rate", 0, "bitRate2", 8388608, &Pane::bitRateBtn, &VideoStreamParam::bitRate },
            { "frame rate", 0, "frameRate2", 60, &Pane::frameRateBtn, &VideoStreamParam::frameRate },
            { "rate control", 0, "isVBR2", Pane::kLowBitRate, &Pane::isVBRBtn, &VideoStreamParam::isVBR },
            { "sub frame rate", 1, "frameRate1", 40, &Pane::frameRateBtn, &VideoStreamParam::frameRate },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            dialogs->shown.clear();
            // The rounds share one camera, so the previous round's edit has to go before the next
            // is set. Values saved by earlier rounds stay in the camera's records.
            simulated(kPlain).clearConfigSteering();
            setActive(NET_CFG_MAIN_STREAM_TYPE, 2);
            setActive(NET_CFG_SUB_STREAM_TYPE, 1);
            kov::devsim::ConfigReplyEdit edit;
            edit.values = { { c.key, std::to_string(c.value) } };
            editReply(c.stream == 0 ? NET_CFG_MAIN_STREAM_PARAM : NET_CFG_SUB_STREAM_PARAM,
                ConfigAccess::Read, edit);
            Pane* pane = openEncodingPane();
            ASSERT_TRUE(fetched(pane));
            EXPECT_TRUE(dialogs->shown.empty());
            EXPECT_EQ(shownTag((pane->*c.popup)(c.stream)), PopUpTags::kNoTag);
            // The active configuration as the camera reported it.
            const VideoStreamListParam& list
                = c.stream == 0 ? pane->videoStreamListParam() : pane->videoSubStreamListParam();
            // These indexes repeat the active ones set above and the digit at the end of each
            // case's key; all three have to change together.
            const int idx = c.stream == 0 ? 2 : 1;
            // The expected configuration is taken from what the pane read and not from constants,
            // because earlier rounds have already written their odd values into the same
            // configuration.
            const VideoStreamParam read { idx, list.resolution[idx], list.bitRate[idx], list.frameRate[idx],
                list.GOP[idx], list.isVBR[idx] };
            // Proves that the edited value reached the pane. If it had not, an ordinary value
            // written back as read would pass the comparison below.
            EXPECT_EQ(read.*c.field, c.value);
            ASSERT_TRUE(saved(pane));
            EXPECT_TRUE(dialogs->shown.empty());
            const auto written
                = writesOf(c.stream == 0 ? NET_CFG_MAIN_STREAM_PARAM : NET_CFG_SUB_STREAM_PARAM);
            // The write log grows over the rounds, so the last entry is the one wanted, and back()
            // on an empty vector would be undefined behaviour.
            ASSERT_FALSE(written.empty());
            expectParam(slotAs<VideoStreamParam>(written.back(), 0), read);
        }

        simulated(kPlain).clearConfigSteering();
        setActive(NET_CFG_MAIN_STREAM_TYPE, 2);
        kov::devsim::ConfigReplyEdit fast;
        // 60 is above the highest rate offered, 25. The resolution chosen below rebuilds the list,
        // so the pop-up goes from showing nothing to 25, and that is what the save then sends.
        fast.values = { { "frameRate2", "60" } };
        editReply(NET_CFG_MAIN_STREAM_PARAM, ConfigAccess::Read, fast);
        Pane* pane = openEncodingPane();
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(shownTag(pane->frameRateBtn(0)), PopUpTags::kNoTag);
        choose(pane->resolutionBtn(0), 1, [&] { pane->resolutionChanged(0); });
        EXPECT_EQ(shownTag(pane->frameRateBtn(0)), 25);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(slotAs<VideoStreamParam>(writesOf(NET_CFG_MAIN_STREAM_PARAM).back(), 0).frameRate, 25);
    }

    TEST_F(EncodingParamViewControllerTest, LbrShowsTheFixedRateOfTheResolutionAndKeepsItAfterVbr)
    {
        Pane* pane = openEncodingPane(kLbr);
        // The fixed LBR rate is put into the pop-up only while the pane is visible, so the pane
        // has to be shown before it fetches.
        pane->show();
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->vbrTF(0)->text(), text("Rate Control Mode") + ":");
        EXPECT_EQ(tags(pane->isVBRBtn(0)), std::vector<int>({ 0, 1, 2 }));
        EXPECT_FALSE(pane->isVBRBtn(1)->isHidden());
        // No night vision on models 5001..5999: never asked.
        EXPECT_FALSE(requests(kLbr).contains("read 0"));
        EXPECT_TRUE(pane->nightVisionLab()->isHidden());

        choose(pane->resolutionBtn(0), 7, [&] { pane->resolutionChanged(0); });
        EXPECT_EQ(pane->frameRateBtn(0)->count(), 25);
        // Makes sure 4M is not selected yet; otherwise the check after switching to LBR would pass
        // without the switch doing anything.
        EXPECT_NE(shownTag(pane->bitRateBtn(0)), 4194304);
        choose(pane->isVBRBtn(0), Pane::kLowBitRate, [&] { pane->vbrChanged(0); });
        EXPECT_TRUE(pane->isLBR1());
        EXPECT_EQ(shownTag(pane->bitRateBtn(0)), 4194304);
        EXPECT_EQ(pane->bitRateBtn(0)->currentText(), "4M");
        // Leaving LBR clears the flag but does not bring back the rate shown before it: the pop-up
        // stays at 4M.
        choose(pane->isVBRBtn(0), Pane::kVariableBitRate, [&] { pane->vbrChanged(0); });
        EXPECT_FALSE(pane->isLBR1());
        EXPECT_EQ(pane->bitRateBtn(0)->currentText(), "4M");
        savePicture(pane, QStringLiteral("EncodingParamViewController_lbr"));

        // A stored LBR configuration shows its fixed rate whatever rate it holds.
        kov::devsim::ConfigReplyEdit lbr;
        // Configuration 0 is stored as LBR at resolution 7 with 1M. The visible pane is expected
        // to show 4M, the fixed rate of that resolution, in place of the stored 1048576.
        lbr.values = { { "resolution0", "7" }, { "bitRate0", "1048576" }, { "isVBR0", "2" } };
        editReply(NET_CFG_MAIN_STREAM_PARAM, ConfigAccess::Read, lbr, kLbr);
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(pane->isLBR1());
        EXPECT_EQ(pane->bitRateBtn(0)->currentText(), "4M");
        // Not shown: the flag changes, the rate stays as read.
        pane->hide();
        // The same reply is fetched again, now with the pane hidden, and the stored 1M appears, so
        // the substitution depends on visibility and not on the data.
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->bitRateBtn(0)->currentText(), "1M");
    }

    TEST_F(EncodingParamViewControllerTest, ModelRulesAgainstWhatTheCameraWasAsked)
    {
        const QStringList bothStreamsRead
            = { "read 0", "read 40", "read 36", "read 38", "read 37", "read 39" };
        const struct {
            const char* what;
            size_t camera;
            // Each case runs in this order: before, open and fetch, compare the reads, check,
            // save, compare the writes. Records must be set in before, as the fetch follows it
            // directly.
            std::function<void()> before;
            QStringList reads;
            std::vector<int> writes;
            std::function<void(Pane*)> check;
        } cases[] = {
            { "one stream (6201)", kOneStream, [] {}, { "read 0", "read 40", "read 36", "read 38" },
                { 36, 38, 0 },
                [](Pane* pane) {
                    // With one stream, codes 37 and 39 are neither read nor written, so the sub
                    // stream's list keeps its zeros.
                    const VideoStreamListParam& sub = pane->videoSubStreamListParam();
                    EXPECT_TRUE(std::all_of(
                        std::begin(sub.bitRate), std::end(sub.bitRate), [](int v) { return v == 0; }));
                    EXPECT_TRUE(std::all_of(
                        std::begin(sub.resolution), std::end(sub.resolution), [](int v) { return v == 0; }));
                } },
            { "fixed configurations (6500, {1, 3})", kFixed,
                [this] {
                    // Index 1 lies within the fixed configurations 0..2 and index 3 outside them,
                    // so one fetch shows a locked main stream beside an editable sub stream.
                    setActive(NET_CFG_MAIN_STREAM_TYPE, 1, kFixed);
                    setActive(NET_CFG_SUB_STREAM_TYPE, 3, kFixed);
                },
                bothStreamsRead, { 36, 38, 37, 39, 0 },
                [](Pane* pane) {
                    for (int s = 0; s < 2; ++s) {
                        EXPECT_TRUE(pane->gopBtn(s)->isHidden());
                        EXPECT_TRUE(pane->gopTitle(s)->isHidden());
                    }
                    for (QWidget* w : { (QWidget*)pane->resolutionBtn(0), (QWidget*)pane->bitRateBtn(0),
                             (QWidget*)pane->frameRateBtn(0), (QWidget*)pane->isVBRBtn(0) })
                        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
                    for (QWidget* w : { (QWidget*)pane->resolutionBtn(1), (QWidget*)pane->bitRateBtn(1),
                             (QWidget*)pane->frameRateBtn(1) })
                        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
                } },
            { "fixed encoder (6000/6000)", kFixedEncoder, [] {}, bothStreamsRead, { 36, 38, 37, 39, 0 },
                [this](Pane* pane) {
                    // The fetch leaves the enabling alone (ability model 6000).
                    EXPECT_TRUE(pane->resolutionBtn(0)->isEnabled());
                    // On this model the enabling follows the operator's choice of configuration: 0
                    // locks the main stream's pop-ups and 3 frees them again, without touching the
                    // sub stream.
                    choose(pane->videoStreamTypeBtn(0), 0, [&] { pane->selectVideoStreamType(0); });
                    EXPECT_FALSE(pane->resolutionBtn(0)->isEnabled());
                    EXPECT_FALSE(pane->isVBRBtn(0)->isEnabled());
                    EXPECT_TRUE(pane->resolutionBtn(1)->isEnabled());
                    choose(pane->videoStreamTypeBtn(0), 3, [&] { pane->selectVideoStreamType(0); });
                    EXPECT_TRUE(pane->resolutionBtn(0)->isEnabled());
                    EXPECT_TRUE(pane->bitRateBtn(0)->isEnabled());
                    EXPECT_TRUE(pane->isVBRBtn(0)->isEnabled());
                    choose(pane->videoStreamTypeBtn(1), 1, [&] { pane->selectVideoStreamType(1); });
                    EXPECT_FALSE(pane->frameRateBtn(1)->isEnabled());
                    // Fetching again changes neither state: the sub stream stays locked from
                    // choosing configuration 1, and the main stream stays free from choosing 3.
                    ASSERT_TRUE(fetched(pane));
                    EXPECT_FALSE(pane->frameRateBtn(1)->isEnabled());
                    EXPECT_TRUE(pane->resolutionBtn(0)->isEnabled());
                } },
            { "no night vision (7100)", kNoNightVision, [] {},
                { "read 40", "read 36", "read 38", "read 37", "read 39" }, { 36, 38, 37, 39 },
                [](Pane* pane) { EXPECT_TRUE(pane->nightVisonButton()->isHidden()); } },
            { "night vision level 2", kPlain, [this] { setRecord(NET_CFG_NIGHT_VISION, int32_t(2)); },
                bothStreamsRead, { 36, 38, 37, 39, 0 },
                [](Pane* pane) {
                    EXPECT_FALSE(pane->nightVisonButton()->isHidden());
                    // The box has two states, so a stored level of 2 shows as checked; the save
                    // then sends 1, as checked after the loop.
                    EXPECT_TRUE(pane->nightVisonButton()->isChecked());
                    EXPECT_TRUE(pane->nightVisonEnable());
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            c.before();
            Pane* pane = openEncodingPane(c.camera);
            ASSERT_TRUE(fetched(pane));
            EXPECT_TRUE(dialogs->shown.empty());
            // Compared before check runs, because a check may fetch again and add reads of its
            // own; the log is emptied once more before the save.
            EXPECT_EQ(requests(c.camera), c.reads);
            c.check(pane);
            simulated(c.camera).clearConfigRequests();
            ASSERT_TRUE(saved(pane));
            EXPECT_TRUE(dialogs->shown.empty()) << alerts().join("; ").toStdString();
            EXPECT_EQ(writtenCodes(c.camera), c.writes);
            savePicture(pane, QStringLiteral("EncodingParamViewController_%1").arg(c.camera));
        }
        // Night vision level 2 is written back as 1.
        EXPECT_EQ(slotAs<int32_t>(writesOf(NET_CFG_NIGHT_VISION, kPlain).back(), 0), 1);
    }

    TEST_F(EncodingParamViewControllerTest, PerCodeFailuresAsTheOperatorSeesThem)
    {
        // The first two alerts give a time-out as the reason. The third is the pane declining to
        // save because its read failed, and goes with an empty list of writes.
        const QString getFailed = alertText("KOV_Failed_Get_Settings", "KOV_TimeOut");
        const QString setFailed = alertText("KOV_Failed_Set_Settings", "KOV_TimeOut");
        const QString refused = alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings");
        const struct {
            const char* what;
            int code;
            ConfigAccess access;
            bool refuseInReply; // a write answered with a "result" other than 0
            QStringList fetchAlerts, saveAlerts;
            // The codes the camera recorded. A failure in the main stream ends the writing of both
            // streams, yet night vision is still sent: when 38 fails, 36 and 0 remain.
            std::vector<int> writes;
        } cases[] = {
            { "40 read", NET_CFG_STREAM_INFO, ConfigAccess::Read, false, { getFailed }, { refused }, {} },
            { "38 read", NET_CFG_MAIN_STREAM_TYPE, ConfigAccess::Read, false, { getFailed }, { refused },
                {} },
            // No alert; the main stream is shown as zeros and not written with code 36.
            { "36 read", NET_CFG_MAIN_STREAM_PARAM, ConfigAccess::Read, false, {}, {}, { 38, 37, 39, 0 } },
            { "36 write", NET_CFG_MAIN_STREAM_PARAM, ConfigAccess::Write, false, {}, { setFailed }, { 0 } },
            { "36 write refused in its reply", NET_CFG_MAIN_STREAM_PARAM, ConfigAccess::Write, true, {},
                { setFailed }, { 36, 0 } },
            { "38 write", NET_CFG_MAIN_STREAM_TYPE, ConfigAccess::Write, false, {}, { setFailed },
                { 36, 0 } },
            { "0 write", NET_CFG_NIGHT_VISION, ConfigAccess::Write, false, {}, { setFailed },
                { 36, 38, 37, 39 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            dialogs->shown.clear();
            simulated(kPlain).clearConfigSteering();
            // The two kinds of failure leave different traces: a write refused inside its reply is
            // still recorded by the camera, so 36 is listed, while one failed by failConfig is
            // not.
            if (c.refuseInReply) {
                kov::devsim::ConfigReplyEdit edit;
                edit.result = "-1";
                editReply(c.code, c.access, edit);
            } else {
                simulated(kPlain).failConfig(c.code, c.access, NET_RET_FAILED);
            }
            // The camera's write log carries over from round to round, so only entries after this
            // count belong to the present save.
            const size_t writesBefore = simulated(kPlain).writes().size();
            Pane* pane = openEncodingPane();
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(alerts(), c.fetchAlerts);
            // A failed read of code 36 raises no alert and does not stop the fetch: the main
            // stream's list is zeros while the sub stream is read and shown as usual.
            if (c.code == NET_CFG_MAIN_STREAM_PARAM && c.access == ConfigAccess::Read) {
                const VideoStreamListParam& main = pane->videoStreamListParam();
                EXPECT_TRUE(std::all_of(
                    std::begin(main.bitRate), std::end(main.bitRate), [](int v) { return v == 0; }));
                EXPECT_EQ(shown(pane, 1), std::vector<int>({ 3, 524288, 15, 50, 1 }));
            }
            ASSERT_TRUE(saved(pane));
            // Alerts add up over the fetch and the save, so those already checked for the fetch
            // are skipped.
            EXPECT_EQ(alerts().mid(c.fetchAlerts.size()), c.saveAlerts);
            std::vector<int> written;
            const auto all = simulated(kPlain).writes();
            for (size_t i = writesBefore; i < all.size(); ++i)
                written.push_back(all[i].code);
            EXPECT_EQ(written, c.writes);
            EXPECT_FALSE(host.busy);
        }
    }

    TEST_F(EncodingParamViewControllerTest, SaveWritesOnlyWhatAFetchRead)
    {
        // All the steps below use this one pane, so each begins with the state the step before it
        // left behind.
        Pane* pane = openEncodingPane();
        // Before any fetch: nothing is sent.
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") });
        EXPECT_TRUE(writtenCodes().empty());

        // An active index outside 0..3 is a failed read.
        dialogs->shown.clear();
        // The read itself succeeds here; it is the value 7, beyond the four configurations, that
        // makes the fetch fail and keeps the save from sending anything.
        setActive(NET_CFG_SUB_STREAM_TYPE, 7);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(writtenCodes().empty());

        // A stream whose configuration pop-up shows no index is not written.
        dialogs->shown.clear();
        setActive(NET_CFG_SUB_STREAM_TYPE, 0);
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        // With no index shown, the pane's arguments for the stream are all zeros. The save then
        // raises an alert and leaves out the sub stream as well, but still sends night vision.
        pane->videoStreamTypeBtn(0)->setCurrentIndex(-1);
        expectParam(pane->encoderArgsFromUI(0), {});
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        EXPECT_EQ(writtenCodes(), std::vector<int> { 0 });

        // Night vision is written only while its last read succeeded (the box stays shown).
        dialogs->shown.clear();
        // A failed night vision read is silent and leaves the box as the earlier fetch showed it,
        // so the visible box alone does not mean that code 0 will be written.
        simulated(kPlain).failConfig(NET_CFG_NIGHT_VISION, ConfigAccess::Read, NET_RET_FAILED);
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_FALSE(pane->nightVisonButton()->isHidden());
        // The previous step wrote code 0, so the writes are counted from here to show that this
        // save leaves it out.
        const size_t before = simulated(kPlain).writes().size();
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        std::vector<int> written;
        for (size_t i = before; i < simulated(kPlain).writes().size(); ++i)
            written.push_back(simulated(kPlain).writes()[i].code);
        EXPECT_EQ(written, std::vector<int>({ 36, 38, 37, 39 }));
    }

    TEST_F(EncodingParamViewControllerTest, RepliesAreReadWithinTheirBuffer)
    {
        // A reply that fills its whole buffer, with no terminator inside it.
        std::string xml = "<xml><result>0</result><resolution0>1</resolution0><bitRate0>524288</bitRate0>"
                          "<frameRate0>9</frameRate0><GOP0>40</GOP0><isVBR0>0</isVBR0></xml>";
        // Spaces after the closing tag are valid XML, so the padding keeps the document readable
        // while the text ends exactly at the buffer size. The parser has to rely on the length it
        // is given.
        xml.resize(Pane::kReplySize, ' ');
        const auto parsed = Pane::getStreamListParamExt(xml.data(), xml.size(), 0);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->param.bitRate[0], 524288);
        // In this list streamType holds the stream passed as the last argument, even for
        // configuration 3, which the reply does not mention. In a written VideoStreamParam the
        // same field holds the configuration index.
        EXPECT_EQ(parsed->param.streamType[3], 0);
        const auto sub = Pane::getStreamListParamExt(xml.data(), xml.size(), 1);
        ASSERT_TRUE(sub);
        EXPECT_EQ(sub->param.streamType[0], 1);
        // Unreadable, refused, or cut short by the buffer's end: nothing.
        EXPECT_FALSE(Pane::getStreamListParamExt("<xml><result>-3</result></xml>", 31, 0));
        EXPECT_FALSE(Pane::getStreamListParamExt("not xml", 7, 0));
        // The first 40 bytes end inside the closing tag of resolution0. The result 0 before it is
        // complete, but a partial document still gives nothing.
        EXPECT_FALSE(Pane::getStreamListParamExt(xml.data(), 40, 0));

        // Over the camera: the reply filling the buffer is shown.
        kov::devsim::ConfigReplyEdit whole;
        // A raw reply takes the place of the whole text, so the full-length buffer also passes
        // through the pane's own fetch.
        whole.raw = xml;
        editReply(NET_CFG_MAIN_STREAM_PARAM, ConfigAccess::Read, whole);
        Pane* pane = openEncodingPane();
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_EQ(shown(pane, 0), std::vector<int>({ 1, 524288, 9, 40, 0 }));
    }

    TEST_F(EncodingParamViewControllerTest, APaneClosedWhileItsFetchRunsIsLeftAlone)
    {
        // Night vision is read first and stream information second, so the delay holds the fetch
        // partway through, long enough for the pane to be closed.
        simulated(kPlain).delayConfig(
            NET_CFG_STREAM_INFO, ConfigAccess::Read, std::chrono::milliseconds(200));
        Pane* pane = openEncodingPane();
        pane->fetch();
        // The pane goes while its fetch is still waiting for the delayed reply; the pointer is not
        // used to reach it after this.
        panes.clear();
        // Waiting until idle lets the late reply arrive. The host must come to rest without the
        // pane, and the reply must raise no alert.
        EXPECT_TRUE(waitIdle());
        EXPECT_TRUE(dialogs->shown.empty());
        (void)pane;
    }

} // namespace
} // namespace settingstest
