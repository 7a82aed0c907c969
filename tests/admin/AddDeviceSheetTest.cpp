// The add-device sheet over the simulated devices and the real library: the search list, the device
// made from the fields, the refusals before any login, the login and its failures, the forced
// credential change, the rows stored, duplicates, a retry after a failure, and P2P mode.

#include "tests/admin/AdminSheetFixture.h"

#include "admin/AddDeviceSheetController.h"
#include "core/model/Channel.h"
#include "gateway/DispatchCenter.h"
#include "sdk/src/protocol/WireFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

namespace admintest {
namespace {

    using Sheet = AddDeviceSheetController;

    // Drives the real sheet through its widgets. fieldsOf() gives the values of a simulated
    // device, a test alters them, fill() writes them into the sheet, and add() or a click on
    // addBT() runs the attempt. The outcome is read from four places: the sheet's lastError() and
    // lastCode(), the recorded dialogs, the database and the simulated devices themselves.
    class AddDeviceSheetTest : public AdminSheetTest {
    protected:
        // One set of sheet inputs. The case table of TheDeviceFromTheFieldsAndItsNameSuffix fills
        // it by position, so a member added or moved here shifts the values there. The defaults
        // describe a direct connection to the local host as "admin" with an empty password.
        struct Fields {
            int kind = DeviceTypeIPC;
            QString name;
            QString address = QStringLiteral("127.0.0.1");
            QString port;
            QString mac;
            QString user = QStringLiteral("admin");
            QString password;
            bool p2p = false;
            QString uid;
        };

        // The fields of simulated device `index` as a search row would give them.
        Fields fieldsOf(size_t index)
        {
            // The password and the UID are left empty. A test that needs either sets it itself, as
            // the Yard logins do with "yard-pass-1".
            Fields f;
            f.kind = device(index).isRecorder() ? DeviceTypeNVR : DeviceTypeIPC;
            f.name = QString::fromStdString(device(index).profile().name);
            f.port = port(index);
            f.mac = QString::fromStdString(device(index).profile().mac);
            return f;
        }
        static void fill(Sheet& sheet, const Fields& f)
        {
            // The device type serves directly as the index in the combo box, so the entries there
            // must stay in the order of the DeviceType values.
            sheet.deviceTypeBtn()->setCurrentIndex(f.kind);
            sheet.deviceNameTF()->setText(f.name);
            sheet.ipAddressTF()->setText(f.address);
            sheet.portTF()->setText(f.port);
            sheet.macAddressTF()->setText(f.mac);
            sheet.userNameTF()->setText(f.user);
            sheet.userPSWTF()->setText(f.password);
            sheet.setEnableP2pConnection(f.p2p);
            sheet.uidTF()->setText(f.uid);
        }
        // The sum over the simulated devices. Equal sums before and after an attempt show that
        // none of them accepted anything in between, whichever device the fields pointed at.
        int acceptedEverywhere()
        {
            int total = 0;
            for (size_t i = 0; i < sim->deviceCount(); ++i)
                total += device(i).acceptedCount();
            return total;
        }
        // The one alert shown since `from`, as message and informative text.
        std::pair<QString, QString> onlyAlertSince(size_t from, const Sheet& sheet)
        {
            // An ASSERT can't be used in a function that returns a value, so the size is checked a
            // second time below to keep the index in range. The empty pair returned then fails the
            // caller's comparison as well.
            EXPECT_EQ(dialogs->shown.size(), from + 1) << dialogs->messages().join("; ").toStdString();
            if (dialogs->shown.size() != from + 1)
                return {};
            EXPECT_EQ(dialogs->shown[from].window, &sheet);
            return { dialogs->shown[from].alert.message, dialogs->shown[from].alert.informative };
        }
        // Expected texts are looked up by key, as the sheet's own are, so the comparisons do not
        // depend on the language in use.
        static QString text(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }
    };

