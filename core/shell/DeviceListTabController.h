#pragma once

// The live-view tab of a build without the live view: the stored devices with
// their online state. Each listed device gets one online test; the gateway's
// online notices update its row. While the application is locked the tab
// swallows clicks, as the live view does. Main thread; notices from the device
// queues are moved to it.

#include "core/app/TabMVCProtocol.h"
#include "core/widgets/KOVTabViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class KOVTabView;
class QLabel;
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

private:
    void setOnline(int deviceId, bool online);
    QTreeWidgetItem* itemOf(int deviceId) const;

    ShellServices& m_services;
    std::function<bool()> m_isLocked;
    QPointer<KOVTabView> m_view;
    QTreeWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    std::vector<NotificationObserver> m_observers;
};
