// The program's alert presenter (window-modal Qt dialogs) and the class-level
// storing of a device.

#include "admin/AddDeviceSheetController.h"
#include "admin/QtAdminDialogs.h"
#include "core/db/KOVDatabase.h"
#include "core/settings/KOVPathManager.h"
#include "platform/foundation/Localization.h"
#include "tests/support/TestEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Exercises the Qt alert presenter with real message boxes, and the storing of a device against a
// temporary database. The presenter hands no box back, so the tests look for a visible QMessageBox
// among the application's top-level widgets. A null result therefore also means that the last box
// has closed, and the first test waits for it between alerts, since the lookup could otherwise
// return the old box.
QMessageBox* openBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

TEST(QtAdminDialogs, AnAlertIsASheetOnItsWindowAndReportsTheButton)
{
    Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
    QWidget window;
    window.resize(400, 300);
    window.show();
    QtAdminDialogs dialogs;
    // Neither button index, so a callback that never runs fails the check for 1 below.
    int pressed = -2;
    AdminDialogs::Alert alert;
    alert.message = QStringLiteral("The device is offline.");
    alert.informative = QStringLiteral("Check its network cable.");
    alert.buttons = { QStringLiteral("Retry"), QStringLiteral("Cancel") };
    // With a window the call returns while the box is still open; the index arrives through the
    // callback once a button is clicked.
    dialogs.alert(&window, alert, [&](int index) { pressed = index; });
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->windowTitle(), QtAdminDialogs::kWindowTitle);
    EXPECT_EQ(box->text(), alert.message);
    EXPECT_EQ(box->informativeText(), alert.informative);
    ASSERT_EQ(box->buttons().size(), 2);
    // The button is picked by its text because QMessageBox may order its buttons by platform. The
    // index expected is the position in alert.buttons: Retry is 0, Cancel is 1.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Cancel"))
            button->click();
    }
    EXPECT_EQ(pressed, 1);
    ASSERT_TRUE(kovtest::waitUntil([] { return openBox() == nullptr; }));

    // The shell's fixed refusal, as the operator sees it.
    dialogs.alert(&window,
        { QStringLiteral("应用程序已经上锁"), QStringLiteral("请先解锁"), AdminDialogs::Style::Warning, {} });
    box = openBox();
    ASSERT_NE(box, nullptr);
    box->adjustSize();
    widgettest::saveArtifact(box->grab().toImage(), QStringLiteral("admin-alert-locked"));
    box->buttons()[0]->click();
    ASSERT_TRUE(kovtest::waitUntil([] { return openBox() == nullptr; }));

    // Without a window: application-modal, one "OK".
    dialogs.alert(nullptr, { QStringLiteral("Saved."), QString(), AdminDialogs::Style::Informational, {} });
    box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons()[0]->text(), QStringLiteral("OK"));
    box->buttons()[0]->click();
}

TEST(QtAdminDialogs, AConfirmationWaitsForItsAnswer)
{
    QWidget window;
    window.show();
    QtAdminDialogs dialogs;
    // confirm() blocks until it is answered, so the press has to be queued first; the zero timer
    // fires inside the event loop that runs while the box is open.
    QTimer::singleShot(0, [] {
        if (QMessageBox* box = openBox()) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("Delete"))
                    button->click();
            }
        }
    });
    const int answer = dialogs.confirm(&window,
        { QStringLiteral("Delete the device?"), QString(), AdminDialogs::Style::Warning,
            { QStringLiteral("Keep"), QStringLiteral("Delete") } });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(openBox(), nullptr);
}

TEST(QtAdminDialogs, ANestedDialogRunsApplicationModalCentredOverItsWindow)
{
    QWidget window;
    window.setGeometry(100, 100, 800, 600);
    ASSERT_TRUE(widgettest::showActive(&window));
    QtAdminDialogs dialogs;
    const struct {
        const char* name;
        int code;
    } cases[] = { { "accepted", 1 }, { "cancelled", 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog(&window);
        dialog.resize(300, 200);
        // Starts at a value the check rejects, so a timer that never ran cannot pass.
        Qt::WindowModality modality = Qt::NonModal;
        QPoint centre;
        QTimer::singleShot(0, &dialog, [&] {
            modality = dialog.windowModality();
            // Read while the dialog is running. The distance checked later adds both axes: 3
            // pixels right and 2 down make 5, within the 6 allowed.
            centre = dialog.frameGeometry().center();
            dialog.done(c.code);
        });
        EXPECT_EQ(dialogs.runDialog(&window, dialog), c.code);
        EXPECT_EQ(modality, Qt::ApplicationModal);
        // Centred, give or take the platform's frame.
        EXPECT_LE((centre - window.frameGeometry().center()).manhattanLength(), 6);
    }
}

TEST(AddDeviceSheetController, StoresADeviceWithItsChannelsOrNothing)
{
    QTemporaryDir folder;
    KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
    ASSERT_TRUE(db.openAtPath(folder.filePath(QStringLiteral("kov.db"))));
    // An id of -1 marks a device with no row yet; the 4 is the channel count from which the
    // children are made.
    auto recorder = std::make_shared<CDevice>(-1, QStringLiteral("NVR"), DeviceTypeNVR,
        QStringLiteral("127.0.0.1"), 8000, QStringLiteral("admin"), QString(), 554,
        QStringLiteral("0012AB000010"), QString(), 0, 4, nullptr);
    ASSERT_TRUE(AddDeviceSheetController::insertDevice(recorder));
    // Storing writes the new id and the channels into the very object passed in.
    EXPECT_GT(recorder->uniqueId, 0);
    EXPECT_EQ(recorder->children.size(), 4);
    EXPECT_EQ(db.fetchChannelsWithDevice(recorder).size(), 4);

    // Closing the database makes the next insert fail. The camera must then keep its id of -1 and
    // gain no children, so a failed store leaves nothing half done in the object.
    db.disconnect();
    auto camera = std::make_shared<CDevice>(-1, QStringLiteral("Cam"), DeviceTypeIPC,
        QStringLiteral("127.0.0.1"), 8000, QStringLiteral("admin"), QString(), 554,
        QStringLiteral("0012AB000001"), QString(), 0, 1, nullptr);
    EXPECT_FALSE(AddDeviceSheetController::insertDevice(camera));
    EXPECT_EQ(camera->uniqueId, -1);
    EXPECT_TRUE(camera->children.isEmpty());
    EXPECT_FALSE(AddDeviceSheetController::insertDevice(nullptr));
}

} // namespace
