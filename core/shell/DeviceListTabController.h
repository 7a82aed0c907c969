#pragma once

// The live-view tab of a build without the live view: the stored devices with
// their online state. Each listed device gets one online test; the gateway's
// online notices update its row. "Settings…" opens the device settings sheet of
// the selected device (one at a time) over a configuration reference of the
// gateway, released when the sheet ends. While the application is locked the tab
// swallows clicks, as the live view does. Main thread; notices from the device
// queues are moved to it.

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
class DeviceSettingSheetController;
class KOVTabView;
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

    DeviceListTabController(ShellServices& services, std::function<bool()> isLocked);
    ~DeviceListTabController() override;

    QWidget* view() override;
    bool shouldRespondHitTestForView(KOVTabView* view) override;

    // Lists the stored devices anew and tests each for being online.
    void reload();
    QTreeWidget* list() const { return m_list; }

    // Opens the settings sheet of the selected device once the gateway holds a login
    // for it; nothing when none can be had, or while a sheet is open or opening.
    void openSettings();
    QPushButton* settingsButton() const { return m_settings; }
    // The open settings sheet; null when none is open.
    DeviceSettingSheetController* settingSheet() const;

private:
    void setOnline(int deviceId, bool online);
    QTreeWidgetItem* itemOf(int deviceId) const;
    std::shared_ptr<CDevice> selectedDevice() const;
    void updateSettingsButton();

    ShellServices& m_services;
    std::function<bool()> m_isLocked;
    QPointer<KOVTabView> m_view;
    QTreeWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_settings = nullptr;
    QList<std::shared_ptr<CDevice>> m_devices; // the listed ones, in row order
    QPointer<DeviceSettingSheetController> m_settingSheet;
    bool m_openingSettings = false;
    std::vector<NotificationObserver> m_observers;
};
