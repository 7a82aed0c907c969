/*
 * Runs the application from start-up to shut-down around a login panel. Start-up prepares settings
 * and services and then shows the panel; its answer either ends the program or leads to the main
 * window, whose buttons come back here as actions. Most actions first pass a check of the lock
 * and, where needed, of the user's rights. Logging out, switching user and unlocking use the same
 * panel, and a passed panel sets the current user before the action's own completion runs. Ending
 * has two stages: requestTermination() stops new work and asks to quit, applicationWillTerminate()
 * takes everything down in a fixed order.
 */
#include "core/shell/KOVAppDelegate.h"

#include "admin/AddDeviceSheetController.h"
#include "admin/AdminDialogs.h"
#include "core/app/ClassRegistry.h"
#include "core/app/SharedAlert.h"
#include "core/app/TabMVCProtocol.h"
#include "core/db/KOVDatabase.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/settings/KOVVersionManager.h"
#include "core/shell/HelpPage.h"
#include "core/shell/KOVLoginPanelController.h"
#include "core/shell/ProcessorUsage.h"
#include "core/shell/ShellServices.h"
#include "core/shell/TabTransition.h"
#include "platform/foundation/Localization.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>

// Start-up, the login panel and the account actions, the other windows, and
// shut-down. The tabs are in KOVAppDelegateTabs.cpp, the timers in KOVAppDelegateTimers.cpp.

namespace {

// A stored version below this one makes checkUpdate() migrate the database; V0.0.5 itself does
// not.
const QString kMigrationVersion = QStringLiteral("V0.0.5");
// The version whose first start turns start-at-login and automatic login on.
const QString kUpgradeMarkVersion = QStringLiteral("V0.1.2");

} // namespace

const QString KOVAppDelegate::kLockedMessage = QStringLiteral("应用程序已经上锁");
const QString KOVAppDelegate::kLockedInformative = QStringLiteral("请先解锁");
const QString KOVAppDelegate::kNoRightsMessage = QStringLiteral("权限不够");
// These texts go into the log table as they stand, without translation; changing one makes new
// entries differ from those already stored.
const QString KOVAppDelegate::kLogTypeLogin = QStringLiteral("1");
const QString KOVAppDelegate::kLogTypeLogout = QStringLiteral("登出系统");
const QString KOVAppDelegate::kLogTypeSwitchUser = QStringLiteral("用户切换");
const QString KOVAppDelegate::kLogTypeLock = QStringLiteral("系统加锁");
const QString KOVAppDelegate::kLogTypeUnlock = QStringLiteral("系统解锁");
const QString KOVAppDelegate::kTabClassNames[3] = { QStringLiteral("VideoMonitoringController"),
    QStringLiteral("VideoPlaybackController"), QStringLiteral("NvrVideoPBViewController") };
// This name and the next are looked up in the ClassRegistry by openWindowNamed(); when the lookup
// makes no dialog, a note appears in its place.
const QString KOVAppDelegate::kLogQueryClassName = QStringLiteral("LogQuerySheetController");
const QString KOVAppDelegate::kPreferencesClassName = QStringLiteral("YRPreferencePanelController");

KOVAppDelegate::KOVAppDelegate(std::unique_ptr<ShellServices> services, ShellTimings timings)
    : m_services(std::move(services))
    , m_timings(timings)
{
}

// The shared pointer is cleared only when it still points here, so a newer delegate is left alone.
// The panel and the transition go before the tabs, which are released from the highest tag down,
// as in applicationWillTerminate().
KOVAppDelegate::~KOVAppDelegate()
{
    if (AppDelegate::shared() == this)
        AppDelegate::setShared(nullptr);
    m_loginPanel.reset();
    m_transition.reset();
    for (int tag = 3; tag >= 1; --tag)
        m_tabs[size_t(tag - 1)].reset();
}

// ---------------------------------------------------------------------------------------------------
// AppDelegate

std::optional<KOVUser> KOVAppDelegate::currentUser() const
{
    // The caller gets a copy made under the lock, so a change of user cannot alter it while it is
    // in use.
    std::lock_guard lock(m_userLock);
    return m_currentUser;
}

