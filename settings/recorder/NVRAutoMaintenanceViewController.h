#pragma once

// The recorder's automatic maintenance pane: the day (never, every day, Sunday ..
// Saturday) and the time of the reboot the recorder performs by itself, read and
// written as NvrAutoMaintenance with NVR_CFG_AUTO_MAINTENANCE. The time pop-ups are
// usable only for a day other than never. A reply that does not parse or a "result"
// other than 0 fails the read; Save writes only after a read succeeded, and succeeds
// on "result" present and 0. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

class NVRAutoMaintenanceViewController : public SettingViewController {
    Q_OBJECT
public:
    // Day items, index = the recorder's day value: never, every day, Sunday .. Saturday.
    static constexpr int kDays = 9;

    explicit NVRAutoMaintenanceViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "NVRAutoMaintenance_Title"
    std::uint64_t option() const override { return SVCOptionRefresh | SVCOptionSave; }
    void fetch() override;
    void push() override;
    // The day pop-up's action: the time pop-ups follow the chosen day.
    void dateAction();

    QLabel* dateLab() const { return m_dateLab; }
    QLabel* timeLab() const { return m_timeLab; }
    QComboBox* dateButton() const { return m_dateButton; }
    QComboBox* hhButton() const { return m_hhButton; }
    QComboBox* mmButton() const { return m_mmButton; }
    QComboBox* ssButton() const { return m_ssButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

private:
    void setSubView();
    void showRecord(const NvrAutoMaintenance& record);
    void setTimeEnabled(bool enabled);

    QPointer<QLabel> m_dateLab;
    QPointer<QLabel> m_timeLab;
    QPointer<QComboBox> m_dateButton;
    QPointer<QComboBox> m_hhButton;
    QPointer<QComboBox> m_mmButton;
    QPointer<QComboBox> m_ssButton;
};
