/*
 * Runs a scene that pairs a channel table with a weekly plan editor. load() selects a row, the
 * selection signal leads to tableViewSelectionDidChange(), and that reads the channel's extras and
 * plan from the database into the editor. Both buttons go the other way: they read the editor,
 * gather channel ids and pass them to writeToChannels(), then call didSave(). A table row is used
 * directly as an index into m_channels, so the model and that list must keep the same order.
 */
#include "admin/SystemSetting/PreferencePanel/ChannelPlanViewController.h"

#include "admin/SystemSetting/PreferencePanel/PlanChannelTableModel.h"
#include "core/TimePickerView/TimePickerView.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "platform/foundation/Localization.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 20;
constexpr int kTableWidth = 240;
constexpr int kSceneHeight = 420;

} // namespace

ChannelPlanViewController::ChannelPlanViewController(
    const QString& tableName, const QString& pickerName, const QString& entity, QObject* parent)
    : YRPreferenceViewController(parent)
    , m_tableName(tableName)
    , m_pickerName(pickerName)
    , m_entity(entity)
{
}

ChannelPlanViewController::~ChannelPlanViewController() = default;

const QList<std::shared_ptr<Channel>>& ChannelPlanViewController::channels()
{
    // A flag rather than a test for an empty list, so a database without channels is read only
    // once.
    if (!m_channelsRead) {
        m_channelsRead = true;
        KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
        m_devices = database.fetchDevices();
        // Channels are appended device by device: if the first device has 4 and the second 2, row
        // 4 is the second device's first channel.
        for (const auto& device : std::as_const(m_devices))
            m_channels.append(database.fetchChannelsWithDevice(device));
    }
    return m_channels;
}

void ChannelPlanViewController::loadView(QWidget* view)
{
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* columns = new QHBoxLayout;

    m_model = new PlanChannelTableModel(this);
    // This call makes sure m_channels is filled; the selection, save and copy handlers use the
    // list directly without calling channels().
    m_model->setChannels(channels());
    m_tableView = new QTableView(view);
    m_tableView->setObjectName(m_tableName);
    m_tableView->setModel(m_model);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setSectionsClickable(false);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->setFixedWidth(kTableWidth);
    // Must follow setModel(): the table has no selection model before it, and setting another
    // model later would replace the one connected here.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &ChannelPlanViewController::tableViewSelectionDidChange);
    columns->addWidget(m_tableView);

    auto* right = new QVBoxLayout;
    m_timePickerView = new TimePickerView(view);
    m_timePickerView->setObjectName(m_pickerName);
    // Rows Sunday to Saturday, the order of the stored weekdays.
    m_timePickerView->setDayStyle(TimePickerStyleSundayFirst);
    right->addWidget(m_timePickerView);
    addControls(view, right);
    right->addStretch(1);
    columns->addLayout(right, 1);
    outer->addLayout(columns, 1);
    outer->addWidget(buttonRow(view,
        { { "copyToAllMonitoringPoint", KOV_KEY("RecordSchedule_CopyToAll"),
              [this] { copyToAllMonitoringPoint(); } },
            { "saveScheduled", KOV_KEY("RecordSchedule_Save"), [this] { saveScheduled(); } } }));
    // Comes last because the width is taken from the size hint, which has to include everything
    // the subclass added.
    view->setFixedSize(view->sizeHint().width(), kSceneHeight);
}

void ChannelPlanViewController::addControls(QWidget* view, QVBoxLayout* layout)
{
    (void)view;
    (void)layout;
}

void ChannelPlanViewController::load()
{
    // loadView() creates the table and its model, so the view has to exist before the lines below
    // use them.
    view();
    // If row 0 were already selected, selecting it again would change nothing and emit no signal,
    // leaving the editor with its old content. Clearing first forces the channel to be loaded
    // again.
    m_tableView->clearSelection();
    if (m_model->rowCount() > 0)
        m_tableView->selectRow(0);
}

int ChannelPlanViewController::selectedRow() const
{
    // Before the view is built there is no table, which counts as no selection.
    if (!m_tableView)
        return -1;
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void ChannelPlanViewController::tableViewSelectionDidChange()
{
    const int row = selectedRow();
    // Clearing the selection also signals and ends here, so the editor keeps its content until
    // another row is selected.
    if (row < 0 || row >= m_channels.size())
        return;
    const Channel& channel = *m_channels.at(row);
    loadChannel(channel);
    setScheduleTasks(
        KOVDatabase::sharedKOVDatabase().fetchScheduledTasksWithChannel(channel, m_entity), m_timePickerView);
}

void ChannelPlanViewController::loadChannel(const Channel& channel) { (void)channel; }

std::optional<AlarmLink> ChannelPlanViewController::linkToWrite() const { return std::nullopt; }

void ChannelPlanViewController::didSave() { }

void ChannelPlanViewController::setScheduleTasks(
    const QList<ScheduledTask>& tasks, TimePickerView* timePickerView)
{
    if (!timePickerView)
        return;
    // Always cleared first, so a channel never shows (and Save never writes) the plan
    // of the channel shown before. Rows of another weekday are ignored; of two rows of
    // one weekday the later one wins.
    Schedule schedule {};
    for (const ScheduledTask& task : tasks) {
        if (task.weekday >= 0 && task.weekday < kDaysPerWeek)
            schedule[size_t(task.weekday)] = task.data;
    }
    // Days without a row stay 0: a single row for weekday 3 gives its data in schedule[3] and zero
    // in the other six.
    timePickerView->setSchedule(schedule.data());
}

ChannelPlanViewController::Schedule ChannelPlanViewController::editorSchedule() const
{
    Schedule schedule {};
    m_timePickerView->getSchedule(schedule.data(), kDaysPerWeek);
    return schedule;
}

void ChannelPlanViewController::saveScheduled()
{
    view();
    const Schedule schedule = editorSchedule();
    const int row = selectedRow();
    // Without a selected row there is no channel to write to, so the user is told and the database
    // is left alone.
    if (row < 0 || row >= m_channels.size()) {
        alert(KOVLocalizedString(QStringLiteral("RecordSchedule_Save_Failed")),
            KOVLocalizedString(QStringLiteral("KOV_Unchecked")));
    } else {
        writeToChannels({ m_channels.at(row)->uniqueId }, schedule);
    }
    // Runs whatever the outcome, since writeToChannels() reports a failure itself and returns
    // nothing; an override can't take the call as proof that the plan was stored.
    didSave();
}

void ChannelPlanViewController::copyToAllMonitoringPoint()
{
    view();
    // No selection is needed here: whatever the editor shows, unsaved changes included, goes to
    // every channel in the list.
    QList<int> ids;
    for (const auto& channel : std::as_const(m_channels))
        ids.append(channel->uniqueId);
    writeToChannels(ids, editorSchedule());
    didSave();
}

// linkToWrite() is asked once per call, so all the channels given receive the same plan and the
// same link values.
void ChannelPlanViewController::writeToChannels(const QList<int>& channelIds, const Schedule& schedule)
{
    // One transaction for every row of every channel: all or nothing, and one disk
    // sync however many channels there are.
    if (!KOVDatabase::sharedKOVDatabase().updateScheduledDataOfChannels(
            channelIds, schedule, m_entity, linkToWrite()))
        alert(KOVLocalizedString(QStringLiteral("RecordSchedule_Save_Failed")),
            KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")));
}
