// The live view's command layer over simulated devices: what the tree's and the grid's
// menus offer by item, user and device, what their items do, the editor sheets they
// open and what their ends store, SD-card playback, drags between cells, page polling,
// the fixed PTZ divider and the lock check.

#include "tests/liveview/LiveCommandsFixture.h"

#include "liveview/LiveViewClasses.h"
#include "liveview/SdPlaybackWindowRegistry.h"

#include "admin/DeviceConnectionSettingSheetController.h"
#include "admin/DeviceSettingSheetController.h"
#include "admin/GroupEditorSheet.h"
#include "core/model/DatabaseOperation.h"
#include "core/model/Poll.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>

using namespace lvtest;
using namespace std::chrono_literals;

namespace {

// A stand-in of a group editor: a name field, Done and Cancel; the test sets what the sheet answers.
class TestGroupSheet : public QDialog, public GroupEditorSheet {
public:
    // The controller makes the sheet through a registered factory, so a test never holds it
    // directly. Recording this in last gives the test its way to the fields and buttons. The
    // widgets are children of the dialog and go with it.
    explicit TestGroupSheet(QWidget* parent)
        : QDialog(parent)
        , name(new QLineEdit(this))
        , done(new QPushButton(QStringLiteral("Done"), this))
        , cancel(new QPushButton(QStringLiteral("Cancel"), this))
    {
        // The typed name is written into the group before accept(), so whatever runs on acceptance
        // already reads the new name. setGroup() must have been called with a group first. The
        // field is not filled from that group, so Done without typing gives the group an empty
        // name.
        connect(done, &QPushButton::clicked, this, [this] {
            m_group->name = name->text();
            accept();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        last = this;
    }
    // Clears the pointer only if it still refers to this sheet. When a newer sheet was made before
    // the older one is destroyed, last goes on pointing to the newer one.
    ~TestGroupSheet() override
    {
        if (last == this)
            last = nullptr;
    }
    QDialog& dialog() override { return *this; }
    // The group is shared, not copied: the name that Done writes also shows in the object the
    // caller passed in.
    void setGroup(std::shared_ptr<Group> group) override { m_group = std::move(group); }
    std::shared_ptr<Group> group() const override { return m_group; }
    // Membership and polling answers come from the static lists at the moment of the call, so a
    // test can set them before the sheet exists or while it is open.
    QList<std::shared_ptr<CDevice>> groupInDevices() const override { return in; }
    QList<std::shared_ptr<CDevice>> groupOutDevices() const override { return out; }
    QList<std::shared_ptr<Poll>> polls() const override { return entries; }

    // The sheet made last, or null once that one is destroyed. Tests check it for null to prove
    // that no editor was opened.
    static inline TestGroupSheet* last = nullptr;
    // Shared by all sheets of the process, since the test has to fill them before the controller
    // creates a sheet. They keep their contents from one test to the next unless cleared.
    static inline QList<std::shared_ptr<CDevice>> in, out;
    static inline QList<std::shared_ptr<Poll>> entries;
    QLineEdit* name;
    QPushButton* done;
    QPushButton* cancel;

private:
    // Null until setGroup() is called.
    std::shared_ptr<Group> m_group;
};

class LiveCommands : public LiveCommandsFixture {
protected:
    void SetUp() override
    {
        LiveCommandsFixture::SetUp();
        registerLiveViewClasses();
        for (const char* name : { "AddDeviceGroupSheetController", "AddPollingGroupSheetController" })
            GroupEditorSheetRegistry::shared().registerClass(
                QString::fromLatin1(name), [](QWidget* parent) -> std::unique_ptr<GroupEditorSheet> {
                    return std::make_unique<TestGroupSheet>(parent);
                });
        // These statics outlive a test. Without the reset, the members or entries set by one test
        // would be stored by the next one that presses Done.
        TestGroupSheet::in.clear();
        TestGroupSheet::out.clear();
        TestGroupSheet::entries.clear();
    }
    void TearDown() override
    {
        // The factory registered in the SD playback test holds references to that test's local
        // variables. Dropping it here covers a test that an assertion ended before its own
        // unregister call.
        SdPlaybackWindowRegistry::shared().unregisterClass(QStringLiteral("SdPlaybackController"));
        LiveCommandsFixture::TearDown();
    }
    // A user of a new user group of `level`, or of a user group that does not exist.
    void logInAs(std::optional<UserLevel> level)
    {
        // The counter keeps group names apart when the same level is logged in repeatedly: a level
        // with value 0 gives "level0-1" the first time and "level0-2" if it is asked for again at
        // once.
        static int made = 0;
        const int groupId = level
            ? db().insertUserGroup(QStringLiteral("level%1-%2").arg(int(*level)).arg(++made),
                QStringLiteral(""), QStringLiteral(""), int(*level))
            : 9999;
        // A failed insert must not pass for a user group. The assertion leaves only this helper,
        // with app.user unchanged; the calling test goes on and has to notice by its own checks.
        ASSERT_GE(groupId, 0);
        app.user = KOVUser(-1, QStringLiteral("someone"), QString(), QString(), groupId);
    }
    // SD logins run in the background and are counted for the whole class, not per controller.
    // Returns false if some are still pending after 15 seconds.
    bool sdLoginsDone()
    {
        return kovtest::waitUntil([] { return VideoMonitoringController::sdLoginsInFlight() == 0; }, 15s);
    }
};

// Turns a braced list into a vector inside the EXPECT macros. A bare braced list there would be
// split at its commas into several macro arguments.
std::vector<int> tags(std::initializer_list<int> list) { return list; }

} // namespace

// The tree menu's items by item, user level and device state.
TEST_F(LiveCommands, TreeMenuOffersItsItemsByItemUserAndDevice)
{
    // Groups, devices and the unreachable camera are stored before makeController(), so the tree
    // has them from the start and no refetch is needed. The polling entry names a channel of the
    // Dome and therefore follows storeAll().
    const auto group = storeGroup(QStringLiteral("Yard group"), GroupTypeDevice);
    storeAll();
    const auto polling = storePolling(QStringLiteral("Tour"), { { channelIdOf(door), 5 } });
    const auto offline = storeUnreachable(QStringLiteral("Away"), DeviceTypeIPC, 1);
    makeController();
    ASSERT_TRUE(deviceOnline(door));
    ASSERT_TRUE(deviceOnline(yard));
    ASSERT_TRUE(deviceOnline(nvr));
    const auto domeNode = VideoMonitoringController::findDevice(door->uniqueId, root());
    const auto boxNode = VideoMonitoringController::findDevice(yard->uniqueId, root());
    const auto nvrNode = VideoMonitoringController::findDevice(nvr->uniqueId, root());
    const auto awayNode = VideoMonitoringController::findDevice(offline->uniqueId, root());

    // What is shown depends on the item alone, what is enabled also on the user. Tags as the tests
    // below use them: 0 add device, 1 and 2 new device or polling group, 3 and 4 preview all and
    // stop all, 5 remove all, 6 and 9 edit a group, 8 polling on or off, 11 preview, 12 settings,
    // 13 connection, 14 remove, 15 SD card. The offline camera still shows 12, but not even an
    // administrator may use it.
    struct Row {
        const char* what;
        std::shared_ptr<TreeNode> item;
        std::vector<int> shown, adminEnabled, otherEnabled;
    } rows[] = {
        { "nothing", nullptr, {}, {}, {} },
        { "root", root(), tags({ 0, 1, 2, 3, 4, 5 }), tags({ 0, 1, 2, 3, 4, 5 }), tags({ 3, 4 }) },
        { "device group", treeGroup(group->uniqueId), tags({ 6, 7 }), tags({ 6, 7 }), {} },
        { "polling group", treeGroup(polling->uniqueId), tags({ 8, 9, 10 }), tags({ 8, 9, 10 }),
            tags({ 8 }) },
        { "camera with SD card", domeNode, tags({ 11, 12, 13, 14, 15 }), tags({ 11, 12, 13, 14, 15 }),
            tags({ 11, 12, 15 }) },
        { "camera without", boxNode, tags({ 11, 12, 13, 14 }), tags({ 11, 12, 13, 14 }), tags({ 11, 12 }) },
        { "offline camera", awayNode, tags({ 11, 12, 13, 14 }), tags({ 11, 13, 14 }), tags({ 11 }) },
        { "recorder", nvrNode, tags({ 12, 13, 14 }), tags({ 12, 13, 14 }), tags({ 12 }) },
        { "channel", treeChannel(channelIdOf(nvr, 2)), tags({ 11 }), tags({ 11 }), tags({ 11 }) },
    };
    // The last user belongs to a group id that was never inserted. His level cannot be read, and
    // the menu must then grant no more than it grants an operator or guest.
    const std::pair<const char*, std::optional<UserLevel>> users[]
        = { { "administrator", UserLevelAdmin }, { "operator", UserLevelOperator },
              { "guest", UserLevelGuest }, { "unreadable user group", std::nullopt } };
    for (const auto& [who, level] : users) {
        logInAs(level);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(who) + ", " + row.what);
            // The menu is one object refreshed in place, so it has to be updated again for each
            // user and item before its tags are read.
            QMenu& menu = treeMenu(row.item);
            EXPECT_EQ(shownTags(menu), row.shown);
            // An empty optional compares unequal to UserLevelAdmin, so the user without a readable
            // group is held to the same column as operator and guest.
            EXPECT_EQ(enabledTags(menu), level == UserLevelAdmin ? row.adminEnabled : row.otherEnabled);
        }
    }
    // The loop ends with the unreadable group logged in. The administrator must return before the
    // polling check: for other users item 9 is disabled anyway, and the check below would pass
    // without proving anything.
    logInAs(UserLevelAdmin);
    widgettest::saveArtifact(treeMenu(root()).grab().toImage(), QStringLiteral("live-tree-menu-root"));
    widgettest::saveArtifact(treeMenu(domeNode).grab().toImage(), QStringLiteral("live-tree-menu-camera"));

