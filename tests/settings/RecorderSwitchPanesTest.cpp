// The recorder's Wi-Fi channel, other-alarm, recording switch and disk panes over a
// simulated recorder: what each shows of a reply, what Save sends, and the failures.

#include "tests/settings/RecorderPaneFixture.h"

#include "settings/recorder/DiskInfoViewController.h"
#include "settings/recorder/NVRRecordSwitchViewController.h"
#include "settings/recorder/NVRWifiChannelViewController.h"
#include "settings/recorder/OtherAlarmViewController.h"
#include "settings/recorder/RecorderDisks.h"

using namespace settingstest;

namespace {

// Feeds chosen replies to the recorder panes and follows them through fetch, edit and save, with
// the capacity and disk list helpers checked directly further down. The Wi-Fi channel pane is
// opened on kWifiRecorder and the other panes on kRecorder; steering, stored values and counts
// must name the same index as the pane, or they would concern another recorder. The rule that
// comes back in these tests is that a save after a failed read sends nothing. It is checked by
// counting the writes of the pane's code, since the form alone would not show it.
class RecorderSwitchPanes : public RecorderPaneFixture { };

// ---------------------------------------------------------------------------------------------------
// Wi-Fi channel

struct WifiCase {
    const char* name;
    kov::devsim::XmlMap reply;
    std::optional<std::string> result;
    bool shown; // the four controls
    // Also gives the state of the channel pop-up: with the box ticked it is disabled, without the
    // tick it can be used.
    bool ticked;
    // The number a save has to send is worked out from this text too.
    QString item; // the selected channel item
};

TEST_F(RecorderSwitchPanes, WifiChannelShowsTheReplyAndSavesTheChannel)
{
    const QString other = text("NVRWifiChannel_Other");
    const WifiCase cases[] = {
        { "auto, channel 6", { { "enable", "1" }, { "channel", "6" } }, std::nullopt, true, true, "6" },
        { "channel 0", { { "enable", "0" }, { "channel", "0" } }, std::nullopt, true, false, other },
        { "channel 36", { { "enable", "0" }, { "channel", "36" } }, std::nullopt, true, false, other },
    };
    auto* pane = openPane<NVRWifiChannelViewController>("NVRWifiChannelViewController", kWifiRecorder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyValues(NVR_CFG_WIFI_CHANNEL, ConfigAccess::Read, c.reply, kWifiRecorder);
        ASSERT_TRUE(fetched(pane));
        EXPECT_FALSE(pane->channelButton()->isHidden());
        EXPECT_EQ(pane->isEnableButton()->isChecked(), c.ticked);
        EXPECT_EQ(pane->channelButton()->currentText(), c.item);
        EXPECT_EQ(pane->channelButton()->isEnabled(), !c.ticked);
        // Spaces in the case name become dashes, so "channel 36" gives "nvr-wifi-channel-36".
        savePicture(pane, QStringLiteral("nvr-wifi-") + QString::fromLatin1(c.name).replace(' ', '-'));
        ASSERT_TRUE(saved(pane));
        // An item with a number is sent as that number, "6" as 6. "Other" goes out as 14, so
        // neither the 0 nor the 36 that was read is written back.
        EXPECT_EQ(sent<NvrWifiChannel>(NVR_CFG_WIFI_CHANNEL, kWifiRecorder).back().channelNub,
            c.item == other ? 14 : c.item.toInt());
    }
    // Unticking frees the pop-up; "11" saves {0, 11} and reads back.
    simulated(kWifiRecorder).clearConfigSteering();
    ASSERT_TRUE(fetched(pane));
    // The last case left the box unticked, so the first click ticks it and the second unticks it;
    // it is the second that has to free the pop-up.
    pane->isEnableButton()->click();
    pane->isEnableButton()->click();
    EXPECT_TRUE(pane->channelButton()->isEnabled());
    // The items start at channel 1, so index 10 is "11".
    pane->channelButton()->setCurrentIndex(10);
    ASSERT_TRUE(saved(pane));
    const auto written = sent<NvrWifiChannel>(NVR_CFG_WIFI_CHANNEL, kWifiRecorder).back();
    EXPECT_EQ(written.isEnable, 0);
    EXPECT_EQ(written.channelNub, 11);
    EXPECT_EQ(value(NVR_CFG_WIFI_CHANNEL, "channel", 0, kWifiRecorder), "11");
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(RecorderSwitchPanes, WifiChannelWithoutTheSettingOrWithAnotherVerdict)
{
    auto* pane = openPane<NVRWifiChannelViewController>("NVRWifiChannelViewController", kWifiRecorder);
    // -1: no such setting; the controls go and Save sends nothing.
    replyResult(NVR_CFG_WIFI_CHANNEL, ConfigAccess::Read, "-1", std::nullopt, kWifiRecorder);
    ASSERT_TRUE(fetched(pane));
    EXPECT_TRUE(pane->channelButton()->isHidden());
    EXPECT_TRUE(pane->isEnableButton()->isHidden());
    EXPECT_EQ(pane->textLab()->text(), text("KOV_Failed_Get_Settings"));
    savePicture(pane, QStringLiteral("nvr-wifi-unsupported"));
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(countOf(NVR_CFG_WIFI_CHANNEL, true, kWifiRecorder), 0);
    // The list was not cleared after the read, so this single entry also shows that a read
    // answered with -1 raises no alert; the text in the pane takes its place.
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") });

    // -2 or an unparsable reply: a failed read, alerted, and Save refused.
    dialogs->shown.clear();
    for (const char* raw : { "<r><result>-2</result></r>", "enable=1" }) {
        SCOPED_TRACE(raw);
        simulated(kWifiRecorder).clearConfigSteering();
        replyRaw(NVR_CFG_WIFI_CHANNEL, ConfigAccess::Read, raw, kWifiRecorder);
        dialogs->shown.clear();
        ASSERT_TRUE(fetched(pane));
        // The host has to be released on the failure path too.
        EXPECT_FALSE(host.busy);
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        ASSERT_TRUE(saved(pane));
        // The whole log is counted, so 0 here covers the saves of the earlier rounds as well.
        EXPECT_EQ(countOf(NVR_CFG_WIFI_CHANNEL, true, kWifiRecorder), 0);
    }
    // A recorder without the setting answers -1 itself.
    EXPECT_EQ(value(NVR_CFG_WIFI_CHANNEL, "enable", 0, kWifiRecorder), "0");
}

TEST_F(RecorderSwitchPanes, WifiChannelRefusedWriteAlerts)
{
    auto* pane = openPane<NVRWifiChannelViewController>("NVRWifiChannelViewController", kWifiRecorder);
    ASSERT_TRUE(fetched(pane));
    // A write passes only when the reply says so: a missing result is treated like -1. One fetch
    // serves both rounds, because a refused write does not undo the good read before it, and the
    // second save is sent as well.
    for (const char* raw : { "<r><result>-1</result></r>", "<r></r>" }) {
        SCOPED_TRACE(raw);
        replyRaw(NVR_CFG_WIFI_CHANNEL, ConfigAccess::Write, raw, kWifiRecorder);
        dialogs->shown.clear();
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
    }
}

// ---------------------------------------------------------------------------------------------------
// Other alarms

TEST_F(RecorderSwitchPanes, OtherAlarmReadsTheChosenTypeAndSavesIt)
{
    auto* pane = openPane<OtherAlarmViewController>("OtherAlarmViewController");
    QStringList titles;
    for (int i = 0; i < pane->alarmTypesBtn()->count(); ++i)
        titles.append(pane->alarmTypesBtn()->itemText(i));
    // The position in this list is the alarm type sent to the recorder: "Video Loss" is item 3 and
    // type 3. With another order the pane would read and save the settings of a different alarm.
    EXPECT_EQ(titles,
        QStringList({ text("HDD Loss"), text("HDD Full"), text("HDD Error"), text("Video Loss"),
            text("Network Exception") }));
    // The last argument is the alarm type; other codes pass a channel in its place.
    setValue(NVR_CFG_OTHER_ALARM, "buzzer", "1", 3);
    ASSERT_TRUE(fetched(pane));
    // "Video Loss" reads type 3; the type already current sends nothing.
    pane->alarmTypesBtn()->setCurrentIndex(3);
    pane->alarmTypeOption();
    ASSERT_TRUE(waitIdle());
    // Called a second time with the pop-up unmoved, to show that the current type is not read
    // again.
    pane->alarmTypeOption();
    ASSERT_TRUE(waitIdle());
    // The 0 comes from the fetch, which starts on the first type, and the 3 from the choice of
    // "Video Loss".
    EXPECT_EQ(readInputs(NVR_CFG_OTHER_ALARM), (std::vector<int32_t> { 0, 3 }));
    EXPECT_TRUE(pane->buzzerBtn()->isChecked());
    savePicture(pane, QStringLiteral("nvr-other-alarm-video-loss"));
    pane->buzzerBtn()->setChecked(false);
    ASSERT_TRUE(saved(pane));
    const auto written = sent<NvrOtherAlarmConfig>(NVR_CFG_OTHER_ALARM).back();
    EXPECT_EQ(written.alarmType, 3);
    EXPECT_EQ(written.buzzer, 0);
    EXPECT_EQ(value(NVR_CFG_OTHER_ALARM, "buzzer", 3), "0");

    // Refresh goes back to "HDD Loss"; "HDD Full" is then asked again.
    pane->alarmTypesBtn()->setCurrentIndex(1);
    // This read is not waited for, so the refresh follows right behind it and still has to leave
    // the pane on the first item.
    pane->alarmTypeOption();
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->alarmTypesBtn()->currentIndex(), 0);
    pane->alarmTypesBtn()->setCurrentIndex(1);
    pane->alarmTypeOption();
    ASSERT_TRUE(waitIdle());
    // In order: the first fetch (0), "Video Loss" (3), "HDD Full" (1), the refresh (0) and "HDD
    // Full" again (1). The last 1 is sent because the refresh made type 0 current again.
    EXPECT_EQ(readInputs(NVR_CFG_OTHER_ALARM), (std::vector<int32_t> { 0, 3, 1, 0, 1 }));
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(RecorderSwitchPanes, OtherAlarmFailedReadOfANewTypePutsThePopupBack)
{
    auto* pane = openPane<OtherAlarmViewController>("OtherAlarmViewController");
    // Ticked for type 0, so that the pane has something to keep when the read of type 1 fails.
    setValue(NVR_CFG_OTHER_ALARM, "buzzer", "1", 0);
    ASSERT_TRUE(fetched(pane));
    simulated(kRecorder).failConfig(NVR_CFG_OTHER_ALARM, ConfigAccess::Read, NET_RET_SYSTEM_BUSY, 1);
    pane->alarmTypesBtn()->setCurrentIndex(1);
    pane->alarmTypeOption();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
    // Pop-up, current type and buzzer have to go back together: with the pop-up left on 1, the
    // form would show the buzzer of type 0 under the title of another alarm.
    EXPECT_EQ(pane->alarmTypesBtn()->currentIndex(), 0);
    EXPECT_EQ(pane->curAlarmType(), 0);
    EXPECT_TRUE(pane->buzzerBtn()->isChecked());
    // Save after the failed read sends nothing; choosing type 1 again asks again.
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(countOf(NVR_CFG_OTHER_ALARM, true), 0);
    pane->alarmTypesBtn()->setCurrentIndex(1);
    pane->alarmTypeOption();
    ASSERT_TRUE(waitIdle());
    // The fetch, the read that failed and the new try. Had the failed type been kept as current,
    // the third request would have been skipped.
    EXPECT_EQ(readInputs(NVR_CFG_OTHER_ALARM), (std::vector<int32_t> { 0, 1, 1 }));
}

TEST_F(RecorderSwitchPanes, OtherAlarmResultMissingPassesAReadButNotAWrite)
{
    auto* pane = openPane<OtherAlarmViewController>("OtherAlarmViewController");
    // One reply serves both directions: a read can still take the buzzer from it, while a write
    // finds nothing in it that confirms the change.
    replyRaw(NVR_CFG_OTHER_ALARM, ConfigAccess::Both, "<r><buzzer>1</buzzer></r>");
    ASSERT_TRUE(fetched(pane));
    EXPECT_TRUE(pane->buzzerBtn()->isChecked());
    EXPECT_TRUE(alerts().isEmpty());
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
}

// ---------------------------------------------------------------------------------------------------
// Recording switch

struct SwitchCase {
    const char* name;
    std::string raw;
    // Also gives the number of alerts, 0 or 1, and whether the save that follows adds a write.
    bool readPasses;
    int item; // the pop-up's item after the read (it starts on 1)
};

TEST_F(RecorderSwitchPanes, RecordSwitchReadsEnableOnly)
{
    // The refused reply carries Enable 0, yet the item must stay on 1: a value that comes with a
    // bad result is not taken over.
    const SwitchCase cases[] = {
        { "Enable 0", "<r><result>0</result><Enable>0</Enable></r>", true, 0 },
        { "Enable 1", "<r><result>0</result><Enable>1</Enable></r>", true, 1 },
        { "refused", "<r><result>-1</result><Enable>0</Enable></r>", false, 1 },
        { "unparsable", "result=0", false, 1 },
        { "no Enable", "<r><result>0</result></r>", false, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->shown.clear();
        // A new pane for each case, so that the good read of an earlier case cannot allow the save
        // after a failed one.
        auto* pane = openPane<NVRRecordSwitchViewController>("NVRRecordSwitchViewController");
        // Starting on 1 makes "Enable 0" a visible change. After a failed read, 1 means that the
        // pop-up was left alone.
        pane->nvrRecordButton()->setCurrentIndex(1);
        replyRaw(NVR_CFG_RECORD_SWITCH, ConfigAccess::Read, c.raw);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->nvrRecordButton()->currentIndex(), c.item);
        EXPECT_EQ(alerts().size(), c.readPasses ? 0 : 1);
        // No write after a failed read.
        const int writes = countOf(NVR_CFG_RECORD_SWITCH, true);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(countOf(NVR_CFG_RECORD_SWITCH, true), writes + (c.readPasses ? 1 : 0));
    }
}

TEST_F(RecorderSwitchPanes, RecordSwitchSavesTheChoiceAndAlertsARefusal)
{
    auto* pane = openPane<NVRRecordSwitchViewController>("NVRRecordSwitchViewController");
    // With 0 in the store, the 1 found there after the save can only come from this pane.
    setValue(NVR_CFG_RECORD_SWITCH, "Enable", "0");
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->nvrRecordButton()->currentText(), text("KOV_No"));
    savePicture(pane, QStringLiteral("nvr-record-switch"));
    pane->nvrRecordButton()->setCurrentIndex(1);
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(sent<NvrRecordSwitch>(NVR_CFG_RECORD_SWITCH).back().isEnable, 1);
    EXPECT_EQ(value(NVR_CFG_RECORD_SWITCH, "Enable"), "1");
    EXPECT_TRUE(alerts().isEmpty());
    replyResult(NVR_CFG_RECORD_SWITCH, ConfigAccess::Write, "-1");
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
}

// ---------------------------------------------------------------------------------------------------
// Every pane: offline, slowed, closed while reading

struct PaneKind {
    const char* className;
    int code;
    // The simulator index the pane is opened on; the delay, the offline switch and the counts use
    // it too.
    size_t recorder;
};

// Each row ties a pane to the code it reads and saves. With a wrong code the delay would miss the
// pane's read, and the count of 0 writes would prove nothing.
const PaneKind kPanes[] = {
    { "NVRWifiChannelViewController", NVR_CFG_WIFI_CHANNEL, kWifiRecorder },
    { "OtherAlarmViewController", NVR_CFG_OTHER_ALARM, kRecorder },
    { "NVRRecordSwitchViewController", NVR_CFG_RECORD_SWITCH, kRecorder },
    { "DiskInfoViewController", NVR_CFG_DISK_CONFIG, kRecorder },
};

TEST_F(RecorderSwitchPanes, EveryPaneOfflineSlowedAndClosedWhileReading)
{
    for (const auto& p : kPanes) {
        SCOPED_TRACE(p.className);
        auto* pane = openPane<SettingViewController>(p.className, p.recorder);
        // Slowed: busy until the answer, one alert at most, nothing written.
        simulated(p.recorder).delayConfig(p.code, ConfigAccess::Read, std::chrono::milliseconds(300));
        dialogs->shown.clear();
        // fetch() is called instead of fetched(), because the busy host has to be seen while the
        // answer is still out; the 300 ms delay leaves time for that.
        pane->fetch();
        EXPECT_TRUE(host.busy);
        ASSERT_TRUE(waitIdle());
        EXPECT_FALSE(host.busy);
        EXPECT_TRUE(alerts().isEmpty());
        // Closed during a slowed read: the answer finds no pane.
        pane->fetch();
        // Drops the pane opened last, which is the one with a read under way. `pane` must not be
        // used after this line.
        panes.pop_back();
        // Waits for the late answer while the test is still running, so that a use of the closed
        // pane would happen here and not in a later round.
        ASSERT_TRUE(waitIdle());
        simulated(p.recorder).clearConfigSteering();
        EXPECT_EQ(countOf(p.code, true, p.recorder), 0);
    }
    // Offline: the read fails with one alert and Save sends nothing.
    for (const auto& p : kPanes) {
        SCOPED_TRACE(p.className);
        auto* pane = openPane<SettingViewController>(p.className, p.recorder);
        simulated(p.recorder).setOnline(false);
        dialogs->shown.clear();
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(countOf(p.code, true, p.recorder), 0);
        simulated(p.recorder).setOnline(true);
        // Three of the panes share kRecorder, so the next round must not start before the recorder
        // is online again.
        ASSERT_TRUE(kovtest::waitUntil([&] { return simulated(p.recorder).isOnline(); }));
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------------------
// Disks

TEST(RecorderDiskSpace, CapacityStrings)
{
    // The input is in kilobytes, and a larger unit is used from two of it on: 2048 / 1024 =
    // 2.00MB, 2097152 / 1048576 = 2.00GB. One kilobyte less, 2097151, is 2047.999 in MB and rounds
    // to "2048.00MB". A negative size counts as 0.
    const std::pair<int64_t, const char*> cases[] = {
        { 2047, "2047KB" },
        { 2048, "2.00MB" },
        { 2097151, "2048.00MB" },
        { 2097152, "2.00GB" },
        { 4294967296, "4096.00GB" },
        { -5, "0KB" },
    };
    for (const auto& [kilobytes, shown] : cases)
        EXPECT_EQ(capacityString(kilobytes), QString::fromLatin1(shown)) << kilobytes;
    // 4294967296 is 2^32, one more than 32 bits can hold, so the text has to be read as a 64-bit
    // number. A negative number gives 0, and so does "12ab", rather than the 12 it begins with.
    EXPECT_EQ(spaceValue(QStringLiteral("4294967296")), 4294967296);
    EXPECT_EQ(spaceValue(QStringLiteral("-1")), 0);
    EXPECT_EQ(spaceValue(QStringLiteral("12ab")), 0);
}

TEST(RecorderDiskList, EndsAtTheFirstDiskWithoutStatus)
{
    // Disks are taken from d1 upwards, and a status that is missing or 0 ends the list, so the d2
    // behind such a gap is not counted. The last case gives four disks a status and still expects
    // 3, the most the list takes.
    struct Case {
        const char* name;
        QHash<QString, QString> reply;
        int count;
    } cases[] = {
        { "d1 absent", { { "d2Status", "1" } }, 0 },
        { "d1 0", { { "d1Status", "0" }, { "d2Status", "1" } }, 0 },
        { "three and d4",
            { { "d1Status", "1" }, { "d2Status", "2" }, { "d3Status", "1" }, { "d4Status", "1" } }, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(disksFromReply(RecorderReply(c.reply)).info.diskCnt, c.count) << c.name;
}

TEST_F(RecorderSwitchPanes, DiskPaneListsSavesAndFormats)
{
    auto* pane = openPane<DiskInfoViewController>("DiskInfoViewController");
    // No value of d1 is given, yet two rows are expected: the edit is laid over the recorder's own
    // reply, which supplies the first disk.
    replyValues(NVR_CFG_DISK_CONFIG, ConfigAccess::Read,
        { { "d2Status", "2" }, { "d2Type", "2" }, { "d2Busy", "1" }, { "d2CanFormat", "1" },
            { "d2TotalSpace", "4294967296" }, { "previewTime", "30" }, { "diskRewrite", "2" } });
    ASSERT_TRUE(fetched(pane));
    ASSERT_EQ(pane->diskInfoTV()->rowCount(), 2);
    EXPECT_EQ(pane->objectValue(QStringLiteral("status"), 0).toString(), text("Video Disk"));
    EXPECT_EQ(pane->objectValue(QStringLiteral("status"), 1).toString(), text("Recording"));
    EXPECT_EQ(pane->objectValue(QStringLiteral("type"), 1).toString(), text("USB Drive"));
    EXPECT_EQ(pane->objectValue(QStringLiteral("total"), 1).toString(), QStringLiteral("4096.00GB"));
    // Values no item carries: no selection, written back as read.
    EXPECT_EQ(pane->previewTimeBtn()->currentIndex(), -1);
    EXPECT_EQ(pane->diskRewriteBtn()->currentIndex(), -1);
    savePicture(pane, QStringLiteral("nvr-disks-busy-usb"));
    ASSERT_TRUE(saved(pane));
    // Both pop-ups are at -1 and cannot supply a value, so 30 and 2 have to come from the record
    // that was read. Otherwise a save would change settings the user never touched.
    EXPECT_EQ(sent<NvrDiskConfig>(NVR_CFG_DISK_CONFIG).back().previewTime, 30);
    EXPECT_EQ(sent<NvrDiskConfig>(NVR_CFG_DISK_CONFIG).back().diskRewrite, 2);

    // {1, 3} saved and read back.
    simulated(kRecorder).clearConfigSteering();
    pane->diskRewriteBtn()->setCurrentIndex(1);
    pane->previewTimeBtn()->setCurrentIndex(3);
    ASSERT_TRUE(saved(pane));
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->diskRewriteBtn()->currentIndex(), 1);
    EXPECT_EQ(pane->previewTimeBtn()->currentIndex(), 3);

    // Format: no row, Cancel, then success.
    dialogs->shown.clear();
    // With no row selected the pane answers at once and sends nothing, so no answer is queued and
    // there is no wait.
    pane->formatDisk();
    EXPECT_EQ(alerts(), QStringList { alertText("DiskInfo_Formatdisk_Failed", "DiskInfo_Select_Disk") });
    pane->diskInfoTV()->selectRow(0);
    EXPECT_TRUE(pane->formatBtn()->isEnabled());
    // The answer has to be in the queue before formatDisk() asks for confirmation.
    dialogs->answers.push_back(kAnswerCancel);
    pane->formatDisk();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf(NVR_CFG_DISK_FORMAT, true), 0);
    // Makes the free space differ from the total, so that the equality at the end shows that the
    // format took place.
    setValue(NVR_CFG_DISK_CONFIG, "d1FreeSpace", "5");
    dialogs->answers.push_back(kAnswerOk);
    dialogs->shown.clear();
    pane->formatDisk();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(alerts().back(), alertText("DiskInfo_Formatdisk_Success", nullptr));
    EXPECT_EQ(value(NVR_CFG_DISK_CONFIG, "d1FreeSpace"), value(NVR_CFG_DISK_CONFIG, "d1TotalSpace"));
}

// A format started while a Save is on its way (the format button stays usable): the Save's
// failure is still shown.
TEST_F(RecorderSwitchPanes, DiskSaveFailureShowsAlsoWhenAFormatFollows)
{
    auto* pane = openPane<DiskInfoViewController>("DiskInfoViewController");
    ASSERT_TRUE(fetched(pane));
    // The save's answer is held back for 300 ms and is a failure, so it comes in after the format
    // has been started.
    simulated(kRecorder).delayConfig(
        NVR_CFG_DISK_CONFIG, ConfigAccess::Write, std::chrono::milliseconds(300));
    simulated(kRecorder).failConfig(NVR_CFG_DISK_CONFIG, ConfigAccess::Write, NET_RET_SYSTEM_BUSY);
    dialogs->shown.clear();
    // requestPush() starts the save and returns, while saved() would wait for its end and leave
    // nothing for the format to overlap.
    pane->requestPush();
    pane->diskInfoTV()->selectRow(0);
    dialogs->answers.push_back(kAnswerOk);
    pane->formatDisk();
    ASSERT_TRUE(waitIdle());
    // The list is searched rather than compared whole, as the order in which the two outcomes are
    // shown is not part of this test.
    EXPECT_TRUE(alerts().contains(alertText("KOV_Failed_Set_Settings", "KOV_TimeOut")))
        << alerts().join("; ").toStdString();
    EXPECT_TRUE(alerts().contains(alertText("DiskInfo_Formatdisk_Success", nullptr)));
}

TEST_F(RecorderSwitchPanes, DiskFormatRefusedWhenBusyOrGone)
{
    auto* pane = openPane<DiskInfoViewController>("DiskInfoViewController");
    setValue(NVR_CFG_DISK_CONFIG, "d1Busy", "1");
    ASSERT_TRUE(fetched(pane));
    pane->diskInfoTV()->selectRow(0);
    dialogs->answers.push_back(kAnswerOk);
    pane->formatDisk();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(alerts().back(), alertText("DiskInfo_Formatdisk_Failed", "KOV_TimeOut"));
    // The row went with a Refresh: the selection alert, nothing sent.
    setValue(NVR_CFG_DISK_CONFIG, "d1Status", "0");
    ASSERT_TRUE(fetched(pane));
    // Counted at this point because the refused format above may have been logged as a request
    // already.
    const int formats = countOf(NVR_CFG_DISK_FORMAT, true);
    pane->formatDisk();
    EXPECT_EQ(alerts().back(), alertText("DiskInfo_Formatdisk_Failed", "DiskInfo_Select_Disk"));
    EXPECT_EQ(countOf(NVR_CFG_DISK_FORMAT, true), formats);
}

} // namespace
