// The device-group and polling-group sheets over the real database: what they offer, how the
// lists move, what Done refuses and what it hands to the opener. The sheets write nothing; the
// polling result is stored with savePollingGroup and read back as the live view reads it.

#include "admin/AddDeviceGroupSheetController.h"
#include "admin/AddPollingGroupSheetController.h"
#include "admin/GroupEditorSheet.h"
#include "admin/GroupEditorSheets.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/model/Poll.h"
#include "platform/foundation/Localization.h"
#include "tests/support/FreshDatabase.h"
#include "tests/support/RecordingAdminDialogs.h"
#include "tests/support/SheetTableTexts.h"
#include "tests/support/TestEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Shared ground for the group sheet tests: a known language, a recorder in place of the admin
// dialogs and an empty database that is opened for each test. The helpers fill the database first
// and then read it back, because a sheet is given a group as the device tree loads it, children
// included, and not the object that addGroup returned.
class GroupSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Expected texts such as "New Group" are written out in English, so the language is fixed
        // before a sheet looks up a string.
        Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
        // From here an alert raised by a sheet lands in `dialogs->shown`, where a test can read
        // its texts and the window it was shown on.
        dialogs = kovtest::RecordingAdminDialogs::install();
        ASSERT_TRUE(kovtest::openFreshDatabase());
    }
    void TearDown() override
    {
        // Objects waiting on deleteLater() are destroyed here, while the recorder and the database
        // connection are still in place for their destructors. Keep this ahead of the two lines
        // below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AdminDialogs::install(nullptr);
        db().disconnect();
    }

    static KOVDatabase& db() { return KOVDatabase::sharedKOVDatabase(); }

    // A stored camera (one channel) or recorder (`channels` channels), in `group` when given.
    std::shared_ptr<CDevice> addDevice(
        const QString& name, int channels, const std::shared_ptr<Group>& group = {})
    {
        // The id starts as -1 and the insert's return value is checked but not copied. Callers
        // that read `uniqueId` afterwards, such as channelId(), rely on the insert setting it on
        // this shared object.
        auto device = std::make_shared<CDevice>(-1, name, channels > 1 ? DeviceTypeNVR : DeviceTypeIPC,
            QStringLiteral("127.0.0.1"), 9000, QStringLiteral("admin"), QStringLiteral("pw"), 554, name,
            QString(), 0, channels, group);
        EXPECT_GT(db().insertDeviceWithChannels(device), 0);
        // A grouped device gets a second write after its insert, since an update needs an existing
        // row. The group must come from addGroup, so that it already carries its stored id.
        if (group) {
            EXPECT_TRUE(db().updateDevice(*device));
        }
        return device;
    }
    std::shared_ptr<Group> addGroup(const QString& name, GroupType type)
    {
        auto group = std::make_shared<Group>(-1, name, type, QString());
        // The new row's id goes back into the object, so the same pointer can be handed to
        // addDevice or its id to storedGroup.
        group->uniqueId = db().insertGroup(*group);
        EXPECT_GT(group->uniqueId, 0);
        return group;
    }
    // The stored group of that id as the device tree reads it, with its children.
    std::shared_ptr<Group> storedGroup(int id)
    {
        // Each call reads the tree afresh, so two calls give separate Group objects for one id.
        // Tests that compare pointers must keep the one they passed to the sheet.
        for (const auto& group : db().fetchDeviceTree().groups) {
            if (group->uniqueId == id)
                return group;
        }
        // An unknown id gives null. Tests that follow the result themselves assert on it first.
        return nullptr;
    }

    static QStringList names(const QTableView* table) { return kovtest::columnTexts(table, "name"); }
    static QStringList column(const QTableView* table, const char* identifier)
    {
        return kovtest::columnTexts(table, identifier);
    }
    static void select(QTableView* table, int row) { table->selectRow(row); }
    // Finds the button by its object name, which makes names like "moveIn" and "done" part of what
    // the sheets must keep. The assertion returns from this helper alone, so a missing button
    // marks the test as failed but the caller goes on. click() does nothing on a disabled button.
    template <typename Sheet> static void press(Sheet& sheet, const char* name)
    {
        auto* button = sheet.template findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    static QString text(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }

    // Set in SetUp. The list of shown alerts grows over a whole test, so loops clear it before
    // each case while single tests count on from earlier alerts.
    kovtest::RecordingAdminDialogs* dialogs = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// Device groups

TEST_F(GroupSheetTest, DeviceGroupSheetShowsTheGroupAndOffersOnlyDevicesOfNoGroup)
{
    // Two groups are needed: Gate in Yard must turn up in neither list while Hall is edited.
    // Garage has four channels but counts as one row, because this sheet lists devices and not
    // channels.
    const auto hall = addGroup(QStringLiteral("Hall"), GroupTypeDevice);
    const auto yard = addGroup(QStringLiteral("Yard"), GroupTypeDevice);
    addDevice(QStringLiteral("Door"), 1, hall);
    addDevice(QStringLiteral("Stairs"), 1, hall);
    addDevice(QStringLiteral("Gate"), 1, yard);
    addDevice(QStringLiteral("Garage"), 4);
    addDevice(QStringLiteral("Porch"), 1);

    // A new group: the fixed name, no members.
    {
        AddDeviceGroupSheetController sheet;
        // The id -1 marks a group that is not stored yet. Its own name is deliberately different
        // from "New Group", so the check shows that the sheet ignores it.
        sheet.setGroup(std::make_shared<Group>(-1, QStringLiteral("ignored"), GroupTypeDevice, QString()));
        EXPECT_EQ(sheet.groupNameTF()->text(), QStringLiteral("New Group"));
        EXPECT_TRUE(names(sheet.groupInTableView()).isEmpty());
        EXPECT_EQ(names(sheet.groupOutTableView()), (QStringList { "Garage", "Porch" }));
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
        sheet.show();
        widgettest::saveArtifact(sheet.grab().toImage(), QStringLiteral("device-group-sheet-new"));
    }
    // A stored group set after the sheet was built: its name and members; the other group's
    // device is never offered.
    AddDeviceGroupSheetController sheet;
    sheet.setGroup(storedGroup(hall->uniqueId));
    EXPECT_EQ(sheet.groupNameTF()->text(), QStringLiteral("Hall"));
    EXPECT_EQ(names(sheet.groupInTableView()), (QStringList { "Door", "Stairs" }));
    // The index column counts rows from 0; it does not show database ids.
    EXPECT_EQ(column(sheet.groupInTableView(), "index"), (QStringList { "0", "1" }));
    EXPECT_EQ(names(sheet.groupOutTableView()), (QStringList { "Garage", "Porch" }));
    EXPECT_EQ(sheet.groupInTableView()->objectName(), QStringLiteral("group_in"));
    EXPECT_EQ(sheet.groupOutTableView()->objectName(), QStringLiteral("group_out"));
    // Column 1 of the member list must stay read-only, unlike the dwell column of the polling
    // sheet, which accepts edits.
    EXPECT_FALSE(sheet.groupInTableView()->model()->flags(sheet.groupInTableView()->model()->index(0, 1))
        & Qt::ItemIsEditable);
    sheet.show();
    widgettest::saveArtifact(sheet.grab().toImage(), QStringLiteral("device-group-sheet-stored"));
}

TEST_F(GroupSheetTest, DeviceGroupMovesAndDone)
{
    const auto hall = addGroup(QStringLiteral("Hall"), GroupTypeDevice);
    addDevice(QStringLiteral("Door"), 1, hall);
    addDevice(QStringLiteral("Stairs"), 1, hall);
    addDevice(QStringLiteral("Porch"), 1);

    AddDeviceGroupSheetController sheet;
    // Kept in a variable because the test later checks that Done changed this very object and that
    // the sheet still returns it.
    const auto group = storedGroup(hall->uniqueId);
    sheet.setGroup(group);
    sheet.show();

    // Without a selection the buttons change nothing.
    press(sheet, "moveIn");
    press(sheet, "moveOut");
    EXPECT_EQ(names(sheet.groupInTableView()), (QStringList { "Door", "Stairs" }));
    EXPECT_EQ(names(sheet.groupOutTableView()), (QStringList { "Porch" }));

    // Door out, Porch in: each moves as the same object, to the end of the other list.
    const std::shared_ptr<CDevice> doorMember = sheet.groupInDevices().at(0);
    select(sheet.groupInTableView(), 0);
    press(sheet, "moveOut");
    // Door was appended behind Porch, so the outside list now reads Porch, Door and row 0 is still
    // Porch. Moving it in puts it behind Stairs, the one member left.
    select(sheet.groupOutTableView(), 0);
    press(sheet, "moveIn");
    EXPECT_EQ(names(sheet.groupInTableView()), (QStringList { "Stairs", "Porch" }));
    EXPECT_EQ(names(sheet.groupOutTableView()), (QStringList { "Door" }));
    EXPECT_EQ(sheet.groupOutDevices().at(0), doorMember);

    // An empty name is refused on the sheet, which stays open; a blank is a name.
    sheet.groupNameTF()->setText(QString());
    press(sheet, "done");
    ASSERT_EQ(dialogs->shown.size(), 1u);
    // The device sheet puts the reason in the alert's main message; the polling sheet puts the
    // same text in the informative part under "Failed".
    EXPECT_EQ(dialogs->shown[0].alert.message, text("AddDeviceGroupSheet_Groupname_Cannotempty"));
    EXPECT_EQ(dialogs->shown[0].window, &sheet);
    EXPECT_TRUE(sheet.isVisible());
    // A refused Done must leave the group untouched, although the name field is already empty.
    EXPECT_EQ(group->name, QStringLiteral("Hall"));
    widgettest::saveArtifact(sheet.grab().toImage(), QStringLiteral("device-group-sheet-moved"));

    sheet.groupNameTF()->setText(QStringLiteral(" "));
    press(sheet, "done");
    // Still one alert, the one from the empty name: the recorder was not cleared, so a second
    // refusal would make it two.
    EXPECT_EQ(dialogs->shown.size(), 1u);
    EXPECT_FALSE(sheet.isVisible());
    // Done ends the dialog with 1, the value of QDialog::Accepted; Cancel ends it with 0.
    EXPECT_EQ(sheet.result(), 1);
    EXPECT_EQ(sheet.group(), group);
    EXPECT_EQ(group->name, QStringLiteral(" "));
    // Nothing was written: Door still names the group in the database.
    EXPECT_EQ(db().fetchDevicesWithGroup(hall).size(), 2);
}

// Typing changes the text field alone. The name reaches the group when Done accepts it, so Cancel
// has nothing to undo.
TEST_F(GroupSheetTest, DeviceGroupCancelLeavesTheGroup)
{
    const auto hall = addGroup(QStringLiteral("Hall"), GroupTypeDevice);
    const auto group = storedGroup(hall->uniqueId);
    AddDeviceGroupSheetController sheet;
    sheet.setGroup(group);
    sheet.show();
    sheet.groupNameTF()->setText(QStringLiteral("Other"));
    press(sheet, "cancel");
    EXPECT_EQ(sheet.result(), 0);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(group->name, QStringLiteral("Hall"));
}

// ---------------------------------------------------------------------------------------------------
// Polling groups

class PollingSheetTest : public GroupSheetTest {
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp, so it has to be called by hand, and first:
        // addDevice needs the open database. TearDown is inherited as it is.
        GroupSheetTest::SetUp();
        m_door = addDevice(QStringLiteral("Door"), 1);
        m_shed = addDevice(QStringLiteral("Shed"), 3);
    }
    // A polling group not stored yet, with entries for channel ids and dwell times.
    static std::shared_ptr<Group> groupWith(const QList<std::pair<int, int>>& entries)
    {
        // Sequence numbers follow the list order from 0. Each poll points back to its group while
        // the group owns the poll; the back link is a weak one, so the two do not keep each other
        // alive.
        auto group = std::make_shared<Group>(-1, QStringLiteral("Round"), GroupTypePolling, QString());
        int sequence = 0;
        for (const auto& [channelId, waitSec] : entries)
            group->children.append(std::make_shared<Poll>(-1, group, channelId, waitSec, sequence++));
        return group;
    }
    // Door's channel (0), then Shed's channels 1 to 3.
    int channelId(int index) const
    {
        // The database counts a device's channels from 0, hence the shift by one: index 1 is
        // Shed's channel 0, which the sheet shows as Shed_CH1, and index 3 is its channel 2.
        return index == 0 ? db().fetchChannelIdWithDeviceId(m_door->uniqueId, 0)
                          : db().fetchChannelIdWithDeviceId(m_shed->uniqueId, index - 1);
    }
    // Sets the dwell cell of `row` as an edit of the cell delivers it.
    static void typeWaitSec(AddPollingGroupSheetController& sheet, int row, const QString& value)
    {
        QAbstractItemModel* model = sheet.pollList()->model();
        // Column 2 is the dwell time. The model must take any text, even "abc", because the value
        // is judged when Done is pressed and not when the cell is edited.
        ASSERT_TRUE(model->setData(model->index(row, 2), value));
    }

    // Kept for their stored ids, from which channelId() looks up the channels.
    std::shared_ptr<CDevice> m_door;
    std::shared_ptr<CDevice> m_shed;
};