    // Polling: checked while it polls, and then it cannot be edited.
    controller->performBeginPolling(treeGroup(polling->uniqueId), -1);
    // Check mark and enabling are worked out when the menu is refreshed, so the menu is fetched
    // anew after polling has begun.
    QMenu& menu = treeMenu(treeGroup(polling->uniqueId));
    EXPECT_TRUE(action(menu, 8)->isChecked());
    EXPECT_FALSE(action(menu, 9)->isEnabled());
    controller->performStopPolling(treeGroup(polling->uniqueId));
}

TEST_F(LiveCommands, RemoveAllIsDisabledWithAnEmptyTree)
{
    makeController();
    // The root of a filled tree offers 0 to 5 to an administrator; with nothing to remove, 5 drops
    // out and the rest stays enabled.
    EXPECT_EQ(enabledTags(treeMenu(root())), tags({ 0, 1, 2, 3, 4 }));
}

// The grid menu by the selected cell; SD-card playback without an online test.
TEST_F(LiveCommands, GridMenuFollowsTheSelectedCell)
{
    SetUpScreen();
    const auto polling = storePolling(QStringLiteral("Tour"), { { channelIdOf(hall), 5 } });
    // The polling group was stored after the controller had built its tree, so the tree must be
    // read again before treeGroup() can find it.
    controller->refetch();
    // The cells are filled without being selected, because the loop below selects them one after
    // the other. With a page size of 4, cells 0 to 2 are used and cell 3 stays empty.
    playIn(channelIdOf(door), 0, false);
    playIn(channelIdOf(yard), 1, false);
    controller->performBeginPolling(treeGroup(polling->uniqueId), 2);
    ASSERT_TRUE(cellBecomes(2, VideoStatePlaying));
    // The columns stand for tags 3, 4 and 5 of the grid menu. Close and settings are always shown
    // and merely disabled, so isEnabled() is read for them; the SD-card item disappears, so
    // isVisible() is.
    struct Row {
        const char* what;
        int viewId;
        bool close, settings, sd;
    } rows[] = { { "camera with SD card", 0, true, true, true }, { "camera without", 1, true, true, false },
        { "polling group", 2, true, false, false }, { "empty cell", 3, false, false, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        selectCell(row.viewId);
        QMenu& menu = gridMenu();
        EXPECT_EQ(action(menu, 3)->isEnabled(), row.close);
        EXPECT_EQ(action(menu, 4)->isEnabled(), row.settings);
        EXPECT_EQ(action(menu, 5)->isVisible(), row.sd);
    }
    // The loop left the empty cell 3 selected. The picture and the close command further down both
    // act on the selected cell, which has to be the Dome's.
    selectCell(0);
    widgettest::saveArtifact(gridMenu().grab().toImage(), QStringLiteral("live-grid-menu-camera"));

    // Hide toolbar and full screen follow the grid; close empties the cell.
    triggerGrid(0);
    EXPECT_TRUE(grid().isHideToolbar());
    EXPECT_TRUE(action(gridMenu(), 0)->isChecked());
    // Tag 0 is a toggle: the second trigger restores the toolbar.
    triggerGrid(0);
    EXPECT_FALSE(grid().isHideToolbar());
    triggerGrid(3);
    EXPECT_TRUE(grid().isFreeView(0));
    controller->performStopPolling(treeGroup(polling->uniqueId));
}

// Preview on and off, preview all and stop all, polling on and off, add device.
TEST_F(LiveCommands, TreeItemsPreviewPollAndAddDevices)
{
    SetUpScreen();
    const auto polling = storePolling(QStringLiteral("Tour"), { { channelIdOf(hall), 5 } });
    controller->refetch();
    const auto domeNode = VideoMonitoringController::findDevice(door->uniqueId, root());
    // The same tag starts and stops the preview, depending on the current state. The menu is
    // refreshed in between to see the check mark follow.
    triggerTree(domeNode, 11);
    EXPECT_TRUE(own(channelIdOf(door))->isPlay());
    EXPECT_TRUE(action(treeMenu(domeNode), 11)->isChecked());
    triggerTree(domeNode, 11);
    EXPECT_FALSE(own(channelIdOf(door))->isPlay());

    triggerTree(treeGroup(polling->uniqueId), 8);
    EXPECT_TRUE(controller->pollingState(polling->uniqueId)->isPlay());
    triggerTree(treeGroup(polling->uniqueId), 8);
    EXPECT_FALSE(controller->pollingState(polling->uniqueId)->isPlay());

    // Preview all covers three cameras and eight recorder channels, 11 in total, which fit on one
    // page of 16. The recorder's channel 7 is the last of its eight, so it stands for the whole
    // run.
    grid().setPageSize(16);
    triggerTree(root(), 3);
    EXPECT_TRUE(own(channelIdOf(nvr, 7))->isPlay());
    triggerTree(root(), 4);
    EXPECT_FALSE(own(channelIdOf(nvr, 7))->isPlay());

    triggerTree(root(), 0);
    EXPECT_EQ(app.addDeviceCalls, 1);
    // The play flag turns off in the controller at once, while closing the stream takes time.
    // Waiting on the simulator shows that the stop reached the device.
    ASSERT_TRUE(streamsBecome(kDoor, 0));
}

TEST_F(LiveCommands, RemovingDevicesAsksFirst)
{
    SetUpScreen();
    const auto domeNode = VideoMonitoringController::findDevice(door->uniqueId, root());
    // One answer is used up per question: 0 refuses and the device stays, 1 confirms and it goes.
    // A command that did not ask would already fail the first check.
    dialogs->answers = { 0, 1 };
    triggerTree(domeNode, 14);
    EXPECT_TRUE(VideoMonitoringController::findDevice(door->uniqueId, root()));
    triggerTree(domeNode, 14);
    // Lets work queued on the main thread run before the tree is read.
    drainMainQueue();
    EXPECT_FALSE(VideoMonitoringController::findDevice(door->uniqueId, root()));
    EXPECT_EQ(dialogs->shown.back().alert.message,
        KOVLocalizedString(QStringLiteral("VideoMonitoring_Removedevices_Tip")));

    dialogs->answers = { 0, 1 };
    triggerTree(root(), 5);
    // The Dome is already gone, so a refused remove all leaves Box, Hall and the recorder: three.
    EXPECT_EQ(db().fetchDevices().size(), 3);
    triggerTree(root(), 5);
    drainMainQueue();
    EXPECT_TRUE(db().fetchDevices().isEmpty());
    EXPECT_TRUE(root()->children.isEmpty());
}

// A new device group: Done stores it with its members (and releases the non-members), Cancel
// nothing, a failed insert the alert and nothing else; only one editor at a time.
TEST_F(LiveCommands, DeviceGroupSheetStoresTheGroupAndItsDevices)
{
    SetUpScreen();
    DatabaseNotices notices;
    triggerTree(root(), 1);
    ASSERT_TRUE(TestGroupSheet::last);
    // A QPointer becomes null when the dialog is destroyed, so holding it here cannot leave a
    // dangling pointer after Cancel.
    QPointer<QDialog> first = controller->settingController();
    EXPECT_EQ(first.data(), TestGroupSheet::last);
    // Tag 2 would open the polling group editor. The controller keeps a single sheet for all
    // editors, so a different kind is refused as well.
    triggerTree(root(), 2);
    EXPECT_EQ(controller->settingController(), first.data()) << "a second editor is refused";
    widgettest::saveArtifact(
        controller->view()->window()->grab().toImage(), QStringLiteral("live-group-sheet"));
    TestGroupSheet::last->cancel->click();
    // No wait is needed: the controller lets go of the sheet while the click is still being
    // handled.
    EXPECT_EQ(controller->settingController(), nullptr);
    EXPECT_EQ(db().fetchGroups().size(), 0);

    // With these two as members, the stored group must come back with exactly two devices.
    TestGroupSheet::in = { door, yard };
    triggerTree(root(), 1);
    TestGroupSheet::last->name->setText(QStringLiteral("Front"));
    TestGroupSheet::last->done->click();
    drainMainQueue();
    const auto groups = db().fetchGroups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first()->name, QStringLiteral("Front"));
    EXPECT_EQ(db().fetchDevicesWithGroup(groups.first()).size(), 2);
    EXPECT_EQ(notices.operations.back(), 5);

    // Editing it: the non-members leave.
    TestGroupSheet::in = { door };
    // The non-members are the stored members less the Dome, which leaves the Box. They are
    // compared by id, because devices fetched from the database need not be the same objects as
    // door and yard.
    TestGroupSheet::out = db().fetchDevicesWithGroup(groups.first());
    TestGroupSheet::out.removeIf([&](const auto& device) { return device->uniqueId == door->uniqueId; });
    triggerTree(treeGroup(groups.first()->uniqueId), 6);
    // The name field was left blank, so the group is looked up as the only one stored and checked
    // by its members, not by its name.
    TestGroupSheet::last->done->click();
    EXPECT_EQ(db().fetchDevicesWithGroup(db().fetchGroups().first()).size(), 1);

    // The trigger makes SQLite refuse each new row in t_group while updates still pass, so the
    // next Done fails inside the store itself.
    execSql(QStringLiteral(
        "create trigger refuse before insert on t_group begin select raise(abort, 'no'); end"));
    // Counted before the attempt, since earlier stores have posted notices too. An unchanged count
    // afterwards proves that a failed insert announces no change.
    const size_t noticesBefore = notices.operations.size();
    triggerTree(root(), 1);
    TestGroupSheet::last->done->click();
    EXPECT_EQ(dialogs->shown.back().alert.message,
        KOVLocalizedString(QStringLiteral("VideoMonitoring_Addgroup_Failed")));
    EXPECT_EQ(dialogs->shown.back().alert.informative,
        KOVLocalizedString(QStringLiteral("VideoMonitoring_persistenterror")));
    EXPECT_EQ(notices.operations.size(), noticesBefore);
    EXPECT_EQ(controller->settingController(), nullptr);
}