void KOVAppDelegate::setCurrentUser(const std::optional<KOVUser>& user)
{
    {
        // The lock ends before the title is updated: updateWindowTitle() calls currentUser(),
        // which takes the same lock, and a mutex that is not recursive would deadlock.
        std::lock_guard lock(m_userLock);
        m_currentUser = user;
    }
    updateWindowTitle();
}

SharedAlert& KOVAppDelegate::alert()
{
    // Made at the first use and then kept, so its texts remain from one message to the next until
    // they are set again.
    if (!m_alert) {
        m_alert = std::make_unique<SharedAlert>(
            [](QWidget* window, const QString& message, const QString& informative) {
                AdminDialogs::Alert alert;
                alert.message = message;
                alert.informative = informative;
                AdminDialogs::shared().alert(window, alert);
            });
    }
    return *m_alert;
}

QWidget* KOVAppDelegate::window() const { return m_window.get(); }

// ---------------------------------------------------------------------------------------------------
// Start-up

void KOVAppDelegate::applicationDidFinishLaunching()
{
    m_services->ignoreBrokenPipe();
    // Has to run before checkStartupAtBoot(): it may turn the automatic start on in the settings
    // file, which the next call reads anew. In the other order the change would take effect one
    // start later.
    checkUpdate();
    checkStartupAtBoot();
    m_services->beginActivity();
    m_services->redirectConsoleLog();
    m_services->initMediaEngine();
    m_services->startAlarmLinkage();
    // Returns at once, with the panel still open. Code 1 goes on to the main window, 0 ends the
    // program, and another code does nothing.
    showLoginPanelForOperator(KOVOperatorLogin, [this](int code) {
        if (code == 0) {
            // Put off to the event loop, so that the panel's signal has been handled before the
            // program starts to end.
            QTimer::singleShot(0, this, &KOVAppDelegate::requestTermination);
        } else if (code == 1) {
            QTimer::singleShot(m_timings.mainWindowDelay, this, &KOVAppDelegate::prepareMainWnd);
            // The current user has been set by now, so the entry carries the name of the account
            // that logged in.
            insertLog(kLogTypeLogin);
        }
    });
}

void KOVAppDelegate::checkUpdate()
{
    KOVBasicSetting setting(m_services->settingsPath());
    const QString stored = setting.version();
    const QString application = m_services->applicationVersion();
    // An equal or newer stored version leaves the settings alone. A text that cannot be read
    // counts as 0.0.0 and is taken as older.
    if (KOVVersionManager::compareVersion(stored, application) != -1)
        return;
    // With V0.0.4 stored and V0.1.2 running, the database is migrated and the options below are
    // turned on; with V0.0.5 stored only the options change.
    if (KOVVersionManager::compareVersion(stored, kMigrationVersion) == -1)
        m_services->migrateDatabase();
    std::uint64_t options = setting.options();
    // Only an update to exactly V0.1.2 sets the three bits; an update to another version clears
    // the mark and leaves the other two as the user has them. The mask is widened to 64 bits
    // before it is inverted, so the upper option bits survive.
    if (application == kUpgradeMarkVersion && stored != kUpgradeMarkVersion)
        options |= BasicSettingOptionAutoRun | BasicSettingOptionAutoLogin | BasicSettingOptionUpgradeMark;
    else
        options &= ~std::uint64_t(BasicSettingOptionUpgradeMark);
    setting.setOptions(options);
    // Saved together with the options, so that the next start finds equal versions and does not
    // apply them again over the user's choices.
    setting.setVersion(application);
    setting.archive();
}

void KOVAppDelegate::checkStartupAtBoot()
{
    const KOVBasicSetting setting(m_services->settingsPath());
    // Passed on when the option is off as well, so that the system's setting follows the file in
    // both directions.
    m_services->setStartupAtBoot(setting.options() & BasicSettingOptionAutoRun);
}

