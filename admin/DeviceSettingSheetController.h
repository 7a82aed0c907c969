#pragma once

// The settings sheet of one camera or recorder: an outline of setting groups on the
// left, the panes of the selected group as tabs on the right (inside a KOVTabView that
// swallows clicks while a pane is busy or the device reconnects), Refresh, Save and
// Done below, a close button, busy and reconnect indicators and a tips line. The groups
// and panes come from the device type's pane list, less what the device's
// capabilities rule out (worked out on the global queue, since a recorder's device
// information is read from the device). Panes report through SVCDelegate; a setting
// that drops the connection starts a DeviceSettingReconnect, which outlives the sheet.
//
// The sheet and its panes share the opener's device record. It always ends with 1; the
// opener then releases the configuration reference it took with beginConfigDevice.
// Main thread; gateway notices and completions are moved to it.

#include "admin/DeviceSettingPaneList.h"
#include "admin/SVCDelegate.h"
#include "core/widgets/KOVTabViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class CDevice;
class DeviceSettingReconnect;
class DispatchCenter;
class KOVTabView;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class SettingViewController;

class DeviceSettingSheetController : public QDialog, public SVCDelegate, public KOVTabViewDelegate {
    Q_OBJECT
public:
    // The layout name the live view opens the sheet with.
    static const QString kNibName;

    DeviceSettingSheetController(const QString& nibName, std::shared_ptr<CDevice> device,
        DispatchCenter& center, QWidget* parent = nullptr);
    ~DeviceSettingSheetController() override;

    std::shared_ptr<CDevice> device() const { return m_device; }
    // The pane list read instead of the device type's compiled-in one; set before the
    // sheet is first shown.
    void setPaneListPath(const QString& path) { m_paneListPath = path; }

    // ---- Capability filter (any thread)
    // NO for models in 1001-1999, 3001-3999, 6001-6999 and 7001-7999.
    static bool isAmbDevice(int model);
    // Reads the recorder's device information (device I/O): NO when that fails or its
    // model name is "QR4420XA", "QR4420XB" or "QR2260XC".
    static bool NVRSupportWIFIChannle(DispatchCenter& center, const CDevice& device);
    // The model-name test of a device information record, within its field.
    static bool supportsWifiChannel(const tagNvrDevInfo& info);
    // The group and class names the device's capabilities rule out; none at all (no
    // panes) for a camera without capabilities or with model 0 or less, and for a device
    // of another type. May perform device I/O.
    static std::optional<QStringList> disabledItems(DispatchCenter& center, const CDevice& device);
    // Filters started on the global queue whose result has not reached its sheet yet.
    static int filtersInFlight();

    // Loads the filtered pane list and shows it, selecting its first group.
    void setupWithDisableItems(const QStringList& disabled);
    // Replaces every tab with one per pane, in order (the tab items own the panes).
    void setTabViewControllers(std::vector<std::unique_ptr<SettingViewController>> panes);

    // ---- Actions
    void refresh(); // the selected pane's fetch
    void save(); // the selected pane's push
    void closeBtnEnabled(int flag);
    // Ends the sheet with 1, whatever `result` says; the panes' answers still on their
    // way are dropped from here on.
    void done(int result) override;

    // ---- SVCDelegate
    void svcDeviceInfoDidChange(SettingViewController* svc, const Notification& notice) override;
    void svcWillFetch(SettingViewController* svc, const QVariant& object) override;
    void svcDidFetch(SettingViewController* svc, const QVariant& object) override;
    void closeView() override;
    QPushButton* btnClose() const override { return m_btnClose; }

    // ---- KOVTabViewDelegate: the panes take clicks only when idle and not reconnecting.
    bool shouldRespondHitTestForView(KOVTabView* view) override;

    // ---- State, for the frame's tests and the panes
    const QList<DeviceSettingPaneList::Group>& entries() const { return m_entries; }
    bool activity() const { return m_activity; }
    void setActivity(bool idle);
    bool reconnect() const { return m_reconnect; }
    void setReconnect(bool reconnecting);
    // The remaining wait of a reconnect under way; 0 without one.
    int reLoadWaitTime() const;
    // The reconnect under way; null without one.
    DeviceSettingReconnect* reconnectRun() const;
    // The panes, in tab order, and the one on the selected tab.
    QList<SettingViewController*> panes() const;
    SettingViewController* selectedPane() const;
    bool hasEnded() const { return m_ended; }

    QTreeWidget* sourceview() const { return m_sourceview; }
    QTabWidget* tabView() const { return m_tabView; }
    KOVTabView* paneArea() const { return m_paneArea; }
    QPushButton* refreshBtn() const { return m_refreshBtn; }
    QPushButton* saveBtn() const { return m_saveBtn; }
    QPushButton* doneBtn() const { return m_doneBtn; }
    QProgressBar* indicator() const { return m_indicator; }
    QProgressBar* reconnectIndicator() const { return m_reconnectIndicator; }
    QLabel* tips() const { return m_tips; }

signals:
    // The tips line shows `text` now.
    void tipsDidChange(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    // Runs the capability filter, once, when the sheet is first shown.
    void windowDidLoad();
    void outlineViewSelectionDidChange();
    void tabViewDidSelectTabViewItem(int index);
    void handleOnlineStateChange(int deviceId, bool online);
    // Clears the delegates of the panes and drops their answers under way.
    void retirePane(SettingViewController* pane);
    void updateButtons();
    void setTips(const QString& text);

    std::shared_ptr<CDevice> m_device;
    DispatchCenter& m_center;
    QString m_paneListPath;
    QList<DeviceSettingPaneList::Group> m_entries;
    bool m_activity = true;
    bool m_reconnect = false;
    bool m_loaded = false;
    bool m_ended = false;
    bool m_replacingTabs = false;
    QPointer<DeviceSettingReconnect> m_reconnectRun;
    NotificationObserver m_onlineObserver;

    QTreeWidget* m_sourceview = nullptr;
    KOVTabView* m_paneArea = nullptr;
    QTabWidget* m_tabView = nullptr;
    QPushButton* m_refreshBtn = nullptr;
    QPushButton* m_saveBtn = nullptr;
    QPushButton* m_doneBtn = nullptr;
    QPushButton* m_btnClose = nullptr;
    QProgressBar* m_indicator = nullptr;
    QProgressBar* m_reconnectIndicator = nullptr;
    QLabel* m_tips = nullptr;
};