// Editing a polling group stores it anew (a new id); a failed store keeps the old group and entries.
TEST_F(LiveCommands, PollingGroupSheetSavesAllOrNothing)
{
    SetUpScreen();
    const auto polling = storePolling(QStringLiteral("Tour"), { { channelIdOf(hall), 5 } });
    controller->refetch();
    const int oldId = polling->uniqueId;
    // Two new entries with waits of 7 and 9 seconds replace the single one for the Hall. The
    // differing waits let the trigger further down refuse just one of them.
    TestGroupSheet::entries = { std::make_shared<Poll>(-1, nullptr, channelIdOf(door), 7, 0),
        std::make_shared<Poll>(-1, nullptr, channelIdOf(yard), 9, 1) };
    triggerTree(treeGroup(oldId), 9);
    TestGroupSheet::last->done->click();
    auto groups = db().fetchGroups();
    ASSERT_EQ(groups.size(), 1);
    // The id must change, so code that kept the old id across an edit would look for a group that
    // no longer exists. The tree has to know the new one without an explicit refetch.
    EXPECT_NE(groups.first()->uniqueId, oldId);
    EXPECT_EQ(db().fetchPollsWithGroup(groups.first()).size(), 2);
    EXPECT_TRUE(treeGroup(groups.first()->uniqueId));

    const int newId = groups.first()->uniqueId;
    // Only the entry with a wait of 9 is refused. The one with 7 comes first in the list and
    // passes, so the store fails half way and must take back what it has already done.
    execSql(QStringLiteral("create trigger refuse before insert on t_poll when new.wait_sec = 9 begin select "
                           "raise(abort, 'no'); end"));
    triggerTree(treeGroup(newId), 9);
    TestGroupSheet::last->done->click();
    EXPECT_EQ(dialogs->shown.back().alert.message,
        KOVLocalizedString(QStringLiteral("VideoMonitoring_Addgroup_Failed")));
    groups = db().fetchGroups();
    ASSERT_EQ(groups.size(), 1);
    // Same id and both entries: neither the removal of the old group nor the part already written
    // may remain after the failure.
    EXPECT_EQ(groups.first()->uniqueId, newId);
    EXPECT_EQ(db().fetchPollsWithGroup(groups.first()).size(), 2);
}

