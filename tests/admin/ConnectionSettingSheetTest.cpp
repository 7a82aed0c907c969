// The connection settings sheet over the simulated devices and the real library: OK with and
// without changed login data, failed logins, the field checks, the forced credential change, Test,
// the read-only fields, Cancel, answers after the end, and the opener's storing.

#include "tests/admin/AdminSheetFixture.h"

#include "admin/DeviceConnectionSettingSheetController.h"
#include "core/model/Channel.h"
#include "core/model/DatabaseOperation.h"
#include "gateway/DispatchCenter.h"
#include "libplay/recording/RecordingNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/src/protocol/WireFormat.h"

#include <QComboBox>
#include <QProgressBar>

#include <sys/socket.h>

namespace admintest {
namespace {

    using Sheet = DeviceConnectionSettingSheetController;

    // Runs the connection settings sheet against simulated devices and follows an edit from the
    // typed fields, through a login where one is needed, to the shared device object. The sheet
    // works on the same object as its opener, so the tests compare its values before and after to
    // show when an edit is taken over and when it must not be. Alerts and the nested credential
    // dialog go to the recording presenter, whose answers have to be queued before the click that
    // needs them. The last test covers the step after the sheet, where the opener writes the
    // device to the database and announces it.
    class ConnectionSettingSheetTest : public AdminSheetTest {
    protected:
        // The device as the opener holds it.
        std::shared_ptr<CDevice> deviceObject(size_t index, const QString& user, const QString& password)
        {
            // The simulated device's kind decides both the type and the channel count: 8 for a
            // recorder, 1 for a camera. The object is only built here, not inserted into the
            // database.
            const bool recorder = device(index).isRecorder();
            return std::make_shared<CDevice>(7, QString::fromStdString(device(index).profile().name),
                recorder ? DeviceTypeNVR : DeviceTypeIPC, QStringLiteral("127.0.0.1"), device(index).port(),
                user, password, 554, QString::fromStdString(device(index).profile().mac), QString(), 0,
                recorder ? 8 : 1, nullptr);
        }
        // Values of a device that can be edited in the sheet, copied so that later changes to the
        // shared object show up. The defaulted comparison covers each field, so a field added here
        // is compared without further work.
        struct Snapshot {
            QString name;
            int port;
            QString user;
            QString password;
            bool operator==(const Snapshot&) const = default;
        };
        static Snapshot snapshot(const CDevice& d) { return { d.name, d.port, d.userName, d.userPsw }; }
        static QString text(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }
        // Needs at least one recorded alert, since back() on an empty container is undefined;
        // callers first check that one was shown.
        const AdminDialogs::Alert& lastAlert() const { return dialogs->shown.back().alert; }
    };

