#pragma once

// The camera's reboot pane: reboots the camera now (after a confirmation, with
// NET_CFG_REBOOT) and edits its timed reboot (on or off, every week or every month;
// TimingRebootConfig with NET_CFG_TIMING_REBOOT), which only cameras whose product
// record has the timed-reboot bit offer: the others see no timed-reboot controls. A
// successful reboot hands the reconnection ("reboot", 100 s) to the sheet. The
// recorder's reboot pane derives from it: it hides the timed-reboot controls, sends its
// own command in performReboot and then calls onReboot. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

class DeviceRebootViewController : public SettingViewController {
    Q_OBJECT
public:
    static constexpr int kReloadWait = 100;
    // The periods of the timed reboot, in days (pop-up items 0 and 1).
    static constexpr int kWeek = 7;
    static constexpr int kMonth = 30;

    explicit DeviceRebootViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "DeviceReboot_Title"
    std::uint64_t option() const override; // Refresh and Save
    // Reads the capability and the timed reboot.
    void fetch() override;
    // Saves the timed reboot from the controls (hidden or not).
    void push() override;

    // The reboot button: the confirmation, then performReboot.
    void reboot();
    // The reboot command, then onReboot or the failure alert. Subclasses replace it.
    virtual void performReboot();
    // Tells the sheet the device is rebooting.
    virtual void onReboot();
    // The switch's action: the period pop-up is enabled exactly while the switch is on.
    void enableAction();
    // YES when the capability cannot be read or the timed-reboot bit is clear. Device
    // I/O: called on the request's thread.
    static bool isHideScheduleReboot(const RequestContext& context);
    void hideScheduleReboot();
    // Shows the stored record: the switch, and week (7) or month (any other value).
    void setPeriodView();

    TimingRebootConfig timingRebootConfig() const { return m_timingRebootConfig; }
    bool reBootEnable() const { return m_reBootEnable; }
    void setReBootEnable(bool enable);

    QLabel* reBootLab() const { return m_reBootLab; }
    QPushButton* reBootButton() const { return m_reBootButton; }
    QLabel* enableLab() const { return m_enableLab; }
    QCheckBox* enableButton() const { return m_enableButton; }
    QLabel* periodLab() const { return m_periodLab; }
    QComboBox* periodButton() const { return m_periodButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

private:
    TimingRebootConfig m_timingRebootConfig {};
    bool m_reBootEnable = false;
    QPointer<QLabel> m_reBootLab, m_enableLab, m_periodLab;
    QPointer<QPushButton> m_reBootButton;
    QPointer<QCheckBox> m_enableButton;
    QPointer<QComboBox> m_periodButton;
};
