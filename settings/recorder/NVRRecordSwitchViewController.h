#pragma once

// The recorder's recording switch pane: one pop-up ("KOV_No", "KOV_Yes") read and written
// with NVR_CFG_RECORD_SWITCH. A read that fails, does not parse, is refused or lacks
// "Enable" leaves the pop-up as it was and refuses Save. Main thread.

#include "admin/SettingViewController.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

class NVRRecordSwitchViewController : public SettingViewController {
    Q_OBJECT
public:
    explicit NVRRecordSwitchViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "NVRRecordSwitch_Title"
    std::uint64_t option() const override { return SVCOptionRefresh | SVCOptionSave; }
    void fetch() override;
    void push() override;

    QComboBox* nvrRecordButton() const { return m_nvrRecordButton; }
    QLabel* nvrRecordLab() const { return m_nvrRecordLab; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

private:
    void setSubView();
    void showEnable(int isEnable);

    QPointer<QComboBox> m_nvrRecordButton;
    QPointer<QLabel> m_nvrRecordLab;
};
