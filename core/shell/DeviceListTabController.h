#pragma once

// The live-view tab of a build without the live view: the stored devices with
// their channels and their online state. Each listed device gets one online
// test; the gateway's online notices update its row. An administrator opens the
// connection settings of the selected device (button or context menu) and the
// tab stores what the sheet accepted, as the live view will. While the
// application is locked the tab swallows clicks, as the live view does. Main
// thread; notices from the device queues are moved to it.

#include "core/app/TabMVCProtocol.h"
#include "core/widgets/KOVTabViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CDevice;

class DeviceConnectionSettingSheetController;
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
    DeviceListTabController(ShellServices& services, std::function<bool()> isLocked,
        std::function<bool()> isAdministrator = {});
    ~DeviceListTabController() override;

    QWidget* view() override;
    bool shouldRespondHitTestForView(KOVTabView* view) override;

    // Lists the stored devices anew and tests each for being online.
    void reload();
    QTreeWidget* list() const { return m_list; }
    // The uniqueId of the device whose row (or one of whose channels) is selected; -1 for none.
    int selectedDeviceId() const;
    // Opens the connection settings of the selected device (administrators only).
    void connectionSettings();
    QAction* connectionSettingsAction() const { return m_connectionSettingsAction; }
    QPushButton* connectionSettingsButton() const { return m_connectionSettingsButton; }
    // The connection sheet while it is open.
    DeviceConnectionSettingSheetController* connectionSheet() const;

private:
    void setOnline(int deviceId, bool online);
    QTreeWidgetItem* itemOf(int deviceId) const;
    void updateActions();
    bool mayEditDevices() const;
    // The opener's part of an accepted connection sheet: store, rename the channels, announce, test.
    void connectionSheetDidEnd(const std::shared_ptr<CDevice>& device);

    ShellServices& m_services;
    std::function<bool()> m_isLocked;
    std::function<bool()> m_isAdministrator;
    QPointer<KOVTabView> m_view;
    QTreeWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QAction* m_connectionSettingsAction = nullptr;
    QPushButton* m_connectionSettingsButton = nullptr;
    QPointer<DeviceConnectionSettingSheetController> m_connectionSheet;
    std::vector<NotificationObserver> m_observers;
};