void KOVAppDelegate::prepareMainWnd()
{
    // This runs from a delayed timer: the program may have begun to end since the login, and an
    // existing window must not be replaced.
    if (m_terminating || m_window)
        return;
    m_window = std::make_unique<KOVMainWindow>();
    // Closing the window is treated like Quit and asks for the logout panel first.
    connect(m_window.get(), &KOVMainWindow::closeRequested, this, &KOVAppDelegate::exitAction);
    connect(m_window.get(), &KOVMainWindow::tabRequested, this,
        [this](int tag, Qt::KeyboardModifiers modifiers) { toggleViewAction(tag, modifiers); });
    connect(m_window.get(), &KOVMainWindow::actionRequested, this, [this](KOVMainWindow::Action action) {
        switch (action) {
        case KOVMainWindow::Action::AddDevice:
            addDevice(m_window.get());
            break;
        case KOVMainWindow::Action::ViewLogs:
            viewLogs();
            break;
        case KOVMainWindow::Action::Preferences:
            activePreferencePanel();
            break;
        case KOVMainWindow::Action::Help:
            help();
            break;
        case KOVMainWindow::Action::SwitchUser:
            toggleUser();
            break;
        case KOVMainWindow::Action::Lock:
            toggleLock();
            break;
        case KOVMainWindow::Action::Quit:
            exitAction();
            break;
        }
    });
    updateWindowTitle();
    m_window->show();
    // No tab is current yet; shut-down goes back to the same value.
    m_curTag = -1;
    startTimers();
    toggleContentViewForTag(1);
    // Sent last, when the window is visible, the timers are started and the first tab has been
    // asked for.
    emit mainWindowShown();
}

// ---------------------------------------------------------------------------------------------------
// Login panel and account actions