TEST_F(PollingSheetTest, DwellTimesAreCheckedAndStoredAsOneReading)
{
    // Both bounds are accepted, 5 and 3600, and their neighbours 4 and 3601 are not. Leading
    // blanks and a plus sign are skipped, and reading stops at the first character after the
    // digits, so "45 s" gives 45. Text without digits is refused, as is a number too large for a
    // 32-bit int.
    const struct {
        const char* typed;
        int stored; // -1: refused
    } cases[] = {
        { "5", 5 },
        { "3600", 3600 },
        { "  +30", 30 },
        { "45 s", 45 },
        { "4", -1 },
        { "3601", -1 },
        { "-20", -1 },
        { "abc", -1 },
        { "", -1 },
        { "99999999999", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->shown.clear();
        AddPollingGroupSheetController sheet;
        // The entry starts at 20, which is none of the expected results, so a stored value can
        // only have come from the typed text.
        sheet.setGroup(groupWith({ { channelId(0), 20 } }));
        sheet.show();
        typeWaitSec(sheet, 0, QString::fromLatin1(c.typed));
        press(sheet, "done");
        if (c.stored < 0) {
            ASSERT_EQ(dialogs->shown.size(), 1u);
            EXPECT_EQ(dialogs->shown[0].alert.message, text("Failed"));
            EXPECT_EQ(dialogs->shown[0].alert.informative, text("AddPollingGroupSheet_Waiting_Timeout"));
            EXPECT_EQ(dialogs->shown[0].alert.buttons, QStringList { text("OK") });
            EXPECT_TRUE(sheet.isVisible());
        } else {
            EXPECT_TRUE(dialogs->shown.empty());
            EXPECT_EQ(sheet.result(), 1);
            // A fatal check, because the next line reads element 0.
            ASSERT_EQ(sheet.polls().size(), 1);
            EXPECT_EQ(sheet.polls()[0]->waitSec, c.stored);
        }
    }
}

TEST_F(PollingSheetTest, NameIsCheckedBeforeTheListAndAnEmptyListIsRefused)
{
    // The first row breaks both rules at once and expects the name's message, which fixes the
    // order of the checks. A single blank passes, as it does on the device sheet.
    const struct {
        const char* name;
        bool withEntry;
        const char* key; // nullptr: accepted
    } cases[] = {
        { "", false, "AddDeviceGroupSheet_Groupname_Cannotempty" },
        { "", true, "AddDeviceGroupSheet_Groupname_Cannotempty" },
        { "Round", false, "AddPollingGroupSheet_NoChannel" },
        { " ", true, nullptr },
    };
    for (const auto& c : cases) {
        // The quotes keep the empty name and the blank one apart in a failure report.
        SCOPED_TRACE(testing::Message() << "'" << c.name << "' " << c.withEntry);
        dialogs->shown.clear();
        AddPollingGroupSheetController sheet;
        const auto group = c.withEntry ? groupWith({ { channelId(1), 20 } }) : groupWith({});
        sheet.setGroup(group);
        sheet.show();
        sheet.groupName()->setText(QString::fromLatin1(c.name));
        press(sheet, "done");
        if (c.key) {
            ASSERT_EQ(dialogs->shown.size(), 1u);
            EXPECT_EQ(dialogs->shown[0].alert.informative, text(c.key));
            EXPECT_TRUE(sheet.isVisible());
            // The field was already changed to the case's name, but a refused Done must not carry
            // it into the group.
            EXPECT_EQ(group->name, QStringLiteral("Round"));
        } else {
            EXPECT_TRUE(dialogs->shown.empty());
            EXPECT_EQ(group->name, QStringLiteral(" "));
        }
    }
}

// Covers Done pressed while a cell editor is still open. click() does not move the keyboard focus,
// so the editor is not committed by losing it; the sheet has to take over the pending text before
// it checks the dwell times.
TEST_F(PollingSheetTest, AValueStillBeingTypedAtDoneIsCheckedAndUsed)
{
    for (const auto& [typed, accepted] : { std::pair { "3601", false }, std::pair { "75", true } }) {
        SCOPED_TRACE(typed);
        dialogs->shown.clear();
        AddPollingGroupSheetController sheet;
        sheet.setGroup(groupWith({ { channelId(0), 20 } }));
        ASSERT_TRUE(widgettest::showActive(&sheet));
        QTableView* table = sheet.pollList();
        const QModelIndex cell = table->model()->index(0, 2);
        table->setCurrentIndex(cell);
        table->edit(cell);
        // For a cell being edited, indexWidget() returns the open editor. If editing did not
        // start, it is null and the test stops here.
        auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        // At this point the new text exists only in the editor; the model still holds 20. A Done
        // that read the model alone would accept the "3601" case and return 20 for "75".
        editor->setText(QString::fromLatin1(typed));
        if (accepted)
            widgettest::saveArtifact(sheet.grab().toImage(), QStringLiteral("polling-group-sheet-typing"));
        press(sheet, "done");
        EXPECT_EQ(dialogs->shown.empty(), accepted);
        if (accepted) {
            ASSERT_EQ(sheet.polls().size(), 1);
            EXPECT_EQ(sheet.polls()[0]->waitSec, 75);
        }
    }
}

// Follows one polling group from opening through moves and Done to the database and back into a
// second sheet.
TEST_F(PollingSheetTest, MovesEntriesOfDeletedChannelsAndThePollsStored)
{
    const int door = channelId(0);
    const int shed1 = channelId(1);
    const int shed2 = channelId(2);
    const int shed3 = channelId(3);
    // A stored entry of a channel that is gone is dropped on opening.
    AddPollingGroupSheetController sheet;
    // 9999 belongs to none of the four channels in this fresh database, so that entry goes. The
    // dwell times must stay with their own channels: 30 for Shed_CH2 and 50 for Door, with 40
    // gone.
    auto group = groupWith({ { shed2, 30 }, { 9999, 40 }, { door, 50 } });
    sheet.setGroup(group);
    sheet.show();
    EXPECT_EQ(sheet.groupName()->text(), QStringLiteral("Round"));
    EXPECT_EQ(names(sheet.pollList()), (QStringList { "Shed_CH2", "Door" }));
    EXPECT_EQ(column(sheet.pollList(), "wait sec"), (QStringList { "30", "50" }));
    EXPECT_EQ(names(sheet.channelList()), (QStringList { "Shed_CH1", "Shed_CH3" }));
    EXPECT_EQ(sheet.pollList()->objectName(), QStringLiteral("poll list"));
    EXPECT_EQ(sheet.channelList()->objectName(), QStringLiteral("channel list"));

    // Without a selection nothing moves.
    press(sheet, "moveIn");
    press(sheet, "moveOut");
    EXPECT_EQ(sheet.pollingTableContents().size(), 2);
    // In: 20 s at the end; out: the channel last on the channel list.
    select(sheet.channelList(), 1);
    press(sheet, "moveIn");
    select(sheet.pollList(), 0);
    press(sheet, "moveOut");
    EXPECT_EQ(names(sheet.pollList()), (QStringList { "Door", "Shed_CH3" }));
    EXPECT_EQ(column(sheet.pollList(), "wait sec"), (QStringList { "50", "20" }));
    EXPECT_EQ(names(sheet.channelList()), (QStringList { "Shed_CH1", "Shed_CH2" }));
    // Shed_CH1 joins last, which gives Door, Shed_CH3, Shed_CH1 with 50, 20 and 20 seconds: the
    // order and times expected after Done.
    select(sheet.channelList(), 0);
    press(sheet, "moveIn");
    widgettest::saveArtifact(sheet.grab().toImage(), QStringLiteral("polling-group-sheet"));

    press(sheet, "done");
    ASSERT_EQ(sheet.result(), 1);
    const QList<std::shared_ptr<Poll>>& polls = sheet.polls();
    ASSERT_EQ(polls.size(), 3);
    const int expectedChannels[] = { door, shed3, shed1 };
    const int expectedWaits[] = { 50, 20, 20 };
    for (int i = 0; i < 3; ++i) {
        // The result carries no database id and no link to a group; it describes entries that the
        // opener has yet to store.
        EXPECT_EQ(polls[i]->uniqueId, -1);
        EXPECT_TRUE(polls[i]->group.expired());
        // Numbers are given anew from the final order. Door had sequence 2 when the sheet opened
        // and has 0 now.
        EXPECT_EQ(polls[i]->sequenceNum, i);
        EXPECT_EQ(polls[i]->channelId, expectedChannels[i]);
        EXPECT_EQ(polls[i]->waitSec, expectedWaits[i]);
    }
    // Nothing was written; stored, the result reads back as the live view reads it.
    EXPECT_TRUE(db().fetchGroups().isEmpty());
    // The group still has id -1, so the save creates it, and the returned id is what finds it
    // again in the tree.
    const int id = db().savePollingGroup(group, polls);
    ASSERT_GT(id, 0);
    const auto stored = storedGroup(id);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->children.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // A group's children are held by a base type, so the cast also checks that the tree loaded
        // them as polls.
        const auto* poll = dynamic_cast<const Poll*>(stored->children[i].get());
        ASSERT_NE(poll, nullptr);
        EXPECT_EQ(poll->channelId, expectedChannels[i]);
        EXPECT_EQ(poll->waitSec, expectedWaits[i]);
        EXPECT_EQ(poll->sequenceNum, i);
    }
    // Reopened, the stored group shows the same entries.
    AddPollingGroupSheetController again;
    // The reloaded group comes with its children in sequence order, so the sheet must show the
    // order reached before Done, not the one it was first opened with.
    again.setGroup(stored);
    EXPECT_EQ(names(again.pollList()), (QStringList { "Door", "Shed_CH3", "Shed_CH1" }));
}

