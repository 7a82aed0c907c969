// The Recording Schedule and Alarm Settings scenes: the channel list, what a channel
// shows (whatever rows it has stored), Save and copy to all, their refusals and
// failures, and the notification the recording plan posts.

#include "tests/preferences/PreferenceFixture.h"

#include "admin/SystemSetting/PreferencePanel/AlarmSettingViewController.h"
#include "admin/SystemSetting/PreferencePanel/PlanChannelTableModel.h"
#include "admin/SystemSetting/PreferencePanel/RecordScheduleViewController.h"
#include "core/TimePickerView/TimePickerView.h"
#include "core/model/AlarmLinkLinkage.h"
#include "core/model/DatabaseOperation.h"
#include "libplay/recording/RecordingNotifications.h"
#include "tests/core/DatabaseTestSupport.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QTableView>

namespace preftest {
namespace {

    using Schedule = ChannelPlanViewController::Schedule;
    // Bounds every mask built here: the shifted pattern in distinctPlan is cut to these bits, and
    // recording channels start with exactly this value on each weekday.
    constexpr int64_t kFullDay = ScheduledTask::kFullDay;

    // Holds what differs between the two scenes, so that one set of test bodies can drive both.
    // The class name opens the scene, the entity is the plan table to read, and the alarm flag
    // switches the few expectations that are not shared.
    struct SceneKind {
        const char* className;
        const char* entity;
        bool alarm;
        // Tests compare against this value to prove that a channel was left alone, so it has to
        // match what insertDeviceWithChannels stores for a fresh channel.
        int64_t newChannelMask; // what a channel stored by the add-device sheet arms
    };
    const SceneKind kRecording { "RecordScheduleViewController", "t_rec_plan", false, kFullDay };
    const SceneKind kAlarm { "AlarmSettingViewController", "t_alarm_plan", true, 0 };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // SceneKind. Without it a failing parameter would be printed as raw bytes.
    void PrintTo(const SceneKind& kind, std::ostream* out) { *out << kind.className; }

    // A plan whose days differ from each other and from the stored defaults.
    Schedule distinctPlan(int seed)
    {
        Schedule plan {};
        // Each weekday shifts the pattern one bit further. With seed 1, day 0 is shifted by 1 and
        // gives 0x2D2D2D2D2D2D, and day 1 is shifted by 2 and gives 0x169696969696, both before
        // the mask is applied. Two seeds therefore differ on the same weekday, but day 3 of seed 2
        // equals day 0 of seed 5, since both shift by 5.
        for (int day = 0; day < 7; ++day)
            plan[size_t(day)] = (int64_t(0x5A5A5A5A5A5A) >> (day + seed)) & kFullDay;
        return plan;
    }

    // Runs each body once per scene. Tests act through the scene's widgets and buttons, then check
    // the result in the database, either through the program's own KOVDatabase or through a
    // second, raw connection that can also create rows the program would not write.
    class PlanScenesTest : public PreferenceTest, public ::testing::WithParamInterface<SceneKind> {
    protected:
        void SetUp() override
        {
            PreferenceTest::SetUp();
            // The raw connection opens the same file as the program's database, so it has to come
            // after the base SetUp, which creates that file afresh.
            raw = std::make_unique<dbtest::RawDatabase>(KOVPathManager::kovDatabasePath());
        }
        void TearDown() override
        {
            // The raw connection is closed first, before the base disconnects the program's own
            // connection to the same file.
            raw.reset();
            PreferenceTest::TearDown();
        }

        const SceneKind& kind() const { return GetParam(); }
        ChannelPlanViewController* open()
        {
            // Casting to the common base lets one body drive both scenes. enter goes home first,
            // so calling this again in a test leaves the earlier scene and its pointer must not be
            // used any more.
            auto* scene = enter<ChannelPlanViewController>(QString::fromLatin1(kind().className));
            EXPECT_NE(scene, nullptr);
            return scene;
        }
        // A camera "Door" and a recorder "NVR" with three channels.
        void addDevices()
        {
            // The order of insertion fixes the rows of the channel list: row 0 is the door, and
            // rows 1 to 3 are nvr_ch[0] to nvr_ch[2]. Tests that select a row by number rely on
            // this.
            door = channelId(addDevice(QStringLiteral("Door"), 1), 0);
            const auto nvr = addDevice(QStringLiteral("NVR"), 3);
            for (int i = 0; i < 3; ++i)
                nvr_ch[i] = channelId(nvr, i);
        }
        QString entity() const { return QString::fromLatin1(kind().entity); }
        std::string table() const { return kind().entity; }

