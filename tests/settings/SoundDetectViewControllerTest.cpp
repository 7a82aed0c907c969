// The sound detection pane over simulated cameras: bit 1 of the PC-alarm word beside the
// motion pane's bit 0, the models without the word, the hidden area button, and a code-108
// reply the pane cannot use (no alert, Save writes the sound record alone).

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/SoundDetectViewController.h"

namespace settingstest {
namespace {

    // The position in this list is the index the tests pass on: M6200 is 1 and M6203 is 2, the
    // pair that the test of the models without the word loops over. A camera put in front of them
    // would shift that test to other models.
    const char* kSoundSet = R"({ "devices": [
        { "kind": "camera", "name": "Hall", "model": 1120, "address": "127.0.0.1", "mac": "0012CC000501" },
        { "kind": "camera", "name": "M6200", "model": 6200, "address": "127.0.0.1", "mac": "0012CC000502" },
        { "kind": "camera", "name": "M6203", "model": 6203, "address": "127.0.0.1", "mac": "0012CC000503" }
    ] })";

    using Pane = SoundDetectViewController;
    using Log = std::vector<std::string>;

    class SoundDetectViewControllerTest : public CameraPaneFixture {
    protected:
        std::string deviceSet() const override { return kSoundSet; }

        Pane* openSoundPane(size_t camera = kCamera)
        {
            // Opening comes first and the clearing second, so that a log taken later starts with
            // the test's own fetch or save.
            Pane* pane = openPane<Pane>(QStringLiteral("SoundDetectViewController"), camera);
            simulated(camera).clearConfigRequests();
            return pane;
        }
        // Keeps just the sound record's and the PC-alarm word's codes, in the order received, as
        // "r107" or "w108". Other traffic of the pane cannot upset the exact comparisons, while a
        // request with either code of the word would show up in them.
        Log requests(size_t camera)
        {
            Log log;
            for (const auto& r : simulated(camera).configRequests()) {
                if (r.code == NET_CFG_AUDIO_ALARM || r.code == NET_CFG_PC_ALARM_FLAGS_XML
                    || r.code == NET_CFG_PC_ALARM_FLAGS)
                    log.push_back((r.write ? "w" : "r") + std::to_string(r.code));
            }
            return log;
        }
        // The stored word is set and checked under NET_CFG_PC_ALARM_FLAGS, although the pane's own
        // requests for it appear as 108, the XML code.
        std::int32_t word(size_t camera) { return record<std::int32_t>(NET_CFG_PC_ALARM_FLAGS, camera); }
    };

    TEST_F(SoundDetectViewControllerTest, PcSoundIsBitOneAndTheOtherBitsStay)
    {
        Pane* pane = openSoundPane();
        EXPECT_EQ(pane->description(), text("Sound Detection"));
        EXPECT_EQ(pane->enableBtn()->text(), text("Enable Sound Detection"));
        EXPECT_TRUE(pane->editDetectionAreaBtn()->isHidden());
        // The motion bit is set in both rows and has to survive: ticking turns 1 into 1 | 2 = 3,
        // and clearing turns 3 into 3 & ~2 = 1.
        const struct {
            std::int32_t read;
            bool tick;
            std::int32_t written;
        } cases[] = { { 1, true, 3 }, { 3, false, 1 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.read);
            setRecord(NET_CFG_PC_ALARM_FLAGS, c.read);
            simulated(kCamera).clearConfigRequests();
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(requests(kCamera), (Log { "r107", "r108" }));
            EXPECT_EQ(pane->audioAlarmBtn()->isChecked(), (c.read & 2) != 0);
            pane->audioAlarmBtn()->setChecked(c.tick);
            ASSERT_TRUE(saved(pane));
            // The log still holds the fetch, so the two reads come first and Save adds two writes
            // without reading either code again. The sound record goes out before the word, which
            // is what lets a failed 107 write hold the word back.
            EXPECT_EQ(requests(kCamera), (Log { "r107", "r108", "w107", "w108" }));
            EXPECT_EQ(word(kCamera), c.written);
        }
        EXPECT_TRUE(pane->editDetectionAreaBtn()->isHidden());
        savePicture(pane, QStringLiteral("SoundDetectViewController"));

        // The record's fields round trip through the controls.
        tagAudioAlarmSetting sound = record<tagAudioAlarmSetting>(NET_CFG_AUDIO_ALARM);
        // The record is read first and then altered, so bytes not named here keep the camera's
        // values. Sensitivity 4 must show as the high item and trigger interval 2 as "7s"; linkage
        // and snapInterval are covered by the byte comparison after Save.
        sound.isEnableAudioAlarm = 1;
        sound.audioAlarmSensitivity = 4;
        sound.linkage = 0x04;
        sound.triggerInterval = 2;
        sound.snapInterval = 3;
        setRecord(NET_CFG_AUDIO_ALARM, sound);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->motionSensitivityBtn()->currentText(), text("MotionSensitivity_High"));
        EXPECT_EQ(pane->motionTriggerIntervalBtn()->currentText(), QStringLiteral("7s"));
        pane->enableBtn()->setChecked(false);
        ASSERT_TRUE(saved(pane));
        // The expected record differs from the one read in the enable field alone, so memcmp also
        // catches a field that Save would drop or reset.
        sound.isEnableAudioAlarm = 0;
        const auto written = record<tagAudioAlarmSetting>(NET_CFG_AUDIO_ALARM);
        EXPECT_EQ(std::memcmp(&written, &sound, sizeof sound), 0);
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(SoundDetectViewControllerTest, ModelsWithoutTheWordReadAndWriteTheRecordAlone)
    {
        for (size_t camera : { size_t(1), size_t(2) }) {
            SCOPED_TRACE(camera);
            Pane* pane = openSoundPane(camera);
            ASSERT_TRUE(fetched(pane));
            EXPECT_TRUE(pane->audioAlarmBtn()->isHidden());
            EXPECT_FALSE(pane->audioAlarmBtn()->isChecked());
            ASSERT_TRUE(saved(pane));
            // One log spans fetch and save, so it shows that code 108 is missing from both
            // directions.
            EXPECT_EQ(requests(camera), (Log { "r107", "w107" }));
        }
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(SoundDetectViewControllerTest, AnUnusableReplySavesTheRecordAlone)
    {
        using Edit = kov::devsim::ConfigReplyEdit;
        // Two ways to be unusable: a well-formed reply whose result is -1, and bytes that do not
        // parse as XML. Both must lead to the same behaviour.
        Edit refused;
        refused.result = "-1";
        Edit garbage;
        garbage.raw = std::string("not xml <<");
        for (const Edit& edit : { refused, garbage }) {
            Pane* pane = openSoundPane();
            // Bit 1 is set in the stored word, so the unticked box below shows that the pane took
            // nothing from the reply.
            setRecord(NET_CFG_PC_ALARM_FLAGS, std::int32_t(3));
            simulated(kCamera).editConfigReply(NET_CFG_PC_ALARM_FLAGS_XML, ConfigAccess::Read, edit);
            ASSERT_TRUE(fetched(pane));
            EXPECT_TRUE(dialogs->shown.empty());
            EXPECT_FALSE(pane->audioAlarmBtn()->isChecked());
            // Ticking gives Save a choice it could send. Without a usable word it has no other
            // bits to merge that choice with, so only 107 may go out and the stored 3 must stay.
            pane->audioAlarmBtn()->setChecked(true);
            simulated(kCamera).clearConfigRequests();
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(requests(kCamera), Log { "w107" });
            EXPECT_EQ(word(kCamera), 3) << "the motion pane's bit is kept";
            // Removes the edited reply before the next pass opens its pane and installs its own.
            simulated(kCamera).clearConfigSteering();
        }
        // A failed 107 write sends no word.
        Pane* pane = openSoundPane();
        ASSERT_TRUE(fetched(pane));
        // The failure is set after a good fetch, so the pane does hold a word it could write.
        // saved() still returns true here: it tells that the save ran to its end, and the alert
        // tells that it failed.
        simulated(kCamera).failConfig(NET_CFG_AUDIO_ALARM, ConfigAccess::Write, NET_RET_FAILED);
        simulated(kCamera).clearConfigRequests();
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(requests(kCamera), Log { "w107" });
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
    }

} // namespace
} // namespace settingstest