// The connection sheet renames the channels after the device's new name, for a camera and a
// recorder; Cancel changes nothing; a store that fails shows the persistence alert.
TEST_F(LiveCommands, ConnectionSheetRenamesTheChannels)
{
    SetUpScreen();
    DatabaseNotices notices;
    for (const auto& [device, renamed] : std::vector<std::pair<std::shared_ptr<CDevice>, QString>> {
             { door, QStringLiteral("Porch") }, { nvr, QStringLiteral("Hub_CH3") } }) {
        SCOPED_TRACE(device->name.toStdString());
        const auto node = VideoMonitoringController::findDevice(device->uniqueId, root());
        // Opens the connection sheet. Each round needs the sheet of the round before to be gone,
        // as the controller refuses a second one.
        triggerTree(node, 13);
        auto* sheet = qobject_cast<DeviceConnectionSettingSheetController*>(controller->settingController());
        ASSERT_TRUE(sheet);
        sheet->nameTF()->setText(
            device->type == DeviceTypeNVR ? QStringLiteral("Hub") : QStringLiteral("Porch"));
        sheet->okButton()->click();
        // OK does not close the sheet at once, so the controller is watched until it has released
        // it. Only then is the database read.
        ASSERT_TRUE(kovtest::waitUntil([&] { return controller->settingController() == nullptr; }));
        drainMainQueue();
        // Device and channels are read back from the database, so the check does not rest on
        // objects the sheet may have changed in memory.
        const auto channels = db().fetchChannelsWithDevice(
            db().fetchDeviceWithEntity(QStringLiteral("id"), QString::number(device->uniqueId)));
        ASSERT_FALSE(channels.isEmpty());
        // A recorder's channels are called after the device and their number counted from one: the
        // last of eight has index 7 and becomes Hub_CH8. A camera has one channel, which takes the
        // plain device name, Porch.
        EXPECT_EQ(channels.last()->name, device->type == DeviceTypeNVR ? QStringLiteral("Hub_CH8") : renamed);
        EXPECT_EQ(notices.operations.back(), 5);
    }
    const auto node = VideoMonitoringController::findDevice(yard->uniqueId, root());
    triggerTree(node, 13);
    auto* sheet = qobject_cast<DeviceConnectionSettingSheetController*>(controller->settingController());
    ASSERT_TRUE(sheet);
    sheet->nameTF()->setText(QStringLiteral("Gone"));
    sheet->cancelButton()->click();
    // The name was typed but not confirmed, so the stored one is still Box.
    EXPECT_EQ(db().fetchDeviceWithEntity(QStringLiteral("id"), QString::number(yard->uniqueId))->name,
        QStringLiteral("Box"));

    // From here on updates of t_device fail while reads still work, so the sheet opens normally
    // and only its store is refused.
    execSql(QStringLiteral(
        "create trigger refuse before update on t_device begin select raise(abort, 'no'); end"));
    triggerTree(VideoMonitoringController::findDevice(yard->uniqueId, root()), 13);
    sheet = qobject_cast<DeviceConnectionSettingSheetController*>(controller->settingController());
    ASSERT_TRUE(sheet);
    sheet->nameTF()->setText(QStringLiteral("Gone"));
    sheet->okButton()->click();
    // The sheet closes after a failed store too. The alert is looked at only then, since the store
    // runs some time after the click.
    ASSERT_TRUE(kovtest::waitUntil([&] { return controller->settingController() == nullptr; }));
    EXPECT_EQ(dialogs->shown.back().alert.message,
        KOVLocalizedString(QStringLiteral("VideoMonitoring_Updatedevice_Failed")));
}