        // The stored masks of a channel by weekday (the last row of a day), and its row count.
        Schedule storedPlan(int channel)
        {
            Channel c;
            c.uniqueId = channel;
            // Starts at zero, so a weekday without a row reads the same as a row holding 0. Where
            // the difference matters, tests also count rows.
            Schedule plan {};
            for (const ScheduledTask& task : db().fetchScheduledTasksWithChannel(c, entity())) {
                // The weekday is used as an index into seven entries, so a row such as weekday 9
                // has to be dropped here. For a repeated weekday the assignment overwrites, which
                // leaves the last row fetched.
                if (task.weekday >= 0 && task.weekday < 7)
                    plan[size_t(task.weekday)] = task.data;
            }
            return plan;
        }
        long long rowCount(int channel)
        {
            // Counts rows of any weekday, duplicates included, which storedPlan hides by folding
            // them into seven entries.
            return raw->number(
                "select count(*) from " + table() + " where channel_id = " + std::to_string(channel));
        }
        static Schedule editor(ChannelPlanViewController* scene)
        {
            Schedule plan {};
            // Reads what the picker holds at this moment, saved or not. Comparing it with
            // storedPlan tells the edited state from the stored one.
            scene->timePickerView()->getSchedule(plan.data(), 7);
            return plan;
        }
        static void setEditor(ChannelPlanViewController* scene, const Schedule& plan)
        {
            // Changes the picker alone. Nothing reaches the database until one of the two buttons
            // is pressed.
            scene->timePickerView()->setSchedule(plan.data());
        }
        static void select(ChannelPlanViewController* scene, int row) { scene->tableView()->selectRow(row); }
        static void selectNone(ChannelPlanViewController* scene) { scene->tableView()->clearSelection(); }

        std::unique_ptr<dbtest::RawDatabase> raw;
        int door = -1;
        int nvr_ch[3] = { -1, -1, -1 };
    };

    TEST_P(PlanScenesTest, ShowingTheSceneListsEveryChannelAndSelectsTheFirst)
    {
        addDevices();
        ChannelPlanViewController* scene = open();
        QAbstractItemModel* model = scene->tableView()->model();
        ASSERT_EQ(model->rowCount(), 4);
        const QStringList names = { "Door", "NVR_CH1", "NVR_CH2", "NVR_CH3" };
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(model->index(row, 0).data().toString(), QString::number(row));
            EXPECT_EQ(model->index(row, 1).data().toString(), names.at(row));
            EXPECT_FALSE(model->flags(model->index(row, 1)) & Qt::ItemIsEditable);
        }
        EXPECT_EQ(model->headerData(0, Qt::Horizontal, PlanChannelTableModel::kIdentifierRole).toString(),
            QStringLiteral("number"));
        EXPECT_EQ(model->headerData(1, Qt::Horizontal, PlanChannelTableModel::kIdentifierRole).toString(),
            QStringLiteral("name"));
        // No test code has chosen a row yet, so this selection was made by the scene itself on
        // opening.
        EXPECT_EQ(scene->selectedRow(), 0);
        EXPECT_EQ(scene->timePickerView()->dayStyle(), unsigned(TimePickerStyleSundayFirst));
        Schedule fresh;
        // For the recording scene this is a full mask on all seven days, for the alarm scene seven
        // zeros.
        fresh.fill(kind().newChannelMask);
        EXPECT_EQ(editor(scene), fresh);
        picture(QStringLiteral("preferences-") + (kind().alarm ? "alarm-settings" : "recording-schedule"));
    }

