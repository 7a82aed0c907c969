#pragma once

// The application shell: start-up (version check, start at login, console log,
// media engine, alarm linkage, login panel), the main window with its three
// tabs, the status bar and the three timers, the account actions (quit, switch
// user, lock), the add-device, log, preferences and help actions, and the
// shut-down in order. It is the program's AppDelegate. Main thread.
//
// Tabs, the log viewer and the preferences are made by class name from the
// registries (ClassRegistry<TabMVCProtocol>, ClassRegistry<QDialog, QWidget*>);
// a name no area registered gets a stand-in tab, or a note in the status bar.

#include "core/app/AppDelegate.h"
#include "core/shell/KOVMainWindow.h"
#include "core/shell/KOVOperator.h"
#include "core/shell/ShellTimings.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AddDeviceSheetController;
class CDevice;
class KOVLoginPanelController;
class ProcessorUsage;
class QDialog;
class QLabel;
class QTimer;
class QVariantAnimation;
class SharedAlert;
class ShellServices;
class TabMVCProtocol;
class TabTransition;

class KOVAppDelegate : public QObject, public AppDelegate {
    Q_OBJECT
public:
    // Fixed texts of the refusals (shown as they are).
    static const QString kLockedMessage;
    static const QString kLockedInformative;
    static const QString kNoRightsMessage;
    // Operation-log types.
    static const QString kLogTypeLogin;
    static const QString kLogTypeLogout;
    static const QString kLogTypeSwitchUser;
    static const QString kLogTypeLock;
    static const QString kLogTypeUnlock;
    // Class names of the tabs (tags 1, 2, 3) and of the windows.
    static const QString kTabClassNames[3];
    static const QString kLogQueryClassName;
    static const QString kPreferencesClassName;

    explicit KOVAppDelegate(std::unique_ptr<ShellServices> services, ShellTimings timings = {});
    ~KOVAppDelegate() override;

    // AppDelegate.
    std::optional<KOVUser> currentUser() const override;
    bool isAppLocked() const override { return m_appLocked.load(); }
    SharedAlert& alert() override;
    QWidget* window() const override;
    void addDevice(QObject* sender) override;

    // Start-up, in order; the login panel's answer continues it.
    void applicationDidFinishLaunching();
    void checkUpdate();
    void checkStartupAtBoot();
    // The main window, the timers and tab 1 (1 s after the first login).
    void prepareMainWnd();
    // Ends the application: closes an open login panel without its answer and ends
    // the main loop with status 0 (SIGTERM, SIGINT, a confirmed quit). Once.
    void requestTermination();
    bool isTerminating() const { return m_terminating; }
    // The shut-down sequence: the frame sources first (live view archived when
    // somebody logged in, tabs released, alarm linkage, recording, gateway), then the
    // media engine and the database. Runs once.
    void applicationWillTerminate();

    // The login panel (at most one at a time): `completion` gets 1 when an account
    // passed (it is then the current user) or 0 when cancelled. Not called when a
    // panel is up already.
    void showLoginPanelForOperator(KOVOperator op, std::function<void(int)> completion);
    KOVLoginPanelController* loginPanelController() const { return m_loginPanel.get(); }

    // Actions of the main window.
    void toggleViewAction(int tag, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void viewLogs();
    void activePreferencePanel();
    void help();
    void exitAction();
    void toggleUser();
    void toggleLock();

    // Tabs.
    int curTag() const { return m_curTag; }
    // The controller of a tab (made on first use); nullptr for another tag.
    TabMVCProtocol* tabMVCForTag(int tag);
    // The controller of a tab if it exists now.
    TabMVCProtocol* existingTabMVC(int tag) const;
    QWidget* viewForTag(int tag);
    void toggleContentViewForTag(int tag, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void toggleButtonWithTag(int tag);
    bool isTabTransitionRunning() const;
    std::chrono::milliseconds tabTransitionDuration() const;
    // Ends the running cross-fade at once, releasing what it was to release.
    void finishTabTransition();

    // Timers.
    void updateResUsageAction();
    void scheduledRecordScan();
    void autoSearchAction();
    bool isSearchRunning() const { return m_searchRunning; }
    // Stores the devices a search found that are not stored yet (Algorithms of the search).
    void addFoundDevices(const QList<std::shared_ptr<CDevice>>& found);
    void addDevices(const QList<std::shared_ptr<CDevice>>& devices);
    // The processor load in percent; nothing when it cannot be read.
    std::optional<double> cpuUsage();
    // True while an application-modal window (login panel, log viewer, preferences,
    // an alert without a window) is up; sheets do not count.
    static bool isApplicationModalWindowUp();

    KOVMainWindow* mainWindow() const { return m_window.get(); }
    // The add-device sheet while it is open.
    AddDeviceSheetController* addDeviceSheet() const;
    ShellServices& services() { return *m_services; }

signals:
    // The main window was shown with tab 1.
    void mainWindowShown();

private:
    void setCurrentUser(const std::optional<KOVUser>& user);
    void showRefusal(const QString& message, const QString& informative);
    bool refusedWhileLocked();
    bool refusedWithoutAdministrator();
    bool isAdministrator() const;
    void insertLog(const QString& type);
    void updateWindowTitle();
    void lockDone();
    void showNote(const QString& key);
    void openWindowNamed(const QString& className, QPointer<QDialog>& slot, bool centreOnScreen);
    void releaseTab(int tag);
    void announceAddedDevice(const std::shared_ptr<CDevice>& device);
    void startTimers();
    void stopTimers();

    std::unique_ptr<ShellServices> m_services;
    ShellTimings m_timings;

    mutable std::mutex m_userLock;
    std::optional<KOVUser> m_currentUser;
    std::atomic<bool> m_appLocked { false };
    std::unique_ptr<SharedAlert> m_alert;

    // The window goes after the tab controllers, which take their views out of it.
    std::unique_ptr<KOVMainWindow> m_window;
    std::array<std::unique_ptr<TabMVCProtocol>, 3> m_tabs;
    int m_curTag = -1;
    std::unique_ptr<TabTransition> m_transition;

    std::unique_ptr<KOVLoginPanelController> m_loginPanel;
    QPointer<QDialog> m_logQuerySheetController;
    QPointer<QDialog> m_sheetController;
    QPointer<AddDeviceSheetController> m_addDeviceSheet;

    std::unique_ptr<ProcessorUsage> m_processorUsage;
    bool m_processorLoadFailed = false;
    QTimer* m_sysInfoTimer = nullptr;
    QTimer* m_scheduledRecordScanTimer = nullptr;
    QTimer* m_autoSearchTimer = nullptr;
    bool m_searchRunning = false;

    bool m_terminating = false;
    bool m_terminated = false;
};