    TEST_F(ConnectionSettingSheetTest, OnlyANewNameEndsTheSheetWithoutALogin)
    {
        auto yard = deviceObject(kYard, QStringLiteral("admin"), QStringLiteral("yard-pass-1"));
        // Taken before the sheet acts; the same count at the end shows that OK did not contact the
        // device.
        const int accepted = device(kYard).acceptedCount();
        {
            Sheet sheet(Sheet::kNibName, yard);
            sheet.okButton()->click(); // nothing changed
            EXPECT_EQ(sheet.result(), 1);
        }
        Sheet sheet(Sheet::kNibName, yard);
        sheet.nameTF()->setText(QStringLiteral("Back yard"));
        // The leading space makes the text differ from the stored port while the number stays the
        // same. The comparison has to be numeric, or OK would go through a login and raise the
        // count.
        sheet.portTF()->setText(QStringLiteral(" %1").arg(yard->port)); // the same number
        sheet.okButton()->click();
        EXPECT_TRUE(sheet.hasEnded());
        EXPECT_EQ(sheet.result(), 1);
        // Pointer equality: the sheet hands back the opener's object rather than a copy, which is
        // why the new name is visible through yard.
        EXPECT_EQ(sheet.device(), yard);
        EXPECT_EQ(yard->name, QStringLiteral("Back yard"));
        EXPECT_EQ(device(kYard).acceptedCount(), accepted);
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(ConnectionSettingSheetTest, AFailedLoginIsReportedAndLeavesTheDeviceAsItWas)
    {
        auto yard = deviceObject(kYard, QStringLiteral("admin"), QStringLiteral("yard-pass-1"));
        const Snapshot before = snapshot(*yard);
        // Two ways to fail: the first case gets no connection at all, the second reaches the
        // device and is refused. Only the port or the password is wrong in each, so the cause is
        // clear.
        const struct {
            const char* name;
            QString port;
            QString password;
        } cases[] = {
            { "a port where nothing answers", QString::number(kovtest::freeLoopbackPort(SOCK_STREAM)),
                QStringLiteral("yard-pass-1") },
            { "a wrong password", QString::number(yard->port), QStringLiteral("not-it") },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Sheet sheet(Sheet::kNibName, yard);
            sheet.nameTF()->setText(QStringLiteral("Back yard"));
            sheet.portTF()->setText(c.port);
            sheet.passwordTF()->setText(c.password);
            // Logs in with the same typed values beforehand to learn the return code. The
            // informative text expected from OK is derived from that code, so the test need not
            // fix the code for either failure.
            const auto probe = sheet.deviceFromUI();
            int channels = 0;
            int expected = 1;
            const int64_t h = DispatchCenter::loginDeviceSync(probe.get(), &channels, &expected, false);
            ASSERT_LT(h, 0);
            // Leaves the alert of the previous case out of the count below.
            dialogs->shown.clear();
            sheet.okButton()->click();
            ASSERT_EQ(dialogs->shown.size(), 1u);
            EXPECT_EQ(dialogs->shown[0].window, &sheet);
            EXPECT_EQ(lastAlert().message, text("DeviceConnection_Not_Available"));
            EXPECT_EQ(lastAlert().informative, DispatchCenter::tarvexReturnMessage(expected));
            // After a failure the sheet stays open with the typed port, so the operator can
            // correct it, while the device keeps its old values. The next case relies on that, as
            // it shares the same object.
            EXPECT_FALSE(sheet.hasEnded());
            EXPECT_EQ(sheet.portTF()->text(), c.port); // as typed
            EXPECT_TRUE(snapshot(*yard) == before);
        }
    }

    TEST_F(ConnectionSettingSheetTest, TestReportsAndItsButtonWaitsForTheAlert)
    {
        auto yard = deviceObject(kYard, QStringLiteral("admin"), QStringLiteral("yard-pass-1"));
        Sheet sheet(Sheet::kNibName, yard);
        // Qt reports a child as invisible while its window is hidden, so without this the
        // indicator could not be seen to appear during the test.
        sheet.show();
        EXPECT_FALSE(sheet.indicator()->isVisible());
        const struct {
            const char* name;
            QString password;
            const char* message;
            const char* informative;
        } cases[] = {
            { "a wrong password", QStringLiteral("not-it"), "DeviceConnection_Not_Available",
                "KOVLoginPanel_Userorpasswordincorrect" },
            { "the right one", QStringLiteral("yard-pass-1"), "DeviceConnection_Available", "KOV_Success" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            sheet.passwordTF()->setText(c.password);
            dialogs->shown.clear();
            sheet.testButton()->click();
            // Checked straight after the click, before events are processed: the test runs in the
            // background, and its answer is only delivered while waitUntil below waits.
            EXPECT_FALSE(sheet.testButton()->isEnabled());
            EXPECT_TRUE(sheet.indicator()->isVisible());
            widgettest::saveArtifact(
                sheet.grab().toImage(), QStringLiteral("admin-connection-sheet-testing"));
            ASSERT_TRUE(kovtest::waitUntil([&] { return !dialogs->shown.empty(); }));
            EXPECT_EQ(dialogs->shown[0].window, &sheet);
            EXPECT_EQ(lastAlert().message, text(c.message));
            EXPECT_EQ(lastAlert().informative, text(c.informative));
            // The answer hides the indicator at once, but the button comes back only when the
            // alert is dismissed, so a second test cannot be started from it while the first
            // result is still showing.
            EXPECT_FALSE(sheet.indicator()->isVisible());
            EXPECT_FALSE(sheet.testButton()->isEnabled()); // until the alert is dismissed
            dialogs->pressAlertButton(0);
            EXPECT_TRUE(sheet.testButton()->isEnabled());
        }
        EXPECT_FALSE(sheet.hasEnded());
        // A successful test does not end the sheet, and the wrong password typed in the first case
        // never reached the device object.
        EXPECT_EQ(yard->userPsw, QStringLiteral("yard-pass-1"));
    }

    TEST_F(ConnectionSettingSheetTest, AnEmptyNameOrUserIsReportedWithoutInformativeTextEvenAfterATest)
    {
        auto yard = deviceObject(kYard, QStringLiteral("admin"), QStringLiteral("yard-pass-1"));
        const struct {
            const char* name;
            bool emptyName;
            int code;
            const char* key;
        } cases[] = {
            { "no name", true, Sheet::CodeNameEmpty, "AddDeviceSheet_Devicename_Cannotempty" },
            { "no user name", false, Sheet::CodeUserNameEmpty, "AddDeviceSheet_Userid_Cannot_Empty" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Sheet sheet(Sheet::kNibName, yard);
            // A wrong password makes the test below end in an alert with informative text. The
            // field error that follows must not carry that text over.
            sheet.passwordTF()->setText(QStringLiteral("not-it"));
            dialogs->shown.clear();
            sheet.test();
            ASSERT_TRUE(kovtest::waitUntil([&] { return !dialogs->shown.empty(); }));
            // Without informative text in this first alert, the later check for an empty one would
            // prove nothing.
            ASSERT_FALSE(lastAlert().informative.isEmpty());
            dialogs->pressAlertButton(0);
            (c.emptyName ? sheet.nameTF() : sheet.userNameTF())->clear();
            const int accepted = device(kYard).acceptedCount();
            EXPECT_EQ(sheet.checkParam(), c.code);
            sheet.okButton()->click();
            // One alert from the test and one from OK; the container is not cleared in between.
            ASSERT_EQ(dialogs->shown.size(), 2u);
            EXPECT_EQ(lastAlert().message, text(c.key));
            EXPECT_EQ(lastAlert().message, Sheet::errMessage(c.code));
            EXPECT_TRUE(lastAlert().informative.isEmpty());
            // The empty field is caught before any login, so the count has not moved since it was
            // read.
            EXPECT_EQ(device(kYard).acceptedCount(), accepted);
            EXPECT_FALSE(sheet.hasEnded());
        }
        // Code 0 gives the no-error text, and 3, which stands for neither field error tested here,
        // gives the unknown-error text.
        EXPECT_EQ(Sheet::errMessage(0), text("DeviceConnection_Noerror"));
        EXPECT_EQ(Sheet::errMessage(3), text("KOV_Unknowerror"));
    }

    TEST_F(ConnectionSettingSheetTest, TheFactoryAccountLeadsThroughTheCredentialChange)
    {
        // The stored account is out of date; the operator types the factory one.
        auto porch = deviceObject(kPorch, QStringLiteral("old"), QStringLiteral("old-pass-1"));
        const Snapshot before = snapshot(*porch);
        Sheet sheet(Sheet::kNibName, porch);
        sheet.userNameTF()->setText(QStringLiteral("admin"));
        sheet.passwordTF()->clear();

        // Queued before the click because OK runs the credential dialog within the click itself.
        // Cancelling it raises no alert and keeps the sheet open, and the factory account still
        // works on the device.
        cancelCredentialDialog();
        sheet.okButton()->click();
        ASSERT_EQ(dialogs->dialogsRun.size(), 1u);
        EXPECT_EQ(dialogs->dialogsRun[0].window, &sheet);
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_FALSE(sheet.hasEnded());
        EXPECT_TRUE(snapshot(*porch) == before);
        EXPECT_TRUE(accepts(kPorch, "admin", ""));

        // Makes the device refuse the change of login data. The setting stays until it is reset to
        // 0 below, which is what lets the third attempt succeed.
        device(kPorch).setFailure(kov::wire::Operation::ModifyLogin, NET_RET_FAILED);
        answerCredentialDialog(QStringLiteral("keeper"), QStringLiteral("porch-42"));
        sheet.okButton()->click();
        // Exactly one alert, so the cancelled attempt before it added none.
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(lastAlert().message, text("ModifyLoginInfoSheet_Modifypassword_Failed"));
        EXPECT_TRUE(lastAlert().informative.isEmpty());
        EXPECT_FALSE(sheet.hasEnded());
        // The new account may reach the object only once the device has taken it; otherwise the
        // stored login would no longer match the device.
        EXPECT_TRUE(snapshot(*porch) == before);
        EXPECT_TRUE(accepts(kPorch, "admin", ""));

        device(kPorch).setFailure(kov::wire::Operation::ModifyLogin, 0);
        answerCredentialDialog(QStringLiteral("keeper"), QStringLiteral("porch-42"));
        sheet.okButton()->click();
        ASSERT_TRUE(sheet.hasEnded());
        EXPECT_EQ(sheet.result(), 1);
        // Both sides now agree: the object holds the new account, the device accepts it, and the
        // factory account is refused.
        EXPECT_EQ(porch->userName, QStringLiteral("keeper"));
        EXPECT_EQ(porch->userPsw, QStringLiteral("porch-42"));
        EXPECT_TRUE(accepts(kPorch, "keeper", "porch-42"));
        EXPECT_FALSE(accepts(kPorch, "admin", ""));
    }

    TEST_F(ConnectionSettingSheetTest, ARecorderShowsItsKindAndKeepsAdmin)
    {
        auto shed = deviceObject(kShed, QStringLiteral("admin"), QString());
        shed->userName = QStringLiteral("admin");
        // The stored password must differ from the empty one used below. If both were empty,
        // clearing the field would change nothing, and OK would end the sheet without a login or
        // credential dialog.
        shed->userPsw = QStringLiteral("stale-1");
        Sheet sheet(Sheet::kNibName, shed);
        EXPECT_EQ(sheet.type()->currentText(), QStringLiteral("TARVEX NVR"));
        EXPECT_EQ(Sheet::deviceTypes(), (QStringList { "TARVEX IPC", "TARVEX NVR" }));
        EXPECT_EQ(sheet.chnCountTF()->text(), QStringLiteral("8"));
        EXPECT_EQ(sheet.macAddrTF()->text(), QStringLiteral("0012AB0000B1"));
        EXPECT_EQ(sheet.portTF()->text(), port(kShed));
        EXPECT_EQ(sheet.passwordTF()->echoMode(), QLineEdit::Password);
        // The kind, channel count and MAC address are shown but cannot be edited; the object name
        // in the message tells which field failed.
        for (QWidget* fixed : { static_cast<QWidget*>(sheet.type()),
                 static_cast<QWidget*>(sheet.chnCountTF()), static_cast<QWidget*>(sheet.macAddrTF()) })
            EXPECT_FALSE(fixed->isEnabled()) << fixed->objectName().toStdString();
        sheet.adjustSize();
        widgettest::saveArtifact(sheet.grab().toImage(), QStringLiteral("admin-connection-sheet-recorder"));

        sheet.passwordTF()->clear(); // the factory account the recorder has
        // A custom answer instead of the shared helper, which silently skips a disabled user
        // field. Here the fixed "admin" is the point: on a recorder only the password can be
        // changed.
        dialogs->dialogAnswers.push_back([](QDialog& dialog) {
            auto& change = dynamic_cast<ModifyLoginInfoSheetController&>(dialog);
            EXPECT_EQ(change.userTF()->text(), QStringLiteral("admin"));
            EXPECT_FALSE(change.userTF()->isEnabled());
            change.pwdTF()->setText(QStringLiteral("shed-77"));
            change.pwdConfirmTF()->setText(QStringLiteral("shed-77"));
            change.okButton()->click();
        });
        sheet.okButton()->click();
        ASSERT_TRUE(sheet.hasEnded()) << dialogs->messages().join("; ").toStdString();
        EXPECT_EQ(shed->userName, QStringLiteral("admin"));
        EXPECT_EQ(shed->userPsw, QStringLiteral("shed-77"));
        EXPECT_TRUE(accepts(kShed, "admin", "shed-77"));
    }

    TEST_F(ConnectionSettingSheetTest, CancelAndATestAnswerAfterItLeaveEverythingAlone)
    {
        auto yard = deviceObject(kYard, QStringLiteral("admin"), QStringLiteral("yard-pass-1"));
        const Snapshot before = snapshot(*yard);
        {
            Sheet sheet(Sheet::kNibName, yard);
            sheet.show();
            sheet.nameTF()->setText(QStringLiteral("Renamed"));
            // Edits several fields and starts a test before cancelling, so both the typed values
            // and a pending answer could still affect the device.
            sheet.portTF()->setText(QStringLiteral("1"));
            sheet.userNameTF()->setText(QStringLiteral("someone"));
            sheet.testButton()->click();
            sheet.cancelButton()->click();
            EXPECT_TRUE(sheet.hasEnded());
            EXPECT_EQ(sheet.result(), 0);
            // Waits until the test has finished before checking for silence; checked earlier, the
            // absence of an alert would only mean that the answer had not come yet.
            ASSERT_TRUE(kovtest::waitUntil([] { return Sheet::testsInFlight() == 0; }));
            EXPECT_TRUE(dialogs->shown.empty());
            EXPECT_TRUE(snapshot(*yard) == before);
        }
        // A sheet that is gone before the answer comes.
        auto gone = std::make_unique<Sheet>(Sheet::kNibName, yard);
        gone->test();
        // Proves that the test is still running when the sheet is destroyed on the next line. The
        // counter belongs to the class, so it can still be polled once the sheet is gone.
        ASSERT_GT(Sheet::testsInFlight(), 0);
        gone.reset();
        ASSERT_TRUE(kovtest::waitUntil([] { return Sheet::testsInFlight() == 0; }));
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(ConnectionSettingSheetTest, TheOpenerStoresTheDeviceRenamesItsChannelsAndAnnouncesIt)
    {
        auto shed = storeDevice(QStringLiteral("Shed"), kShed, QStringLiteral("admin"), QString());
        ASSERT_EQ(shed->children.size(), 8);
        // Declared before the observer, which captures it by reference, so it is destroyed after
        // the observer.
        std::vector<std::pair<unsigned, std::shared_ptr<CDevice>>> announced;
        NotificationObserver observer(
            QString::fromLatin1(kDatabaseChangedNotification), nullptr, [&](const Notification& n) {
                announced.emplace_back(n.userInfo.value(QString::fromLatin1(kDatabaseOperationKey)).toUInt(),
                    n.userInfo.value(QString::fromLatin1(kDatabaseDeviceKey))
                        .value<std::shared_ptr<CDevice>>());
            });
        shed->name = QStringLiteral("Barn");
        shed->userPsw = QStringLiteral("barn-pass-1");
        ASSERT_TRUE(Sheet::storeEditedDevice(shed, nullptr));
        // Checked without waiting: the announcement has been delivered by the time
        // storeEditedDevice returns.
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(announced[0].first, unsigned(DatabaseOperationDeviceUpdated));
        // Listeners receive the edited object itself, not a copy read from the database.
        EXPECT_EQ(announced[0].second, shed);
        // Reads the row into a separate object, so the checks that follow are on what was stored
        // and not on the values set above.
        const auto stored = db().fetchDeviceWithEntity(QStringLiteral("id"), QString::number(shed->uniqueId));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->name, QStringLiteral("Barn"));
        EXPECT_EQ(stored->userPsw, QStringLiteral("barn-pass-1"));
        const auto channels = db().fetchChannelsWithDevice(stored);
        ASSERT_EQ(channels.size(), 8);
        // Channel numbers start at 1, so index 0 is "Barn_CH1" and index 7 is "Barn_CH8". The
        // rename has to reach both the rows and the children held in memory.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(channels[i]->name, QStringLiteral("Barn_CH%1").arg(i + 1));
            EXPECT_EQ(shed->children[i]->name, QStringLiteral("Barn_CH%1").arg(i + 1));
        }
        EXPECT_EQ(shed->children.size(), 8); // not read twice

        // A device that is not stored: nothing announced.
        auto stranger = deviceObject(kYard, QStringLiteral("admin"), QString());
        // Only the recorder was inserted into this fresh database, so no row has the id 999 and
        // the update must fail.
        stranger->uniqueId = 999;
        EXPECT_FALSE(Sheet::storeEditedDevice(stranger, nullptr));
        EXPECT_FALSE(Sheet::storeEditedDevice(nullptr, nullptr));
        // Still the single announcement from the successful store; neither the unknown device nor
        // the null one added another.
        EXPECT_EQ(announced.size(), 1u);
    }

} // namespace
} // namespace admintest