    TEST_P(PlanScenesTest, SaveWritesTheSelectedChannelsSevenRows)
    {
        addDevices();
        ChannelPlanViewController* scene = open();
        // Row 2 is the second recorder channel, nvr_ch[1]. A row other than the preselected one
        // shows that Save follows the selection.
        select(scene, 2);
        setEditor(scene, distinctPlan(1));
        press("saveScheduled");
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_EQ(storedPlan(nvr_ch[1]), distinctPlan(1));
        // storedPlan would also match if new rows had been added after the old ones, because the
        // last row of a day wins. The count of seven rules that out.
        EXPECT_EQ(rowCount(nvr_ch[1]), 7);
        Schedule untouched;
        untouched.fill(kind().newChannelMask);
        for (int other : { door, nvr_ch[0], nvr_ch[2] })
            EXPECT_EQ(storedPlan(other), untouched);
    }

    // Gives the door one plan and the first recorder channel another, then bends the stored rows
    // of the latter in each case. Since the door is shown first, any value the scene fails to
    // replace on the change of selection would appear as a value of the wrong channel.
    TEST_P(PlanScenesTest, AChannelShowsItsOwnRowsWhateverItHasStored)
    {
        addDevices();
        const Schedule first = distinctPlan(2);
        // Stored before any scene opens, so that row 0 has a known plan that differs from `second`
        // on each weekday.
        ASSERT_TRUE(db().updateScheduledDataOfChannels({ door }, first, entity()));
        const Schedule second = distinctPlan(5);
        const std::string channel = std::to_string(nvr_ch[0]);
        const struct {
            const char* name;
            std::string sql; // applied to the second channel, whose plan is `second`
            Schedule shown;
        } cases[] = {
            { "seven rows", "", second },
            { "six rows: the missing day is empty, not the first channel's",
                "delete from " + table() + " where channel_id = " + channel + " and week = 3",
                [&] {
                    Schedule s = second;
                    // Day 3 has no row left, so the editor must show 0 there and not keep the mask
                    // it held for the door.
                    s[3] = 0;
                    return s;
                }() },
            { "eight rows: the later row of a day wins",
                "insert into " + table() + " (channel_id, data, week) values (" + channel + ", 4095, 2)",
                [&] {
                    Schedule s = second;
                    // The inserted row comes after the seven regular ones, so for day 2 the editor
                    // must show 4095 in place of the mask in `second`.
                    s[2] = 4095;
                    return s;
                }() },
            { "a row of weekday 9 is ignored",
                "insert into " + table() + " (channel_id, data, week) values (" + channel + ", 1, 9)",
                second },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case ends with a Save, which changes the rows. Removing them and inserting the
            // seven again gives the next case the same start.
            ASSERT_TRUE(raw->exec("delete from " + table() + " where channel_id = " + channel));
            for (int day = 0; day < 7; ++day)
                ASSERT_TRUE(
                    db().insertScheduledTaskWithChannelId(nvr_ch[0], second[size_t(day)], day, entity()) > 0);
            if (!c.sql.empty()) {
                ASSERT_TRUE(raw->exec(c.sql));
            }
            // Opened after the rows are prepared. Row 0 is selected on opening, so the door's plan
            // is in the editor before the switch to row 1.
            ChannelPlanViewController* scene = open();
            EXPECT_EQ(editor(scene), first);
            select(scene, 1);
            EXPECT_EQ(editor(scene), c.shown);
            // Save writes what is shown into every weekday of this channel, a missing one inserted.
            press("saveScheduled");
            EXPECT_TRUE(dialogs->shown.empty());
            EXPECT_EQ(storedPlan(nvr_ch[0]), c.shown);
            // Distinct weekdays between 0 and 6 are counted, not rows, since the duplicate of day
            // 2 or the row of weekday 9 may still be there. In the six-row case the seven shows
            // that day 3 got a row holding 0, which storedPlan could not tell from a missing one.
            EXPECT_EQ(raw->number("select count(distinct week) from " + table()
                          + " where channel_id = " + channel + " and week between 0 and 6"),
                7);
            EXPECT_EQ(storedPlan(door), first);
            // Leaves the scene before the next case changes the rows beneath it.
            panel->backToHome();
        }
    }