// The settings sheet opens once its session is held; a second request while the first is pending,
// or while the sheet is open, does nothing; a device that cannot be reached says so.
TEST_F(LiveCommands, DeviceSettingsSheetOpensOnceItsSessionIsHeld)
{
    // Stored before SetUpScreen() builds the controller, so the unreachable camera is in the tree
    // from the start.
    const auto away = storeUnreachable(QStringLiteral("Away"), DeviceTypeIPC, 1);
    SetUpScreen();
    const auto domeNode = VideoMonitoringController::findDevice(door->uniqueId, root());
    triggerTree(domeNode, 12);
    // The session is still being opened and there is no sheet yet. This flag alone has to keep
    // other editors out in the meantime.
    EXPECT_TRUE(controller->isOpeningConfigSetting());
    triggerTree(root(), 1);
    EXPECT_EQ(TestGroupSheet::last, nullptr) << "no other editor while the settings sheet is coming";
    ASSERT_TRUE(kovtest::waitUntil([&] { return controller->settingController() != nullptr; }, 15s));
    auto* sheet = qobject_cast<DeviceSettingSheetController*>(controller->settingController());
    ASSERT_TRUE(sheet);
    // With the sheet open the request must return without starting a session, which the flag
    // staying false shows.
    controller->performConfigSetting(door);
    EXPECT_FALSE(controller->isOpeningConfigSetting());
    // The sheet starts background work of its own. It is allowed to finish before the sheet is
    // closed, so nothing is still running for a closed sheet.
    ASSERT_TRUE(kovtest::waitUntil([] { return DeviceSettingSheetController::filtersInFlight() == 0; }, 15s));
    sheet->done(1);
    EXPECT_EQ(controller->settingController(), nullptr);

    controller->performConfigSetting(VideoMonitoringController::findDevice(away->uniqueId, root()));
    // Failure must clear the flag as well, otherwise no editor could be opened any more. The limit
    // is longer than above because the attempt has to run into its failure first.
    ASSERT_TRUE(kovtest::waitUntil([&] { return !controller->isOpeningConfigSetting(); }, 20s));
    EXPECT_EQ(dialogs->shown.back().alert.message,
        KOVLocalizedString(QStringLiteral("VideoMonitoring_Device_Unreachable")));
    EXPECT_EQ(controller->settingController(), nullptr);
}