// The entry and its dwell time are valid, so an alert here could only mean that Cancel ran a check
// it should not run.
TEST_F(PollingSheetTest, CancelEndsWithZero)
{
    AddPollingGroupSheetController sheet;
    const auto group = groupWith({ { channelId(0), 20 } });
    sheet.setGroup(group);
    sheet.show();
    sheet.groupName()->setText(QStringLiteral("Other"));
    press(sheet, "cancel");
    EXPECT_EQ(sheet.result(), 0);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(group->name, QStringLiteral("Round"));
    EXPECT_TRUE(dialogs->shown.empty());
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The sheets as the live view makes them, by class name

TEST_F(GroupSheetTest, TheLiveViewMakesBothSheetsByClassName)
{
    // Must come before make(), which finds a sheet by the name registered here.
    GroupEditorSheets::registerClasses();
    const auto hall = addGroup(QStringLiteral("Hall"), GroupTypeDevice);
    const auto door = addDevice(QStringLiteral("Door"), 1, hall);
    addDevice(QStringLiteral("Porch"), 1);
    QWidget window;

    // The returned object owns the sheet and is used through one interface for both kinds of
    // group. The window is declared before it, so it outlives the sheet even when an assertion
    // leaves the test early.
    auto devices
        = GroupEditorSheetRegistry::shared().make(QStringLiteral("AddDeviceGroupSheetController"), &window);
    ASSERT_TRUE(devices);
    // The cast shows that the name led to the right class, which a non-null result alone would
    // not.
    auto* deviceSheet = qobject_cast<AddDeviceGroupSheetController*>(&devices->dialog());
    ASSERT_NE(deviceSheet, nullptr);
    EXPECT_EQ(deviceSheet->parentWidget(), &window);
    devices->setGroup(storedGroup(hall->uniqueId));
    EXPECT_EQ(devices->group()->uniqueId, hall->uniqueId);
    ASSERT_EQ(devices->groupInDevices().size(), 1);
    EXPECT_EQ(devices->groupInDevices().first()->uniqueId, door->uniqueId);
    ASSERT_EQ(devices->groupOutDevices().size(), 1);
    EXPECT_EQ(devices->groupOutDevices().first()->name, QStringLiteral("Porch"));

    auto polling
        = GroupEditorSheetRegistry::shared().make(QStringLiteral("AddPollingGroupSheetController"), &window);
    ASSERT_TRUE(polling);
    ASSERT_NE(qobject_cast<AddPollingGroupSheetController*>(&polling->dialog()), nullptr);
    const auto tour = std::make_shared<Group>(-1, QStringLiteral("Tour"), GroupTypePolling, QString());
    polling->setGroup(tour);
    // The sheet must hand back the object it was given, since the opener keeps using that pointer.
    EXPECT_EQ(polling->group(), tour);
    EXPECT_TRUE(polling->polls().isEmpty());

    // A sheet released before its window leaves the window whole.
    devices.reset();
    polling.reset();
    // No events are processed after the two resets, so the dialogs must be gone at once and not
    // merely queued for deletion. As children of the window they would otherwise still be listed
    // here.
    EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty());
}
