#pragma once

// The Recording Schedule scene: each channel's weekly recording plan (t_rec_plan),
// which the recording control centre follows for scheduled recording. After every
// Save and copy to all it posts "database changed notification" with operation 1, on
// which the centre reloads its plans. Main thread.

#include "admin/SystemSetting/PreferencePanel/ChannelPlanViewController.h"

class RecordScheduleViewController : public ChannelPlanViewController {
    Q_OBJECT
public:
    explicit RecordScheduleViewController(QObject* parent = nullptr);

    QString panelTitle() const override;

    QTableView* recordTV() const { return tableView(); }
    TimePickerView* recordTPV() const { return timePickerView(); }

protected:
    void didSave() override;
};