    TEST_F(AddDeviceSheetTest, TheListShowsUnstoredDevicesThroughTheFilterAndARowFillsTheFields)
    {
        // Attic is stored before the sheet opens, so the search has a known device to leave out
        // and three others to list.
        storeDevice(QStringLiteral("Attic"), kAttic, QStringLiteral("admin"), QString());
        Sheet sheet;
        sheet.show();
        // Showing the sheet is enough to start a search. The state is read before the wait below,
        // while the search is still under way.
        EXPECT_TRUE(sheet.isSearching());
        EXPECT_EQ(sheet.discoveryCountTF()->text(), QStringLiteral("Searching…"));
        ASSERT_TRUE(kovtest::waitUntil([&] { return Sheet::searchesInFlight() == 0; }));
        EXPECT_FALSE(sheet.isSearching());
        ASSERT_EQ(sheet.discoveries().size(), 3);
        EXPECT_EQ(sheet.discoveryList()->rowCount(), 3);
        EXPECT_EQ(sheet.discoveryCountTF()->text(), QStringLiteral("3 devices found"));
        // The cells in the table below stand in the order of these column identifiers, since both
        // are walked with the same index.
        const QStringList columns = Sheet::kColumnIdentifiers;
        const struct {
            int row;
            QStringList cells; // name, type, ip, port, mac
        } rows[] = {
            { 0, { "Porch", "IPC", "127.0.0.1", port(kPorch), "0012AB0000A1" } },
            { 1, { "Yard", "IPC", "127.0.0.1", port(kYard), "0012AB0000A2" } },
            { 2, { "Shed", "NVR", "127.0.0.1", port(kShed), "0012AB0000B1" } },
        };
        for (const auto& r : rows) {
            for (int c = 0; c < columns.size(); ++c) {
                EXPECT_EQ(sheet.objectValue(columns[c], r.row), r.cells[c]) << columns[c].toStdString();
                EXPECT_EQ(sheet.discoveryList()->item(r.row, c)->text(), r.cells[c]);
            }
        }
        // An unknown column and a row one past the last (3 of rows 0 to 2) both give an empty
        // text.
        EXPECT_TRUE(sheet.objectValue(QStringLiteral("serial"), 0).isEmpty());
        EXPECT_TRUE(sheet.objectValue(QStringLiteral("name"), 3).isEmpty());
        EXPECT_FALSE(sheet.discoveryList()->item(0, 0)->flags() & Qt::ItemIsEditable);

        const struct {
            int filter;
            QStringList names;
        } filters[] = {
            { Sheet::FilterCameras, { "Porch", "Yard" } },
            { Sheet::FilterRecorders, { "Shed" } },
            { Sheet::FilterAll, { "Porch", "Yard", "Shed" } },
        };
        // There is no wait after a change of filter: the list and its count must follow at once,
        // from the devices already found. FilterAll comes last to bring the three rows back, as
        // the selection below counts on the Shed being row 2.
        for (const auto& f : filters) {
            sheet.filterBT()->setCurrentIndex(f.filter);
            QStringList names;
            for (const auto& d : sheet.discoveries())
                names.append(d->name);
            EXPECT_EQ(names, f.names) << f.filter;
            EXPECT_EQ(
                sheet.discoveryCountTF()->text(), QStringLiteral("%1 devices found").arg(f.names.size()));
        }

        // A recorder's row: its search values, and the recorder kind.
        sheet.discoveryList()->selectRow(2);
        EXPECT_EQ(sheet.deviceNameTF()->text(), QStringLiteral("Shed"));
        EXPECT_EQ(sheet.ipAddressTF()->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(sheet.portTF()->text(), port(kShed));
        EXPECT_EQ(sheet.macAddressTF()->text(), QStringLiteral("0012AB0000B1"));
        EXPECT_EQ(sheet.userNameTF()->text(), QStringLiteral("admin"));
        EXPECT_TRUE(sheet.userPSWTF()->text().isEmpty());
        // The UID is filled in from the search although P2P mode is off.
        EXPECT_EQ(sheet.uidTF()->text(), QStringLiteral("UID-SHED"));
        EXPECT_EQ(sheet.deviceTypeBtn()->currentIndex(), int(DeviceTypeNVR));
        widgettest::saveArtifact(sheet.grab().toImage(), QStringLiteral("admin-add-device-sheet-found"));

        // Search again: the same list, still without the stored device.
        sheet.discoverBT()->click();
        // The second search has to replace the first one's results: appending them would give 6
        // rows instead of 3.
        ASSERT_TRUE(kovtest::waitUntil([&] { return Sheet::searchesInFlight() == 0; }));
        EXPECT_EQ(sheet.discoveries().size(), 3);
        EXPECT_TRUE(sheet.discoverBT()->isEnabled());
    }

    // Checks the record built from the fields alone; add() is not called, so no login takes place.
    // The suffix in the name depends on how the device is reached: the MAC address for a complete
    // IPv4 address, otherwise the host as typed, and the UID in P2P mode. The UID "X" of the host
    // name case must not reach the serial number, because P2P is off there.
    TEST_F(AddDeviceSheetTest, TheDeviceFromTheFieldsAndItsNameSuffix)
    {
        const struct {
            const char* name;
            Fields fields;
            QString deviceName;
            QString ip;
            QString serial;
        } cases[] = {
            { "IPv4 address: the MAC address",
                { DeviceTypeIPC, "Door", "192.168.1.20", " 8000", "00:11:22:33:44:55", "admin", "pw", false,
                    "" },
                "Door(00:11:22:33:44:55)", "192.168.1.20", "" },
            { "host name: itself",
                { DeviceTypeNVR, "Door", "nvr.example", "8000", "00:11:22:33:44:55", "admin", "", false,
                    "X" },
                "Door(nvr.example)", "nvr.example", "" },
            { "the broadcast address is no address",
                { DeviceTypeIPC, "Door", "255.255.255.255", "8000", "MAC", "admin", "", false, "" },
                "Door(255.255.255.255)", "255.255.255.255", "" },
            { "a short dotted form is no address",
                { DeviceTypeIPC, "Door", "192.168.1", "8000", "MAC", "admin", "", false, "" },
                "Door(192.168.1)", "192.168.1", "" },
            { "P2P: the UID, no address",
                { DeviceTypeIPC, "Door", "192.168.1.20", "8000", "MAC", "admin", "", true, "UID-77" },
                "Door(UID-77)", "", "UID-77" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Sheet sheet;
            fill(sheet, c.fields);
            const auto d = sheet.deviceFromFields();
            // An id of -1 means that the device has no row in the database yet.
            EXPECT_EQ(d->uniqueId, -1);
            EXPECT_EQ(d->name, c.deviceName);
            EXPECT_EQ(d->type, c.fields.kind);
            EXPECT_EQ(d->ip, c.ip);
            // The first case types the port as " 8000", so a leading blank must not spoil it. The
            // P2P case drops the address but keeps the port that was typed.
            EXPECT_EQ(d->port, 8000);
            EXPECT_EQ(d->rtspPort, 8000);
            EXPECT_EQ(d->userName, c.fields.user);
            EXPECT_EQ(d->userPsw, c.fields.password);
            EXPECT_EQ(d->macAddress, c.fields.mac);
            EXPECT_EQ(d->serialNumber, c.serial);
            EXPECT_EQ(d->decoderType, 0);
            // The recorder case expects one channel as well: the real count is not known before a
            // login.
            EXPECT_EQ(d->channelCount, 1);
        }
    }

    // Each case spoils a copy of fields that would otherwise work and expects its own error code
    // with the matching message. The second case clears both user and address to pin the order of
    // the checks: the missing user is reported first. The P2P case keeps a valid address, which
    // must not make up for the missing UID.
    TEST_F(AddDeviceSheetTest, FieldsThatCannotWorkAreRefusedBeforeAnyLogin)
    {
        Fields good = fieldsOf(kYard);
        // Takes a copy of the good fields, so a change made for one case does not carry over into
        // the next.
        const auto with = [&](auto change) {
            Fields f = good;
            change(f);
            return f;
        };
        const struct {
            const char* name;
            Fields fields;
            unsigned code;
            const char* key;
        } cases[] = {
            { "no name", with([](Fields& f) { f.name.clear(); }), Sheet::ErrorNameEmpty,
                "AddDeviceSheet_Devicename_Cannotempty" },
            { "no user before no address", with([](Fields& f) {
                 f.user.clear();
                 f.address.clear();
             }),
                Sheet::ErrorUserNameEmpty, "AddDeviceSheet_Userid_Cannot_Empty" },
            { "P2P without a UID", with([](Fields& f) { f.p2p = true; }), Sheet::ErrorUidEmpty,
                "AddDeviceSheet_Uid_Isempty" },
            { "no address", with([](Fields& f) { f.address.clear(); }), Sheet::ErrorAddressEmpty,
                "AddDeviceSheet_IP_Cannotempty" },
            { "a port of letters", with([](Fields& f) { f.port = "http"; }), Sheet::ErrorInvalidPort,
                "Net_Invalid_Port" },
            { "port 0", with([](Fields& f) { f.port = "0"; }), Sheet::ErrorInvalidPort, "Net_Invalid_Port" },
            { "a negative port", with([](Fields& f) { f.port = "-8000"; }), Sheet::ErrorInvalidPort,
                "Net_Invalid_Port" },
            { "port 65536", with([](Fields& f) { f.port = "65536"; }), Sheet::ErrorInvalidPort,
                "Net_Invalid_Port" },
            { "a port beyond any integer", with([](Fields& f) { f.port = "99999999999"; }),
                Sheet::ErrorInvalidPort, "Net_Invalid_Port" },
        };
        // Taken once before the loop and compared once after it, so a login attempt that reached a
        // device in any of the cases would show.
        const int accepted = acceptedEverywhere();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Sheet sheet;
            fill(sheet, c.fields);
            const size_t shown = dialogs->shown.size();
            sheet.addBT()->click();
            EXPECT_EQ(sheet.lastError(), c.code);
            EXPECT_EQ(onlyAlertSince(shown, sheet),
                std::make_pair(text("AddDevice_Add_Failed"), KOVLocalizedString(QString::fromLatin1(c.key))));
            // A refusal leaves the sheet open with its input, and the user can correct the one
            // field and try again.
            EXPECT_FALSE(sheet.hasEnded());
            EXPECT_EQ(sheet.deviceNameTF()->text(), c.fields.name); // kept for a correction
        }
        EXPECT_EQ(acceptedEverywhere(), accepted);
        EXPECT_TRUE(dialogs->dialogsRun.empty());
        EXPECT_EQ(db().fetchEntityCount(QStringLiteral("t_device")), 0);

        // The ends of the port range pass the checks.
        for (const char* edge : { "1", "65535" }) {
            // parser() is called directly and runs the checks without a login, so no device has to
            // listen on ports 1 and 65535. With the refusals of 0 and 65536 above, this fixes the
            // range on both sides.
            Sheet sheet;
            fill(sheet, with([edge](Fields& f) { f.port = edge; }));
            EXPECT_EQ(sheet.parser(*sheet.deviceFromFields()), Sheet::ErrorNone) << edge;
        }
    }

    // Both attempts run on the same sheet, so the failed one must leave it usable. The results are
    // read straight after add(), which therefore has to return only when the login has been
    // decided.
    TEST_F(AddDeviceSheetTest, AWrongPasswordShowsTheLibrarysMessage)
    {
        Sheet sheet;
        Fields f = fieldsOf(kYard);
        f.password = QStringLiteral("not-it");
        fill(sheet, f);
        const size_t shown = dialogs->shown.size();
        sheet.add();
        EXPECT_EQ(sheet.lastError(), Sheet::ErrorLoginFailed);
        // lastError() holds the sheet's own kind of failure and lastCode() the library's return
        // code behind it. The alert's detail text comes from the latter.
        EXPECT_EQ(sheet.lastCode(), NET_RET_USER_OR_PASSWORD_INCORRECT);
        EXPECT_EQ(onlyAlertSince(shown, sheet),
            std::make_pair(text("AddDevice_Add_Failed"), text("KOVLoginPanel_Userorpasswordincorrect")));
        EXPECT_FALSE(sheet.hasEnded());
        EXPECT_EQ(db().fetchEntityCount(QStringLiteral("t_device")), 0);

        // With the right one the camera is stored with one channel named like it.
        sheet.userPSWTF()->setText(QStringLiteral("yard-pass-1"));
        sheet.add();
        ASSERT_TRUE(sheet.hasEnded());
        EXPECT_EQ(sheet.result(), 1);
        ASSERT_TRUE(sheet.device());
        const auto channels = db().fetchChannelsWithDevice(sheet.device());
        ASSERT_EQ(channels.size(), 1);
        // A camera's only channel takes the device's name as it is, without the "_CH1" that a
        // recorder's first channel gets.
        EXPECT_EQ(channels[0]->name, QStringLiteral("Yard(0012AB0000A2)"));
        EXPECT_TRUE(dialogs->dialogsRun.empty()); // no factory account, no credential change
    }

    // Three attempts on one sheet: the dialog is cancelled, the device refuses the change, the
    // device accepts it. The order matters, because the first two must leave the factory account
    // in place for the next attempt to log in with. The dialog's answer is set before each add(),
    // since the dialog runs inside that call.
    TEST_F(AddDeviceSheetTest, TheFactoryAccountLeadsThroughTheCredentialChange)
    {
        Sheet sheet;
        fill(sheet, fieldsOf(kPorch));

        // Cancelled: no message, nothing stored, the device untouched.
        cancelCredentialDialog();
        size_t shown = dialogs->shown.size();
        sheet.add();
        ASSERT_EQ(dialogs->dialogsRun.size(), 1u);
        EXPECT_EQ(dialogs->dialogsRun[0].window, &sheet);
        EXPECT_EQ(dialogs->dialogsRun[0].objectName, ModifyLoginInfoSheetController::kNibName);
        EXPECT_EQ(dialogs->shown.size(), shown);
        // Cancelling is no error: the sheet stays open and reports ErrorNone.
        EXPECT_EQ(sheet.lastError(), Sheet::ErrorNone);
        EXPECT_FALSE(sheet.hasEnded());
        EXPECT_EQ(db().fetchEntityCount(QStringLiteral("t_device")), 0);
        // The simulated device itself is asked which account it takes, so the check does not rest
        // on what the sheet believes.
        EXPECT_TRUE(accepts(kPorch, "admin", ""));

        // Refused by the device: its message, the old account kept.
        device(kPorch).setFailure(kov::wire::Operation::ModifyLogin, NET_RET_FAILED);
        answerCredentialDialog(QStringLiteral("keeper"), QStringLiteral("porch-42"));
        shown = dialogs->shown.size();
        sheet.add();
        EXPECT_EQ(sheet.lastError(), Sheet::ErrorModifyFailed);
        EXPECT_EQ(onlyAlertSince(shown, sheet),
            std::make_pair(text("AddDevice_Add_Failed"), text("ModifyLoginInfoSheet_Modifypassword_Failed")));
        // The new name "keeper" must not get into the fields, or the next attempt would log in
        // with an account the device never took.
        EXPECT_EQ(sheet.userNameTF()->text(), QStringLiteral("admin"));
        EXPECT_EQ(db().fetchEntityCount(QStringLiteral("t_device")), 0);
        EXPECT_TRUE(accepts(kPorch, "admin", ""));

        // Accepted: stored with the new account, which the device now takes.
        device(kPorch).setFailure(kov::wire::Operation::ModifyLogin, 0);
        answerCredentialDialog(QStringLiteral("keeper"), QStringLiteral("porch-42"));
        sheet.add();
        ASSERT_TRUE(sheet.hasEnded());
        EXPECT_EQ(sheet.result(), 1);
        ASSERT_TRUE(sheet.device());
        const auto stored
            = db().fetchDeviceWithEntity(QStringLiteral("mac_address"), QStringLiteral("0012AB0000A1"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->uniqueId, sheet.device()->uniqueId);
        EXPECT_EQ(stored->name, QStringLiteral("Porch(0012AB0000A1)"));
        EXPECT_EQ(stored->userName, QStringLiteral("keeper"));
        EXPECT_EQ(stored->userPsw, QStringLiteral("porch-42"));
        EXPECT_EQ(stored->channelCount, 1);
        EXPECT_TRUE(accepts(kPorch, "keeper", "porch-42"));
        // The old account must stop working: the change replaces it and does not add a second one.
        EXPECT_FALSE(accepts(kPorch, "admin", ""));
        // One dialog for each of the three attempts.
        EXPECT_EQ(dialogs->dialogsRun.size(), 3u);
    }

    // Follows a recorder from the login to its rows. It is stored with one row per channel, and
    // each channel gets seven days of recording plan, seven days of alarm plan and one alarm link.
    TEST_F(AddDeviceSheetTest, AnEightChannelRecorderGetsItsRows)
    {
        Sheet sheet;
        fill(sheet, fieldsOf(kShed));
        // The user name is left empty in the answer, because a recorder changes only its password
        // here.
        answerCredentialDialog(QString(), QStringLiteral("shed-77"));
        sheet.add();
        ASSERT_TRUE(sheet.hasEnded()) << dialogs->messages().join("; ").toStdString();
        // The recorder's user name stays "admin".
        EXPECT_TRUE(accepts(kShed, "admin", "shed-77"));
        const auto recorder = sheet.device();
        ASSERT_TRUE(recorder);
        EXPECT_EQ(recorder->userName, QStringLiteral("admin"));
        EXPECT_EQ(recorder->userPsw, QStringLiteral("shed-77"));
        EXPECT_EQ(recorder->channelCount, 8);

        const auto channels = db().fetchChannelsWithDevice(recorder);
        ASSERT_EQ(channels.size(), 8);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            const Channel& channel = *channels[i];
            // Names count from 1 and logic ids from 0: the channel at index 0 is "_CH1" with
            // logicId 0, the one at index 7 "_CH8" with logicId 7.
            EXPECT_EQ(channel.name, QStringLiteral("Shed(0012AB0000B1)_CH%1").arg(i + 1));
            EXPECT_EQ(channel.logicId, i);
            EXPECT_EQ(channel.type, 0);
            EXPECT_EQ(channel.patrolGroupId, -1);
            const auto recording = db().fetchScheduledTasksWithChannel(channel, QStringLiteral("t_rec_plan"));
            const auto alarms = db().fetchScheduledTasksWithChannel(channel, QStringLiteral("t_alarm_plan"));
            ASSERT_EQ(recording.size(), 7);
            ASSERT_EQ(alarms.size(), 7);
            for (int day = 0; day < 7; ++day) {
                EXPECT_EQ(recording[day].weekday, day);
                // A new channel records around the clock on each weekday, while its alarm plan
                // starts empty.
                EXPECT_EQ(recording[day].data, ScheduledTask::kFullDay);
                EXPECT_EQ(alarms[day].weekday, day);
                EXPECT_EQ(alarms[day].data, 0);
            }
            const auto link = db().fetchAlarmLinkWithChannelId(channel.uniqueId);
            ASSERT_TRUE(link);
            EXPECT_EQ(link->alarmType, 0);
            EXPECT_EQ(link->linkage, 0u);
        }
        // Counts over whole tables, which also catch rows that belong to no channel: 8 channels
        // times 7 days make 56 rows in each plan table.
        const struct {
            const char* table;
            int rows;
        } counts[]
            = { { "t_channel", 8 }, { "t_rec_plan", 56 }, { "t_alarm_plan", 56 }, { "t_alarm_link", 8 } };
        for (const auto& c : counts)
            EXPECT_EQ(db().fetchEntityCount(QString::fromLatin1(c.table)), c.rows) << c.table;
    }

    // A duplicate is found by the MAC address or, in P2P mode, by the UID. Each case stores only
    // one of the two and leaves the other empty, so a match can come from that one alone. The
    // third case shows that the MAC address still counts in P2P mode.
    TEST_F(AddDeviceSheetTest, AStoredDeviceIsRefusedBeforeAnyLogin)
    {
        const struct {
            const char* name;
            QString storedMac;
            QString storedSerial;
            bool p2p;
        } cases[] = {
            { "the same MAC address", "0012AB0000A1", "", false },
            { "the same UID in P2P mode", "", "UID-PORCH", true },
            { "the same MAC address in P2P mode", "0012AB0000A1", "", true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Removes the device of the previous case. The count of one t_channel row at the end
            // of each round holds only if its channels go with it.
            db().deleteAllFromEntity(QStringLiteral("t_device"));
            auto stored = std::make_shared<CDevice>(-1, QStringLiteral("Porch"), DeviceTypeIPC,
                QStringLiteral("127.0.0.1"), device(kPorch).port(), QStringLiteral("admin"), QString(),
                device(kPorch).port(), c.storedMac, c.storedSerial, 0, 1, nullptr);
            ASSERT_GT(db().insertDeviceWithChannels(stored), 0);
            Sheet sheet;
            Fields f = fieldsOf(kPorch);
            f.p2p = c.p2p;
            f.uid = QStringLiteral("UID-PORCH");
            fill(sheet, f);
            // This answer is not meant to be used. If the sheet did reach the credential change,
            // the device would take the account "thief", and the accepts() check at the end of the
            // round would fail.
            answerCredentialDialog(QStringLiteral("thief"), QStringLiteral("abc123"));
            const int accepted = acceptedEverywhere();
            const size_t shown = dialogs->shown.size();
            sheet.add();
            EXPECT_EQ(sheet.lastError(), Sheet::ErrorAddFailed);
            // The general failure text serves both as the message and as the detail, so the two
            // halves are equal.
            EXPECT_EQ(onlyAlertSince(shown, sheet),
                std::make_pair(text("AddDevice_Add_Failed"), text("AddDevice_Add_Failed")));
            EXPECT_EQ(acceptedEverywhere(), accepted);
            EXPECT_TRUE(dialogs->dialogsRun.empty());
            // Drops the unused answer, which would otherwise wait in the queue for the next case.
            dialogs->dialogAnswers.clear();
            EXPECT_EQ(db().fetchEntityCount(QStringLiteral("t_device")), 1);
            EXPECT_EQ(db().fetchEntityCount(QStringLiteral("t_channel")), 1);
            EXPECT_TRUE(accepts(kPorch, "admin", ""));
        }
    }

    // The recorder took the new account but its second login fails: a retry logs in with the new
    // account, which the fields now hold, and stores the recorder.
    TEST_F(AddDeviceSheetTest, ARetryAfterTheRecordersSecondLoginFailedUsesTheNewAccount)
    {
        kov::devsim::SimDevice& shed = device(kShed);
        // The device falls silent at the moment it has taken the new account. The change itself
        // succeeds, and only the login after it goes unanswered.
        shed.setAccountsChangedHook([&shed] { shed.setMute(true); });
        Sheet sheet;
        fill(sheet, fieldsOf(kShed));
        answerCredentialDialog(QString(), QStringLiteral("shed-77"));
        const size_t shown = dialogs->shown.size();
        sheet.add();
        EXPECT_EQ(sheet.lastError(), Sheet::ErrorLoginFailed);
        ASSERT_EQ(dialogs->shown.size(), shown + 1);
        // The expected text is derived from whatever code the library returned, so the test does
        // not fix which code a silent device leads to.
        EXPECT_EQ(
            dialogs->shown[shown].alert.informative, DispatchCenter::tarvexReturnMessage(sheet.lastCode()));
        EXPECT_FALSE(sheet.hasEnded());
        EXPECT_EQ(db().fetchEntityCount(QStringLiteral("t_device")), 0);
        EXPECT_EQ(sheet.userNameTF()->text(), QStringLiteral("admin"));
        // The fields must already hold the new password, although the attempt failed. With the old
        // empty one the retry could no longer log in.
        EXPECT_EQ(sheet.userPSWTF()->text(), QStringLiteral("shed-77"));

        // The hook is removed along with the mute, so that nothing can silence the recorder again
        // during the retry.
        shed.setAccountsChangedHook({});
        shed.setMute(false);
        sheet.add();
        ASSERT_TRUE(sheet.hasEnded()) << dialogs->messages().join("; ").toStdString();
        EXPECT_EQ(dialogs->dialogsRun.size(), 1u); // no second credential change
        ASSERT_TRUE(sheet.device());
        EXPECT_EQ(sheet.device()->userPsw, QStringLiteral("shed-77"));
        EXPECT_EQ(sheet.device()->channelCount, 8);
        EXPECT_EQ(db().fetchChannelsWithDevice(sheet.device()).size(), 8);
    }

    // The address and the port are emptied, which leaves the UID as the only way to the device.
    // The first half reaches Yard by its UID and stores it; the second tries a UID that belongs to
    // no simulated device.
    TEST_F(AddDeviceSheetTest, AP2PDeviceIsReachedByItsUid)
    {
        Sheet sheet;
        Fields f = fieldsOf(kYard);
        f.p2p = true;
        f.uid = QStringLiteral("UID-YARD");
        f.address.clear();
        f.port.clear();
        f.password = QStringLiteral("yard-pass-1");
        fill(sheet, f);
        // In P2P mode the sheet locks the address and port fields and opens the one for the UID.
        EXPECT_FALSE(sheet.ipAddressTF()->isEnabled());
        EXPECT_FALSE(sheet.portTF()->isEnabled());
        EXPECT_TRUE(sheet.uidTF()->isEnabled());
        widgettest::saveArtifact(sheet.grab().toImage(), QStringLiteral("admin-add-device-sheet-p2p"));
        const int before = device(kYard).acceptedCount();
        sheet.add();
        ASSERT_TRUE(sheet.hasEnded()) << dialogs->messages().join("; ").toStdString();
        // The counter of Yard alone has risen, if only by one: the UID led to this device, not
        // merely to some device that took the password.
        EXPECT_GT(device(kYard).acceptedCount(), before);
        const auto stored
            = db().fetchDeviceWithEntity(QStringLiteral("serial_number"), QStringLiteral("UID-YARD"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->name, QStringLiteral("Yard(UID-YARD)"));
        EXPECT_TRUE(stored->ip.isEmpty());
        // The port field was empty, which gives 0. The port checks of a direct connection do not
        // apply in P2P mode.
        EXPECT_EQ(stored->port, 0);

        // A UID no device answers with: offline.
        Sheet other;
        f.uid = QStringLiteral("UID-NOBODY");
        // Yard is stored by now. With its MAC address still in the fields, the attempt would be
        // refused as a duplicate before any login, and the offline code would not be seen.
        f.mac.clear();
        fill(other, f);
        other.add();
        EXPECT_EQ(other.lastError(), Sheet::ErrorLoginFailed);
        EXPECT_EQ(other.lastCode(), NET_RET_DEVICE_OFFLINE);
    }

    // Two ways a search can outlive its sheet: the sheet has ended but still exists, or it is
    // destroyed. In the first the answer must not fill the list; in the second it must not touch
    // the sheet at all.
    TEST_F(AddDeviceSheetTest, ASearchAnswerAfterTheSheetEndedIsDropped)
    {
        {
            Sheet sheet;
            sheet.show();
            sheet.cancelBT()->click();
            EXPECT_TRUE(sheet.hasEnded());
            EXPECT_EQ(sheet.result(), 0);
            // The search is not cut short by the cancel. The wait lets its answer arrive, so the
            // empty list below is the result of dropping it and not of looking too early.
            ASSERT_TRUE(kovtest::waitUntil([] { return Sheet::searchesInFlight() == 0; }));
            EXPECT_TRUE(sheet.discoveries().isEmpty());
            EXPECT_EQ(sheet.discoveryList()->rowCount(), 0);
        }
        // A sheet that is gone before the answer comes.
        auto gone = std::make_unique<Sheet>();
        gone->show();
        // Makes sure that a search really is pending when the sheet is destroyed; without one the
        // rest would prove nothing.
        ASSERT_GT(Sheet::searchesInFlight(), 0);
        gone.reset();
        // The counter belongs to the class and not to a sheet, so it can still be read, and must
        // still come back to 0, once the sheet is gone.
        ASSERT_TRUE(kovtest::waitUntil([] { return Sheet::searchesInFlight() == 0; }));
    }

    // Works without the fixture, on the shared database object opened in a folder of its own. Any
    // connection still open is closed first, and the new one is closed again before the temporary
    // folder is removed at the end of the test.
    TEST(AddDeviceSheetController, StoringRefusesWhatWouldLeaveADeviceWithoutChannels)
    {
        KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
        db.disconnect();
        QTemporaryDir folder;
        ASSERT_TRUE(db.openAtPath(folder.filePath(QStringLiteral("kov.db"))));
        const auto make = [](int channels) {
            return std::make_shared<CDevice>(-1, QStringLiteral("NVR"), DeviceTypeNVR,
                QStringLiteral("127.0.0.1"), 8000, QStringLiteral("admin"), QString(), 554,
                QStringLiteral("0012AB000010"), QString(), 0, channels, nullptr);
        };
        // A null device is refused like any other that can't be stored.
        EXPECT_FALSE(Sheet::insertDevice(nullptr));
        for (const int channels : { 0, -1 }) {
            auto device = make(channels);
            EXPECT_FALSE(Sheet::insertDevice(device)) << channels;
            // A refused device keeps the id -1, so it can't be mistaken for a stored one.
            EXPECT_EQ(device->uniqueId, -1);
        }
        EXPECT_EQ(db.fetchEntityCount(QStringLiteral("t_device")), 0);
        auto recorder = make(2);
        EXPECT_TRUE(Sheet::insertDevice(recorder));
        // Storing also attaches the new channels to the device object in memory, two for a count
        // of 2.
        EXPECT_EQ(recorder->children.size(), 2);
        db.disconnect();
        // A database that cannot count its channels stores nothing.
        EXPECT_FALSE(Sheet::insertDevice(make(1)));
    }

    // Pins the type texts and the table from error code to message. Types outside 0 and 1 give an
    // empty text on both sides of the range.
    TEST(AddDeviceSheetController, KindTextsAndMessages)
    {
        // The language is fixed because "IPC" and "NVR" are compared as literal texts below.
        Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
        EXPECT_EQ(Sheet::typeStringWithIntegerType(0), QStringLiteral("IPC"));
        EXPECT_EQ(Sheet::typeStringWithIntegerType(1), QStringLiteral("NVR"));
        EXPECT_TRUE(Sheet::typeStringWithIntegerType(2).isEmpty());
        EXPECT_TRUE(Sheet::typeStringWithIntegerType(-1).isEmpty());
        // The position in this list is the error code, so it has to follow the order of the
        // sheet's error values: code 3 is "Net_Invalid_Port", for example. A value inserted among
        // them shifts the entries after it. Codes 11 and 12 share the text for an unknown error.
        const char* keys[] = { "DeviceConnection_Noerror", "AddDeviceSheet_Devicename_Cannotempty",
            "AddDeviceSheet_IP_Cannotempty", "Net_Invalid_Port", "AddDeviceSheet_Mac_Isempty",
            "AddDeviceSheet_Userid_Cannot_Empty", "AddDeviceSheet_Password_Isempty",
            "AddDeviceSheet_Uid_Isempty", "AddDevice_Add_Failed", "AddDeviceSheet_Loginfailed",
            "ModifyLoginInfoSheet_Modifypassword_Failed", "KOV_Unknowerror", "KOV_Unknowerror" };
        for (unsigned code = 0; code < std::size(keys); ++code)
            EXPECT_EQ(Sheet::errMsg(code), KOVLocalizedString(QString::fromLatin1(keys[code]))) << code;
    }

} // namespace
} // namespace admintest