// SD-card playback: a login of its own handed to the window's factory; without a window the handle
// is logged out; a failed login shows the library's message.
TEST_F(LiveCommands, SdPlaybackHandsItsOwnLoginToTheWindow)
{
    const auto away = storeUnreachable(QStringLiteral("Away"), DeviceTypeIPC, 1);
    SetUpScreen();
    // The device already has connections from being online, so the login is recognised by the
    // difference to this count.
    int connections = sim(kDoor).connectionCount();
    std::shared_ptr<CDevice> given;
    int64_t handle = -1;
    QPointer<QWidget> window;
    SdPlaybackWindowRegistry::shared().registerClass(QStringLiteral("SdPlaybackController"),
        [&](std::shared_ptr<CDevice> device, int64_t login) -> std::unique_ptr<QWidget> {
            // The handle belongs to the window from here on, and the controller does not log it
            // out. This window only notes it, so the test logs out itself further down.
            given = device;
            handle = login;
            // A window that deletes itself after its close, as the SD-card window does.
            auto made = std::make_unique<QWidget>();
            made->setAttribute(Qt::WA_DeleteOnClose);
            // The unique_ptr passes to the caller, yet the window deletes itself on close, so the
            // caller must have released it by then. The QPointer turns null at the deletion and
            // makes it visible to the test.
            window = made.get();
            return made;
        });
    triggerTree(VideoMonitoringController::findDevice(door->uniqueId, root()), 15);
    ASSERT_TRUE(sdLoginsDone());
    ASSERT_TRUE(given);
    EXPECT_EQ(given->uniqueId, door->uniqueId);
    EXPECT_GE(handle, 0);
    // Exactly one more connection: playback logs in for itself and does not borrow the session
    // that keeps the device online.
    EXPECT_TRUE(kovtest::waitUntil([&] { return sim(kDoor).connectionCount() == connections + 1; }));
    DispatchCenter::logoutDeviceSync(door.get(), handle);
    EXPECT_TRUE(kovtest::waitUntil([&] { return sim(kDoor).connectionCount() == connections; }, 15s));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->close();
    // Qt deletes such a window by a deferred event, not inside close(), hence the wait.
    EXPECT_TRUE(kovtest::waitUntil([&] { return window.isNull(); }));

    // With no class registered the login still takes place, but nobody accepts its handle.
    SdPlaybackWindowRegistry::shared().unregisterClass(QStringLiteral("SdPlaybackController"));
    playIn(channelIdOf(door), 0);
    // The preview just started may have changed the number of connections, so the base is taken
    // again.
    connections = sim(kDoor).connectionCount();
    triggerGrid(5);
    ASSERT_TRUE(sdLoginsDone());
    EXPECT_TRUE(kovtest::waitUntil([&] { return sim(kDoor).connectionCount() == connections; }, 15s))
        << "the handle no window took is logged out: " << sim(kDoor).connectionCount() << " " << connections;

    controller->performSdPlayback(VideoMonitoringController::findDevice(away->uniqueId, root()));
    ASSERT_TRUE(sdLoginsDone());
    // The message text comes from the library and is not fixed here; only the warning style and
    // that there is a text are checked.
    EXPECT_EQ(dialogs->shown.back().alert.style, AdminDialogs::Style::Warning);
    EXPECT_FALSE(dialogs->shown.back().alert.message.isEmpty());
}