    TEST_P(PlanScenesTest, SaveWithoutASelectedChannelIsRefusedAndWritesNothing)
    {
        addDevices();
        ChannelPlanViewController* scene = open();
        selectNone(scene);
        // The edit makes a wrong write visible: if Save fell back on some channel, its stored plan
        // would no longer equal the default.
        setEditor(scene, distinctPlan(3));
        press("saveScheduled");
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown.back().alert.message, QStringLiteral("The plan could not be saved."));
        // This second text sets a refusal apart from a failed write, which shares the same
        // headline but gives another reason.
        EXPECT_EQ(dialogs->shown.back().alert.informative, QStringLiteral("Nothing is selected."));
        Schedule untouched;
        untouched.fill(kind().newChannelMask);
        for (int channel : { door, nvr_ch[0], nvr_ch[1], nvr_ch[2] })
            EXPECT_EQ(storedPlan(channel), untouched);
    }

    TEST_P(PlanScenesTest, WithoutChannelsTheTableIsEmptyAndSaveIsRefused)
    {
        ChannelPlanViewController* scene = open();
        EXPECT_EQ(scene->tableView()->model()->rowCount(), 0);
        // With no rows there is nothing to preselect, and -1 stands for no selection.
        EXPECT_EQ(scene->selectedRow(), -1);
        press("saveScheduled");
        EXPECT_EQ(dialogs->messages(), QStringList { QStringLiteral("The plan could not be saved.") });
        press("copyToAllMonitoringPoint"); // nothing to write, nothing to refuse
        // Still the one alert from Save, as the list of shown alerts was not cleared in between.
        EXPECT_EQ(dialogs->shown.size(), 1u);
    }

    TEST_P(PlanScenesTest, CopyToAllWritesTheEditorIntoEveryChannelWithOrWithoutASelection)
    {
        addDevices();
        // The two rounds use different seeds, 4 and 6. With one seed, the rows written by the
        // first round would satisfy the second even if its button did nothing.
        for (const bool withSelection : { true, false }) {
            SCOPED_TRACE(withSelection ? "a channel selected" : "no channel selected");
            ChannelPlanViewController* scene = open();
            select(scene, 1);
            const Schedule plan = distinctPlan(withSelection ? 4 : 6); // edited, not saved
            setEditor(scene, plan);
            // The selection is cleared after the edit, so this round also requires the editor to
            // keep its content when no row is selected.
            if (!withSelection)
                selectNone(scene);
            press("copyToAllMonitoringPoint");
            EXPECT_TRUE(dialogs->shown.empty());
            for (int channel : { door, nvr_ch[0], nvr_ch[1], nvr_ch[2] }) {
                EXPECT_EQ(storedPlan(channel), plan) << channel;
                EXPECT_EQ(rowCount(channel), 7);
            }
        }
    }

    TEST_P(PlanScenesTest, AWriteThatFailsIsReportedAndLeavesEveryChannelAsItWas)
    {
        addDevices();
        ChannelPlanViewController* scene = open();
        // Row 3 is nvr_ch[2], the channel deleted next. Its row stays in the scene's list, so both
        // buttons still try to write to an id that no longer exists.
        select(scene, 3);
        // The channel goes while the scene shows it (its device deleted elsewhere).
        ASSERT_TRUE(raw->exec("pragma foreign_keys = on"));
        ASSERT_TRUE(raw->exec("delete from t_channel where id = " + std::to_string(nvr_ch[2])));
        setEditor(scene, distinctPlan(7));
        for (const char* button : { "saveScheduled", "copyToAllMonitoringPoint" }) {
            SCOPED_TRACE(button);
            // Alerts pile up over the loop, so they are cleared to let each button be checked for
            // exactly one.
            dialogs->shown.clear();
            press(button);
            ASSERT_EQ(dialogs->shown.size(), 1u);
            EXPECT_EQ(dialogs->shown.back().alert.message, QStringLiteral("The plan could not be saved."));
            EXPECT_EQ(
                dialogs->shown.back().alert.informative, QStringLiteral("Failed to save the settings."));
            Schedule untouched;
            untouched.fill(kind().newChannelMask);
            // The deleted channel is left out. Copy to all covers these three as well as the
            // missing one, so one failing channel must undo what was written for the others.
            for (int channel : { door, nvr_ch[0], nvr_ch[1] })
                EXPECT_EQ(storedPlan(channel), untouched); // all or nothing
        }
    }

    TEST_P(PlanScenesTest, WhatIsNotSavedIsLostOnSelectingAnotherChannel)
    {
        addDevices();
        ChannelPlanViewController* scene = open();
        setEditor(scene, distinctPlan(8));
        // The cast gives null for the recording scene, which has no linkage, so that half of the
        // check runs for the alarm scene alone.
        if (auto* alarm = qobject_cast<AlarmSettingViewController*>(scene))
            alarm->setAlarmRing(true);
        select(scene, 1);
        // Going away and back makes the scene load row 0 again, and what it loads must be the
        // stored plan, not the edit.
        select(scene, 0);
        Schedule stored;
        stored.fill(kind().newChannelMask);
        EXPECT_EQ(editor(scene), stored);
        if (auto* alarm = qobject_cast<AlarmSettingViewController*>(scene)) {
            EXPECT_FALSE(alarm->isAlarmRing());
        }
    }

    TEST_P(PlanScenesTest, OnlyTheRecordingPlanAnnouncesItsChanges)
    {
        addDevices();
        // Created after the devices are stored, so anything posted while storing them stays out of
        // the count.
        NotificationLog log(kDatabaseChangedNotification);
        ChannelPlanViewController* scene = open();
        const struct {
            const char* name;
            std::function<void()> act;
        } steps[] = {
            { "Save", [&] { press("saveScheduled"); } },
            { "refused Save",
                [&] {
                    // The selection stays cleared for the next step as well, so copy to all is
                    // tried here without a selected channel.
                    selectNone(scene);
                    press("saveScheduled");
                } },
            { "copy to all", [&] { press("copyToAllMonitoringPoint"); } },
        };
        size_t expected = 0;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            // The recording scene must reach 1, 2 and 3 over the three steps, so even the refused
            // Save posts once. The alarm scene stays at 0 throughout.
            expected += kind().alarm ? 0 : 1;
            ASSERT_EQ(log.count(), expected);
            // For the alarm scene the log is empty, and back() on an empty vector is undefined.
            if (expected == 0)
                continue;
            const Notification n = log.seen().back();
            EXPECT_EQ(n.object, nullptr);
            EXPECT_EQ(n.userInfo.value(QString::fromLatin1(kDatabaseOperationKey)).toInt(),
                int(DatabaseOperationRecordPlanChanged));
            // The notification names the kind of change but carries no device, so an observer
            // cannot tell from it whose plan changed.
            EXPECT_FALSE(n.userInfo.contains(QString::fromLatin1(kDatabaseDeviceKey)));
        }
    }

    // The generated name replaces the index in the test's full name. GoogleTest requires such
    // names to be unique and made of letters, digits or underscores.
    INSTANTIATE_TEST_SUITE_P(BothScenes, PlanScenesTest, ::testing::Values(kRecording, kAlarm),
        [](const ::testing::TestParamInfo<SceneKind>& info) {
            return std::string(info.param.alarm ? "AlarmSettings" : "RecordingSchedule");
        });

    // The linkage of the Alarm Settings scene.
    class AlarmLinkageTest : public PreferenceTest {
    protected:
        AlarmSettingViewController* open()
        {
            auto* scene = enter<AlarmSettingViewController>(QStringLiteral("AlarmSettingViewController"));
            EXPECT_NE(scene, nullptr);
            return scene;
        }
        // The stored flag columns of a channel's link rows: "alarm_type record sound snap show_video" each.
        QStringList linkRows(int channel)
        {
            // A channel without a link gives an empty list and a duplicate gives a second entry,
            // so comparing with a one-entry list also proves that there is exactly one row.
            QStringList rows;
            dbtest::RawDatabase raw(KOVPathManager::kovDatabasePath());
            const long long count = raw.number(
                "select count(*) from t_alarm_link where channel_id = " + std::to_string(channel));
            // Rows are fetched one at a time by offset. The order by id keeps the offsets stable
            // from one query to the next.
            for (long long i = 0; i < count; ++i)
                rows << raw.text(
                    "select alarm_type || ' ' || is_record || ' ' || is_play_sound || ' ' || is_snap || "
                    "' ' || is_show_video from t_alarm_link where channel_id = "
                    + std::to_string(channel) + " order by id limit 1 offset " + std::to_string(i));
            return rows;
        }
    };

    TEST_F(AlarmLinkageTest, SaveWritesTheCheckBoxesAndClearsShowVideo)
    {
        const int ch = channelId(addDevice(QStringLiteral("Door"), 1), 0);
        // Starts with show-video set, a flag for which this test touches no setter, so that its
        // clearing by Save can be seen.
        ASSERT_TRUE(db().updateAlarmLink(AlarmLinkRecord | AlarmLinkShowVideo, 0, ch));
        AlarmSettingViewController* scene = open();
        EXPECT_TRUE(scene->isAlarmRecord());
        EXPECT_FALSE(scene->isAlarmRing());
        EXPECT_FALSE(scene->isAlarmSnap());
        scene->setAlarmRcord(false);
        scene->setAlarmRing(true);
        scene->setAlarmSnap(true);
        press("saveScheduled");
        // Each flag is stored as its own bit value and not as 1: sound is 2 and snapshot is 4.
        // Record went from set to 0 because its box was cleared, and the last 0 is the show-video
        // flag dropped by Save.
        EXPECT_EQ(linkRows(ch), QStringList { QStringLiteral("0 0 2 4 0") });
    }

    TEST_F(AlarmLinkageTest, AChannelWithoutALinkShowsNothingArmedAndGetsOneOnSave)
    {
        const auto nvr = addDevice(QStringLiteral("NVR"), 2);
        const int first = channelId(nvr, 0);
        const int second = channelId(nvr, 1);
        // All three boxes are armed for the first channel, so any box not reset on the change of
        // row would show up as still set.
        ASSERT_TRUE(db().updateAlarmLink(AlarmLinkRecord | AlarmLinkSound | AlarmLinkSnapshot, 0, first));
        {
            // The inner scope closes this connection before the scene opens and reads the
            // database.
            dbtest::RawDatabase raw(KOVPathManager::kovDatabasePath());
            ASSERT_TRUE(raw.exec("delete from t_alarm_link where channel_id = " + std::to_string(second)));
        }
        AlarmSettingViewController* scene = open();
        EXPECT_TRUE(scene->isAlarmRing());
        // The row is changed after the armed channel has been shown, which is what exposes
        // leftovers from it.
        scene->alarmTV()->selectRow(1);
        EXPECT_FALSE(scene->isAlarmRecord());
        EXPECT_FALSE(scene->isAlarmRing());
        EXPECT_FALSE(scene->isAlarmSnap());
        EXPECT_EQ(scene->alarmType(), 0);
        scene->setAlarmSnap(true);
        press("saveScheduled");
        EXPECT_TRUE(dialogs->shown.empty());
        // One row now exists where there was none, so Save inserted it. It holds the snapshot bit
        // 4 and nothing from the first channel.
        EXPECT_EQ(linkRows(second), QStringList { QStringLiteral("0 0 0 4 0") });
    }

    TEST_F(AlarmLinkageTest, CopyToAllGivesEveryChannelTheLinkageShown)
    {
        const auto nvr = addDevice(QStringLiteral("NVR"), 3);
        AlarmSettingViewController* scene = open();
        // Set but not saved first, so copy to all has to take the linkage from the boxes and not
        // from the stored rows.
        scene->setAlarmRcord(true);
        scene->setAlarmRing(true);
        press("copyToAllMonitoringPoint");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(linkRows(channelId(nvr, i)), QStringList { QStringLiteral("0 1 2 0 0") }) << i;
    }

} // namespace
} // namespace preftest