void KOVAppDelegate::showLoginPanelForOperator(KOVOperator op, std::function<void(int)> completion)
{
    // One panel at a time. A request that comes while one is open, or during termination, is
    // dropped and its completion is not called.
    if (m_loginPanel || m_terminating)
        return;
    // At the first login there is no main window, and the panel stands alone.
    QWidget* parent = m_window && m_window->isVisible() ? m_window.get() : nullptr;
    // Each panel gets its own settings object, freshly made from the file.
    m_loginPanel = std::make_unique<KOVLoginPanelController>(
        op, std::make_unique<KOVBasicSetting>(m_services->settingsPath()), m_timings.autoLoginDelay, parent);
    connect(m_loginPanel.get(), &KOVLoginPanelController::finished, this,
        [this, completion = std::move(completion)](int code) {
            // The account that passed this panel, not the settings file's last user:
            // that file may not have taken the new one.
            if (code == 1)
                setCurrentUser(m_loginPanel->user());
            // Released first, so that the completion may open the next panel; the
            // panel is inside its own signal, so it goes once the event is done.
            m_loginPanel.release()->deleteLater();
            if (completion)
                completion(code);
        });
    QDialog* panel = m_loginPanel->window();
    // The panel blocks input to the other windows, but show() returns at once, so callers have to
    // put what depends on the answer into the completion.
    panel->setWindowModality(Qt::ApplicationModal);
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void KOVAppDelegate::showRefusal(const QString& message, const QString& informative)
{
    SharedAlert& shared = alert();
    shared.setMessageText(message);
    // Set even when empty: the alert is shared, and the text of an earlier refusal would otherwise
    // appear under the new message.
    shared.setInformativeText(informative);
    shared.beginSheetModalForWindow(m_window.get());
}

// True means that the action is refused and the user has been told, so the caller just returns.
bool KOVAppDelegate::refusedWhileLocked()
{
    if (!isAppLocked())
        return false;
    showRefusal(kLockedMessage, kLockedInformative);
    return true;
}

bool KOVAppDelegate::isAdministrator() const
{
    // The group is looked up at each call, so a change of rights takes effect without a new login.
    // Nobody logged in or an unknown group counts as no administrator.
    const std::optional<KOVUser> user = currentUser();
    if (!user)
        return false;
    const std::optional<UserGroup> group
        = KOVDatabase::sharedKOVDatabase().fetchUserGroupWithUniqueId(user->groupId);
    // Smaller levels carry more rights; the operator level itself is not enough.
    return group && group->level < UserLevelOperator;
}

bool KOVAppDelegate::refusedWithoutAdministrator()
{
    if (isAdministrator())
        return false;
    showRefusal(kNoRightsMessage, QString());
    return true;
}

void KOVAppDelegate::insertLog(const QString& type)
{
    // Without a user the entry is written with an empty name.
    const std::optional<KOVUser> user = currentUser();
    KOVDatabase::sharedKOVDatabase().insertLog(user ? user->userName : QString(), type, QString());
}

void KOVAppDelegate::exitAction()
{
    if (refusedWhileLocked())
        return;
    showLoginPanelForOperator(KOVOperatorLogout, [this](int code) {
        if (code != 1)
            return;
        // Termination waits for the event loop, so the log entry on the next line is written
        // before the shut-down begins.
        QTimer::singleShot(0, this, &KOVAppDelegate::requestTermination);
        insertLog(kLogTypeLogout);
    });
}

void KOVAppDelegate::toggleUser()
{
    if (refusedWhileLocked())
        return;
    showLoginPanelForOperator(KOVOperatorSwitchUser, [this](int code) {
        // The panel has already replaced the current user, so the entry is written under the new
        // name, not the old one.
        if (code == 1)
            insertLog(kLogTypeSwitchUser);
    });
}

void KOVAppDelegate::toggleLock()
{
    if (!isAppLocked()) {
        // Locking asks for no password; only unlocking goes through the panel.
        m_appLocked = true;
        lockDone();
        return;
    }
    // The button shows the lock, not the click, until the panel has answered.
    if (m_window)
        m_window->action(KOVMainWindow::Action::Lock)->setChecked(true);
    // Only code 1 unlocks, and the account that passed the panel becomes the current user.
    // lockDone() runs after another answer too and sets the button to the state that holds.
    showLoginPanelForOperator(KOVOperatorUnlock, [this](int code) {
        if (code == 1)
            m_appLocked = false;
        lockDone();
    });
}

void KOVAppDelegate::lockDone()
{
    const bool locked = isAppLocked();
    if (m_window)
        m_window->action(KOVMainWindow::Action::Lock)->setChecked(locked);
    updateWindowTitle();
    insertLog(locked ? kLogTypeLock : kLogTypeUnlock);
}

void KOVAppDelegate::updateWindowTitle()
{
    // The user is first set before there is a window, which is why prepareMainWnd() calls this
    // again once it has made one.
    if (!m_window)
        return;
    const std::optional<KOVUser> user = currentUser();
    const QString name = user ? user->userName : QString();
    const QString title = isAppLocked() ? KOVLocalizedString(QStringLiteral("MainWindow_Title_Locked"))
                                        : KOVLocalizedString(QStringLiteral("MainWindow_Title"));
    // The user's name takes the place of %1 in the translated title.
    m_window->setWindowTitle(title.arg(name));
}

// ---------------------------------------------------------------------------------------------------
// Other windows

void KOVAppDelegate::showNote(const QString& key)
{
    if (m_window)
        m_window->showStatusNote(KOVLocalizedString(key), m_timings.statusNote);
}

void KOVAppDelegate::addDevice(QObject* sender)
{
    (void)sender;
    // The lock is checked first, and || stops there, so a locked program shows one refusal and not
    // two.
    if (refusedWhileLocked() || refusedWithoutAdministrator())
        return;
    // One sheet at a time.
    if (m_addDeviceSheet) {
        m_addDeviceSheet->raise();
        m_addDeviceSheet->activateWindow();
        return;
    }
    auto* sheet = new AddDeviceSheetController(m_window.get());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Becomes null by itself when the closed sheet is deleted, which lets the next call open a new
    // one.
    m_addDeviceSheet = sheet;
    // The stored device comes with its channels; the sheet itself announces nothing.
    connect(sheet, &QDialog::finished, this, [this, sheet](int code) {
        if (code == 1) {
            // The sheet still exists while it sends finished, so its device can be read here; the
            // shared pointer then keeps the device independent of the sheet.
            if (const std::shared_ptr<CDevice> device = sheet->device())
                announceAddedDevice(device);
        }
    });
    sheet->open();
}

AddDeviceSheetController* KOVAppDelegate::addDeviceSheet() const { return m_addDeviceSheet.data(); }

// The slot remembers the dialog for the caller and empties itself when the dialog is deleted.
// Without a dialog to show, the status note is chosen by class name, the log query having its own
// text.
void KOVAppDelegate::openWindowNamed(const QString& className, QPointer<QDialog>& slot, bool centreOnScreen)
{
    std::unique_ptr<QDialog> made
        = ClassRegistry<QDialog, QWidget*>::shared().make(className, m_window.get());
    if (!made) {
        showNote(className == kLogQueryClassName ? QStringLiteral(KOV_KEY("MainWindow_Logs_To_Come"))
                                                 : QStringLiteral(KOV_KEY("MainWindow_Preferences_To_Come")));
        return;
    }
    QDialog* dialog = made.release(); // the main window is its parent from here on
    // For a dialog made without a parent. The window flags are passed along because setParent()
    // without them would turn the dialog into a plain child inside the main window.
    if (!dialog->parent() && m_window)
        dialog->setParent(m_window.get(), dialog->windowFlags() | Qt::Dialog);
    // A dialog still held by the slot is discarded, so that the slot refers to a single one.
    if (slot)
        slot->deleteLater();
    slot = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (centreOnScreen) {
        if (QScreen* screen = m_window ? m_window->screen() : QGuiApplication::primaryScreen()) {
            QRect frame = dialog->frameGeometry();
            // The available area leaves out space the desktop keeps for panels and docks.
            frame.moveCenter(screen->availableGeometry().center());
            dialog->move(frame.topLeft());
        }
    }
    // A finished dialog deletes itself (done() closes it).
    dialog->show();
}

void KOVAppDelegate::viewLogs()
{
    // Logs need an unlocked program but no administrator, unlike the preferences below.
    if (refusedWhileLocked())
        return;
    openWindowNamed(kLogQueryClassName, m_logQuerySheetController, false);
}

void KOVAppDelegate::activePreferencePanel()
{
    if (refusedWhileLocked() || refusedWithoutAdministrator())
        return;
    openWindowNamed(kPreferencesClassName, m_sheetController, true);
}

void KOVAppDelegate::help()
{
    // Works while locked and without special rights; when the page could not be written, nothing
    // happens.
    const QUrl url = HelpPage::fileUrl();
    if (url.isValid())
        m_services->openUrl(url);
}

// ---------------------------------------------------------------------------------------------------
// Termination

void KOVAppDelegate::stopTimers()
{
    for (QTimer* timer : { m_sysInfoTimer, m_scheduledRecordScanTimer, m_autoSearchTimer }) {
        // The timers may still be null, as they are started with the main window and the program
        // can end at the login panel.
        if (timer)
            timer->stop();
    }
}

void KOVAppDelegate::requestTermination()
{
    if (m_terminating)
        return;
    // Set before anything else: from here on showLoginPanelForOperator() opens no panel, and a
    // pending prepareMainWnd() makes no window.
    m_terminating = true;
    stopTimers();
    if (m_loginPanel) {
        // Closed without its answer: nothing of what it was opened for happens.
        disconnect(m_loginPanel.get(), nullptr, this, nullptr);
        m_loginPanel.reset();
    }
    // Only asks to quit; the services and tabs are taken down in applicationWillTerminate().
    m_services->quitApplication(0);
}

void KOVAppDelegate::applicationWillTerminate()
{
    // A flag of its own, since m_terminating is already set when the quit came through
    // requestTermination() and would skip the whole shut-down.
    if (m_terminated)
        return;
    m_terminated = true;
    m_terminating = true;
    stopTimers();
    m_loginPanel.reset();
    // A running tab change is brought to its end before the tabs it concerns are released.
    finishTabTransition();
    // The frame sources stop first: the tabs (the live view keeps its layout when
    // somebody logged in), the alarm linkage and recording, then the gateway.
    if (currentUser()) {
        // Asks for the existing tab only, so that none is created during shut-down just to be
        // saved.
        if (TabMVCProtocol* monitoring = existingTabMVC(1))
            monitoring->archive();
    }
    for (int tag = 3; tag >= 1; --tag) {
        if (existingTabMVC(tag))
            releaseTab(tag);
    }
    m_curTag = -1;
    if (m_window) {
        // Allowed from here on, so that closing is no longer held back for the logout question.
        m_window->setAllowClose(true);
        m_window->hide();
    }
    m_services->stopAlarmLinkage();
    m_services->shutdownRecording();
    m_services->cleanUpGateway();
    m_services->cleanUpMediaEngine();
    // Comes last, so that the steps before it can still use the database.
    m_services->disconnectDatabase();
}