// Drags between cells: onto an empty cell the object moves, onto an occupied one the two swap,
// onto itself nothing. Over the grid a tree drag may drop only on a free cell.
TEST_F(LiveCommands, CellDragsMoveAndSwap)
{
    SetUpScreen();
    const int domeId = channelIdOf(door), boxId = channelIdOf(yard);
    playIn(domeId, 0, false);
    playIn(boxId, 1, false);
    // One complete drag. Both points are in screen coordinates, as a drag session reports them,
    // and the end falls on the centre of the target cell.
    const auto drag = [&](int from, int to) {
        controller->dragViewDraggingSessionWillBeginAtPoint(grid().view(), nullptr, cellCentre(from));
        controller->dragViewDraggingSessionEndedAtPointOperation(
            grid().view(), nullptr, cellCentre(to), Qt::CopyAction);
    };
    // Asks the controller for its verdict on a drag hovering over a cell. The event wants the
    // position relative to the grid, so the screen point is mapped back. The extra format is what
    // marks a drag as coming from a cell; with text alone it counts as one from the tree.
    const auto validate = [&](int over, bool fromCell) {
        QMimeData data;
        data.setText(QStringLiteral("x"));
        if (fromCell)
            data.setData(VideoMonitoringController::kCellDragFormat, QByteArray("0"));
        QDragMoveEvent event(grid().view()->mapFromGlobal(cellCentre(over)), Qt::CopyAction, &data,
            Qt::LeftButton, Qt::NoModifier);
        return controller->dragViewValidateDrop(grid().view(), &event);
    };
    EXPECT_EQ(validate(1, false), Qt::IgnoreAction) << "a tree drag over an occupied cell";
    EXPECT_EQ(validate(2, false), Qt::CopyAction);
    // The controller learns the source cell when the session begins. Without this it could not
    // tell the drag's own cell 0 from the occupied cell 1, on which a cell drag may drop.
    controller->dragViewDraggingSessionWillBeginAtPoint(grid().view(), nullptr, cellCentre(0));
    EXPECT_EQ(validate(0, true), Qt::IgnoreAction) << "onto its own cell";
    EXPECT_EQ(validate(1, true), Qt::CopyAction);
    EXPECT_TRUE(controller->dragViewDraggingItemsAtPoint(grid().view(), cellCentre(0)));
    // Cell 3 is empty, so there is nothing to drag from it.
    EXPECT_FALSE(controller->dragViewDraggingItemsAtPoint(grid().view(), cellCentre(3)));

    drag(0, 0);
    EXPECT_EQ(own(domeId)->viewId, 0);
    drag(0, 2);
    EXPECT_EQ(own(domeId)->viewId, 2);
    EXPECT_TRUE(grid().isFreeView(0));
    // The Dome now sits in cell 2 and the Box in cell 1. Dropping the first on the second must
    // exchange them: Dome to 1, Box to 2.
    drag(2, 1);
    EXPECT_EQ(own(domeId)->viewId, 1);
    EXPECT_EQ(own(boxId)->viewId, 2);
    // Moving must not end the playback: both channels have to be playing in their new cells.
    EXPECT_TRUE(cellBecomes(1, VideoStatePlaying));
    EXPECT_TRUE(cellBecomes(2, VideoStatePlaying));
}

