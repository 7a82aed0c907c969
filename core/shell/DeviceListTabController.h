#pragma once

// The live-view tab of a build without the live view: the stored devices with
// their channels and their online state. Each listed device gets one online
// test; the gateway's online notices update its row. "Settings…" opens the
// device settings sheet of the selected device (one at a time) over a
// configuration reference of the gateway, released when the sheet ends. An
// administrator opens the connection settings of the selected device (button or
// context menu) and the tab stores what that sheet accepted, as the live view
// will. A channel's row stands for its device. While the application is locked
// the tab swallows clicks, as the live view does. Main thread; notices from the
// device queues are moved to it.

#include "core/app/TabMVCProtocol.h"
#include "core/widgets/KOVTabViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <QList>

#include <functional>
#include <memory>
#include <vector>

class CDevice;
class DeviceConnectionSettingSheetController;
class DeviceSettingSheetController;
class KOVTabView;
class QAction;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ShellServices;

class DeviceListTabController : public QObject, public TabMVCProtocol, public KOVTabViewDelegate {
    Q_OBJECT
public:
    // Column of the online state.
    static constexpr int kStateColumn = 3;

    // `isAdministrator` empty: everybody may open the connection settings.
    DeviceListTabController(
        ShellServices& services, std::function<bool()> isLocked, std::function<bool()> isAdministrator = {});
    ~DeviceListTabController() override;

    QWidget* view() override;
    bool shouldRespondHitTestForView(KOVTabView* view) override;

    // Lists the stored devices anew and tests each for being online.
    void reload();
    QTreeWidget* list() const { return m_list; }
    // The uniqueId of the device whose row (or one of whose channels) is selected; -1 for none.
    int selectedDeviceId() const;

    // Opens the settings sheet of the selected device once the gateway holds a login
    // for it; nothing when none can be had, or while a sheet is open or opening.
    void openSettings();
    QPushButton* settingsButton() const { return m_settings; }
    // The open settings sheet; null when none is open.
    DeviceSettingSheetController* settingSheet() const;

    // Opens the connection settings of the selected device (administrators only).
    void connectionSettings();
    QAction* connectionSettingsAction() const { return m_connectionSettingsAction; }
    QPushButton* connectionSettingsButton() const { return m_connectionSettingsButton; }
    // The connection sheet while it is open.
    DeviceConnectionSettingSheetController* connectionSheet() const;

private:
    void setOnline(int deviceId, bool online);
    QTreeWidgetItem* itemOf(int deviceId) const;
    std::shared_ptr<CDevice> selectedDevice() const;
    void updateSettingsButton();
    bool mayEditDevices() const;
    // The opener's part of an accepted connection sheet: store, rename the channels, announce, test.
    void connectionSheetDidEnd(const std::shared_ptr<CDevice>& device);

    ShellServices& m_services;
    std::function<bool()> m_isLocked;
    std::function<bool()> m_isAdministrator;
    QPointer<KOVTabView> m_view;
    QTreeWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_settings = nullptr;
    QList<std::shared_ptr<CDevice>> m_devices; // the listed ones, in row order
    QPointer<DeviceSettingSheetController> m_settingSheet;
    bool m_openingSettings = false;
    QAction* m_connectionSettingsAction = nullptr;
    QPushButton* m_connectionSettingsButton = nullptr;
    QPointer<DeviceConnectionSettingSheetController> m_connectionSheet;
    std::vector<NotificationObserver> m_observers;
};
