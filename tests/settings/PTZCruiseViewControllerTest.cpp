// The camera's PTZ cruise pane over a simulated pan-tilt camera: the mode save and its
// refusals on the request log, the list reader made without widgets, and the map
// editor's view placement.

#include "tests/settings/CruisePaneFixture.h"

#include <QLineEdit>
#include <QTableWidget>

namespace settingstest {
namespace {

    using Pane = PTZCruiseViewController;

    using PTZCruiseViewControllerTest = CruisePaneFixture;

    // The cases run one after another on one pane and camera, so each must tell its own writes and
    // alerts from those of the case before. Mode 1 is expected to send the mode and the loop
    // count; mode 0 sends the mode, the time and then the custom time.
    TEST_F(PTZCruiseViewControllerTest, ModeSaveSendsTheCodesOfItsModeOrRefuses)
    {
        // An accepted case has codes and a null refusal; a refused one has the refusal's text key
        // and no codes, since not even the mode may go out before the fields are checked.
        struct Case {
            int mode;
            int timeIndex;
            const char* loops;
            const char* minutes;
            std::vector<int> codes;
            const char* refusal;
        };
        // The rows stand on both sides of each limit: loops 0 and 101 are refused while 1 and 100
        // pass, and minutes 10080 (7 x 24 x 60, one week) pass while 10081 and -1 are refused. The
        // last row keeps 10081 minutes in mode 1 and still saves, because only the field of the
        // chosen mode counts there.
        const std::vector<Case> cases {
            { 1, 0, "0", "", {}, "PTZCruise_Invalidloops" },
            { 1, 0, "1", "", { NET_CFG_CRUISE_CTRL_MODE, NET_CFG_CRUISE_LOOP_COUNT }, nullptr },
            { 1, 0, "100", "", { NET_CFG_CRUISE_CTRL_MODE, NET_CFG_CRUISE_LOOP_COUNT }, nullptr },
            { 1, 0, "101", "", {}, "PTZCruise_Invalidloops" },
            { 0, 5, "1", "10080",
                { NET_CFG_CRUISE_CTRL_MODE, NET_CFG_CRUISE_TIME, NET_CFG_CRUISE_TIME_CUSTOMED }, nullptr },
            { 0, 5, "1", "10081", {}, "PTZCruise_Invalidcruisetime" },
            { 0, 5, "1", "-1", {}, "PTZCruise_Invalidcruisetime" },
            { 1, 5, "5", "10081", { NET_CFG_CRUISE_CTRL_MODE, NET_CFG_CRUISE_LOOP_COUNT }, nullptr },
        };
        Pane* pane = openCruisePane();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.mode) + " " + c.loops + " " + c.minutes);
            // The log of writes keeps growing over the cases, so its length now marks where this
            // case's codes begin.
            const size_t before = writtenCodes().size();
            dialogs->shown.clear();
            pane->cruiseModeBtn()->setCurrentIndex(c.mode);
            pane->cruiseTimeBtn()->setCurrentIndex(c.timeIndex);
            // Setting the text without calling controlTextDidChange keeps "0" or "101" in the
            // field as it stands; the typing handler would clamp it and the refusal in Save would
            // not be reached.
            pane->cruiseLoopCntTF()->setText(QString::fromLatin1(c.loops));
            pane->cruiseTimeCustomedTF()->setText(QString::fromLatin1(c.minutes));
            pane->saveCruiseConfig();
            ASSERT_TRUE(waitIdle());
            const std::vector<int> all = writtenCodes();
            // Comparing the tail as a vector checks the order and the number of writes, and for a
            // refused case that nothing was sent.
            EXPECT_EQ(std::vector<int>(all.begin() + std::ptrdiff_t(before), all.end()), c.codes);
            if (c.refusal)
                EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", c.refusal) });
            else
                EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QStringLiteral("; ")).toStdString();
        }
    }

    // A refused time does not stop the sequence: the custom time is still written after it, yet
    // the save as a whole must end in one failure alert. A later success must not hide the earlier
    // refusal.
    TEST_F(PTZCruiseViewControllerTest, ATimeRefusedBeforeTheCustomTimeFailsTheSave)
    {
        Pane* pane = openCruisePane();
        // Only the write is made to fail, so the settings still count as read and Save is not
        // refused before it sends anything.
        simulated(kCamera).withSteering([&](kov::devsim::ConfigSteering& s) {
            s.setFailure(NET_CFG_CRUISE_TIME, ConfigAccess::Write, NET_RET_PARAMETER_ERROR);
        });
        pane->cruiseModeBtn()->setCurrentIndex(0);
        pane->cruiseTimeBtn()->setCurrentIndex(1);
        pane->saveCruiseConfig();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(writtenCodes().back(), NET_CFG_CRUISE_TIME_CUSTOMED);
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
    }

    // Save depends on the result of the latest read, so the test goes from failed to succeeded and
    // back to failed on the same pane.
    TEST_F(PTZCruiseViewControllerTest, AfterAFailedModeReadNothingIsSent)
    {
        // The failure is set before the pane opens, because opening it already reads the mode; the
        // first check follows with no fetch in between.
        simulated(kCamera).withSteering([&](kov::devsim::ConfigSteering& s) {
            s.setFailure(NET_CFG_CRUISE_TIME, ConfigAccess::Read, NET_RET_PARAMETER_ERROR);
        });
        Pane* pane = openCruisePane();
        // The save is called directly although its button is disabled, so the refusal is checked
        // in the method too. ASSERT_TRUE returns from this lambda only and needs it to return
        // void, so a time-out here does not end the test body.
        const auto refused = [&] {
            EXPECT_FALSE(pane->saveBT()->isEnabled());
            dialogs->shown.clear();
            pane->saveCruiseConfig();
            ASSERT_TRUE(waitIdle());
            // The whole log can be expected empty in both calls, as no save in this test gets
            // through.
            EXPECT_TRUE(writtenCodes().empty());
            EXPECT_EQ(
                alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") });
        };
        refused();
        // A read that succeeds allows it; a failed one after it refuses it again.
        simulated(kCamera).clearConfigSteering();
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(pane->saveBT()->isEnabled());
        // Another setting fails this time, the loop count instead of the time, so one failed read
        // of either is enough to block Save.
        simulated(kCamera).failConfig(NET_CFG_CRUISE_LOOP_COUNT, ConfigAccess::Read, NET_RET_FAILED);
        ASSERT_TRUE(fetched(pane));
        refused();
    }

    TEST_F(PTZCruiseViewControllerTest, TypingAndMinutesInWords)
    {
        Pane* pane = openCruisePane();
        // Sets the text, runs the change handler by hand and returns what the handler left in the
        // field, which is the clamped number: 0 becomes 1, 150 becomes 100 and 20000 becomes
        // 10080.
        const auto typed = [&](QLineEdit* field, const char* value) {
            field->setText(QString::fromLatin1(value));
            pane->controlTextDidChange(field);
            return field->text();
        };
        EXPECT_EQ(typed(pane->cruiseLoopCntTF(), "0"), QStringLiteral("1"));
        EXPECT_EQ(typed(pane->cruiseLoopCntTF(), "150"), QStringLiteral("100"));
        EXPECT_EQ(typed(pane->cruiseTimeCustomedTF(), "20000"), QStringLiteral("10080"));
        // The label follows the clamped minutes, not the 20000 that were typed.
        EXPECT_EQ(pane->timeLabel()->text(), Pane::timeFromMin(10080));
        // 1500 minutes are 1440 + 60, one day and one hour, and the zero minutes are left out.
        // Likewise 90 gives one hour and 30 minutes with no days, and 0 gives an empty text.
        EXPECT_EQ(Pane::timeFromMin(1500), QStringLiteral(" 1%1 1%2").arg(text("Days"), text("Hours")));
        EXPECT_EQ(Pane::timeFromMin(90), QStringLiteral(" 1%1 30%2").arg(text("Hours"), text("Minutes")));
        EXPECT_EQ(Pane::timeFromMin(0), QString());
    }

    TEST_F(PTZCruiseViewControllerTest, TheReaderWithoutWidgetsCompletesOnce)
    {
        for (const bool failList : { false, true }) {
            SCOPED_TRACE(failList);
            auto device = openCamera();
            Pane reader;
            reader.setDevice(device);
            reader.setDispatchCenter(center.get());
            simulated(kCamera).clearConfigRequests();
            // Both passes make the same call; the first passes 0 as the result and expects the
            // read to succeed.
            simulated(kCamera).withSteering([&](kov::devsim::ConfigSteering& s) {
                s.setFailure(
                    NET_CFG_CRUISE_MAP_LIST, ConfigAccess::Read, failList ? NET_RET_PARAMETER_ERROR : 0);
            });
            int calls = 0;
            bool ok = false;
            // Starts at a value no list would give, so the 0 expected after a failure shows that
            // the handler ran and was handed an empty list.
            int maps = -1;
            // The handler writes to locals by reference, so the requests must have finished, as
            // waitIdle() checks, before the pass ends and these variables go away.
            reader.setFetchPresetPtsCompleteHandle(
                [&](PTZListReader*, bool success, const PresetPointList&, const CruiseMapList& list) {
                    ++calls;
                    ok = success;
                    maps = list.cruiseMapCnt;
                });
            reader.fetchPresetPointAndCruiseMapList();
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(ok, !failList);
            EXPECT_EQ(maps, failList ? 0 : 2);
            // The map list is read first and the presets only after it succeeds; a failed map list
            // ends the chain, still with a single completion.
            bool readPresets = false;
            for (const auto& r : simulated(kCamera).configRequests())
                readPresets = readPresets || r.code == NET_CFG_PRESET_POINT_LIST;
            EXPECT_EQ(readPresets, !failList);
        }
    }

    TEST_F(PTZCruiseViewControllerTest, ListCountsAreClampedAndTheOwnCompletionAlertsAFailedRead)
    {
        CruiseMapList maps {};
        // Both counts claim more entries than the records have room for, so a pane that trusted
        // them would read past the name arrays. The popup and the table must stop at the array
        // sizes.
        maps.cruiseMapCnt = 12;
        for (int i = 0; i < PTZ_CRUISE_MAP_MAX; ++i)
            std::snprintf(maps.cruiseMapName[i], sizeof maps.cruiseMapName[i], "map%d", i);
        PresetPointList presets {};
        presets.pointCnt = 40;
        for (int i = 0; i < PTZ_PRESET_MAX; ++i)
            std::snprintf(presets.pointName[i], sizeof presets.pointName[i], "spot%d", i);
        // Sends the record's own bytes as the reply. Being generic, it serves both structs, which
        // must be plain data for this to work.
        const auto replaced = [](const auto& record) {
            kov::devsim::ConfigReplyEdit edit;
            edit.raw = std::string(reinterpret_cast<const char*>(&record), sizeof record);
            return edit;
        };
        simulated(kCamera).editConfigReply(NET_CFG_CRUISE_MAP_LIST, ConfigAccess::Read, replaced(maps));
        simulated(kCamera).editConfigReply(NET_CFG_PRESET_POINT_LIST, ConfigAccess::Read, replaced(presets));
        Pane* pane = openCruisePane();
        EXPECT_EQ(pane->cruiseTracksBtn()->count(), PTZ_CRUISE_MAP_MAX);
        EXPECT_EQ(pane->cruiseTracksBtn()->itemText(7), QStringLiteral("map7"));
        EXPECT_EQ(pane->presetPointListTV()->rowCount(), PTZ_PRESET_MAX);
        EXPECT_EQ(pane->presetPointListTV()->item(15, 0)->text(), QStringLiteral("spot15"));

        simulated(kCamera).clearConfigSteering();
        simulated(kCamera).failConfig(NET_CFG_CRUISE_MAP_LIST, ConfigAccess::Read, NET_RET_FAILED);
        simulated(kCamera).clearConfigRequests();
        pane->fetchPresetPointAndCruiseMapList();
        ASSERT_TRUE(waitIdle());
        // The single entry shows that the presets were not asked for once the map list had failed.
        EXPECT_EQ(requests(), QStringList { QStringLiteral("read 62 failed") });
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", nullptr) });
        // The popup keeps the maps of the last good read; a failed one does not empty it.
        EXPECT_EQ(pane->cruiseTracksBtn()->count(), PTZ_CRUISE_MAP_MAX);
    }

    TEST_F(PTZCruiseViewControllerTest, TheEditViewLiesAtThePlaceHoldersTop)
    {
        Pane* pane = openCruisePane();
        EXPECT_EQ(pane->cruiseMapListEditView()->parentWidget(), pane->zone2());
        // Both edit views must lie at the placeholder's top within zone2, which is why the parent
        // is checked along with y: the two positions are comparable only in the same parent.
        EXPECT_EQ(pane->cruiseMapListEditView()->y(), pane->placeHolder()->y());
        EXPECT_EQ(pane->cruiseTracksBtn()->count(), 2);
        savePicture(pane, QStringLiteral("PTZCruiseViewController-maps"));
        pane->editCruiseMap();
        EXPECT_EQ(pane->cruiseMapNameEditView()->parentWidget(), pane->zone2());
        EXPECT_EQ(pane->cruiseMapNameEditView()->y(), pane->placeHolder()->y());
        EXPECT_TRUE(pane->cruiseMapListEditView()->isHidden());
        // Rows are added out of table order, 3 before 0, so the new map has two points before its
        // name is filled in.
        for (const int row : { 3, 0 }) {
            pane->presetPointListTV()->setCurrentCell(row, 0);
            pane->add();
        }
        pane->cruiseNameTF()->setText(QStringLiteral("patrol"));
        EXPECT_TRUE(pane->doneBtn()->isEnabled());
        savePicture(pane, QStringLiteral("PTZCruiseViewController-new-map"));
        // Leaves the editor by its cancel branch, then waits so that no request is still running
        // when the fixture is taken down.
        pane->addCruiseMap(Pane::CancelTag);
        ASSERT_TRUE(waitIdle());
    }

} // namespace
} // namespace settingstest