// A drag from a cell whose channel left the tree moves nothing: not the cell of the drag before it.
TEST_F(LiveCommands, ACellDragThatFindsNothingToMoveMovesNothing)
{
    SetUpScreen();
    const int boxId = channelIdOf(yard), leftId = channelIdOf(nvr, 1);
    playIn(boxId, 1, false);
    playIn(leftId, 2, false);
    // The box is dragged onto its own cell: nothing moves, and that drag is over.
    controller->dragViewDraggingSessionWillBeginAtPoint(grid().view(), nullptr, cellCentre(1));
    controller->dragViewDraggingSessionEndedAtPointOperation(
        grid().view(), nullptr, cellCentre(1), Qt::CopyAction);
    // The channel is disabled directly in the database and the change announced by hand, so the
    // tree drops it while its cell is left as it is.
    execSql(QStringLiteral("update t_channel set isenable = 0 where id = %1").arg(leftId));
    postDatabaseChange(DatabaseOperationDeviceUpdated);
    // These two hold the case under test together: the tree no longer knows the channel, but cell
    // 2 still has it.
    ASSERT_FALSE(treeChannel(leftId));
    ASSERT_EQ(grid().channelWithViewId(2)->uniqueId, leftId);

    // The start finds no channel for cell 2. If the source of the drag before were kept, the Box
    // would now move from cell 1 to cell 3.
    controller->dragViewDraggingSessionWillBeginAtPoint(grid().view(), nullptr, cellCentre(2));
    controller->dragViewDraggingSessionEndedAtPointOperation(
        grid().view(), nullptr, cellCentre(3), Qt::CopyAction);
    EXPECT_EQ(own(boxId)->viewId, 1);
    EXPECT_EQ(grid().channelWithViewId(1)->uniqueId, boxId);
    EXPECT_TRUE(grid().isFreeView(3));
}

// Page polling on, off, and states that mean neither; the grid controls turn pages and sizes.
TEST_F(LiveCommands, GridControlsTurnPagesAndPoll)
{
    makeController();
    controller->pagePolling(1);
    EXPECT_TRUE(controller->pagePollingTimer());
    // A state of 2 must leave the running timer alone; starting with 1 beforehand is what makes a
    // wrong stop visible.
    controller->pagePolling(2);
    EXPECT_TRUE(controller->pagePollingTimer());
    controller->pagePolling(0);
    EXPECT_FALSE(controller->pagePollingTimer());
    controller->togglePageSize(9);
    EXPECT_EQ(grid().pageSize(), 9);
    controller->turnPage(1);
    // Pages begin at multiples of the page size: from 0, one page forward with nine cells starts
    // at 9. An argument of 0 turns back.
    EXPECT_EQ(grid().startViewId(), 9);
    controller->turnPage(0);
    EXPECT_EQ(grid().startViewId(), 0);
    // Seven is not a size the grid offers, so the request is ignored and 9 stays.
    controller->togglePageSize(7);
    EXPECT_EQ(grid().pageSize(), 9);
}

// The PTZ panel stays 466 points high whatever the divider is dragged to, in a window lower
// than the panel the divider stays at 0, and collapsing hides the panel.
TEST_F(LiveCommands, TheDividerKeepsThePTZPanelAt466Points)
{
    makeController(QSize(1100, 800));
    QSplitter* split = controller->splitview();
    // The splitter gets its sizes when the layout runs, so the panel's height is awaited and not
    // read once.
    const auto settled = [&] { return kovtest::waitUntil([&] { return split->sizes().value(1) == 466; }); };
    ASSERT_TRUE(settled());
    split->setSizes({ 100, split->height() - 100 });
    // Setting sizes from code does not send splitterMoved, which Qt emits for a drag of the
    // handle. The test emits it to stand for the operator's drag.
    emit split->splitterMoved(100, 1);
    EXPECT_TRUE(settled());
    // The upper part gets what the panel and the handle leave over: a splitter 800 high with a
    // handle of 5 would put the divider at 800 - 466 - 5 = 329.
    EXPECT_EQ(controller->positionOfDividerAtIndex(0), split->height() - 466 - split->handleWidth());
    EXPECT_EQ(controller->positionOfDividerAtIndex(1), 0);
    savePicture(QStringLiteral("live-ptz-divider"));
    // The panel's fixed height keeps the window from going lower; a split view squeezed below it
    // puts the divider at 0, never above the view.
    split->resize(split->width(), 300);
    // At a height of 300 the subtraction would give a negative position, so the result is held at
    // 0.
    EXPECT_EQ(controller->positionOfDividerAtIndex(0), 0);
    controller->togglePTZ();
    EXPECT_TRUE(controller->collapsed());
    EXPECT_FALSE(controller->ptzPanel()->isVisible());
    controller->togglePTZ();
    EXPECT_FALSE(controller->collapsed());
}

// While the application is locked a click on the tab goes no further and shows the lock alert.
TEST_F(LiveCommands, ClicksWhileLockedShowTheLockAlert)
{
    makeController();
    app.locked = true;
    QWidget* target = controller->outlineView()->viewport();
    // The press goes to the outline's viewport, the widget that gets mouse events in a Qt item
    // view, and carries both the local point and its screen position.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers the press before it returns, so the alert can be read straight away.
    QApplication::sendEvent(target, &press);
    EXPECT_EQ(app.alert().messageText(), QStringLiteral("应用程序已经上锁"));
    EXPECT_EQ(app.alert().informativeText(), QStringLiteral("请先解锁"));
}
