#pragma once

// The common shape of the two plan scenes (Recording Schedule, Alarm Settings): the
// list of every channel on the left, the weekly half-hour plan editor of the selected
// channel on the right, Save (the selected channel) and copy to all (every channel).
// What the editor shows is stored only by those two buttons; selecting another
// channel or leaving the scene discards it. A subclass names its plan table and
// outlets, and adds what it stores beside the plan. Main thread; the database calls
// are synchronous.

#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewController.h"
#include "core/model/AlarmLink.h"
#include "core/model/ScheduledTask.h"

#include <QList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class CDevice;
class Channel;
class PlanChannelTableModel;
class QTableView;
class QVBoxLayout;
class TimePickerView;

class ChannelPlanViewController : public YRPreferenceViewController {
    Q_OBJECT
public:
    static constexpr int kDaysPerWeek = 7;
    using Schedule = std::array<int64_t, kDaysPerWeek>;

    ~ChannelPlanViewController() override;

    // Every channel of every enabled device (devices by id, channels by logic id),
    // read at first use and kept for the scene's life; the table row is the index.
    const QList<std::shared_ptr<Channel>>& channels();

    // Clears the table's selection and selects the first row, which loads that channel.
    void load() override;
    // Loads the selected channel into the scene.
    void tableViewSelectionDidChange();
    // The row selected now; -1 for none.
    int selectedRow() const;

    // Puts a stored plan into the editor: the editor is cleared, then each row of
    // weekday 0 to 6 sets its day (rows in the database's order, the later one winning).
    static void setScheduleTasks(const QList<ScheduledTask>& tasks, TimePickerView* timePickerView);

    // Actions.
    void saveScheduled();
    void copyToAllMonitoringPoint();

    QTableView* tableView() const { return m_tableView; }
    TimePickerView* timePickerView() const { return m_timePickerView; }

protected:
    // `tableName`, `pickerName`: the outlets' names; `entity`: the plan table.
    ChannelPlanViewController(
        const QString& tableName, const QString& pickerName, const QString& entity, QObject* parent);

    QString entity() const { return m_entity; }

    // Adds what the subclass shows below the editor.
    virtual void addControls(QWidget* view, QVBoxLayout* layout);
    // Reads what the subclass shows of a channel (before its plan is put into the editor).
    virtual void loadChannel(const Channel& channel);
    // The alarm link written with the plans (its linkage and alarm type; the channel is
    // each one written); none in the base.
    virtual std::optional<AlarmLink> linkToWrite() const;
    // After every Save (also a refused one) and every copy to all.
    virtual void didSave();

    void loadView(QWidget* view) override;

private:
    Schedule editorSchedule() const;
    void writeToChannels(const QList<int>& channelIds, const Schedule& schedule);

    QString m_tableName;
    QString m_pickerName;
    QString m_entity;
    bool m_channelsRead = false;
    QList<std::shared_ptr<CDevice>> m_devices; // the channels' devices, kept alive
    QList<std::shared_ptr<Channel>> m_channels;
    PlanChannelTableModel* m_model = nullptr;
    QTableView* m_tableView = nullptr;
    TimePickerView* m_timePickerView = nullptr;
};
