/*
 * Shows the camera's alarm recording record in a check box and two pop-ups and writes it back. The
 * last record read or written is kept as the base of the next save, and the controls' values are
 * laid over it. The two pop-ups work differently: the pre-record time is derived from the item's
 * position, the recording length from the item's tag. The model has to be set before the record is
 * shown, because it decides how many pre-record items there are.
 */
#include "settings/camera/RecordAlarmViewController.h"

#include "core/SLog/libSLog.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/PopUpTags.h"

#include <QFormLayout>
#include <QLabel>

namespace {

constexpr int kControlWidth = 160;
constexpr int kShortPreRecord = 2;
constexpr int kLongPreRecord = 5;
// The alarm recording lengths the cameras accept, in seconds.
constexpr int kAlarmRecordSeconds[] = { 30, 60, 90, 120, 180 };

// What one request brings back: the model goes along with the record because the pre-record list
// is built from it.
struct Fetched {
    int model = 0;
    AlarmRecordConfig record {};
};

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

} // namespace

RecordAlarmViewController::RecordAlarmViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString RecordAlarmViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("Alarm Recording"));
}

std::uint64_t RecordAlarmViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

int RecordAlarmViewController::preRecordChoices(int model)
{
    // Both ends of a range count: 7001 and 7999 offer two choices, 7000 and 8000 offer five.
    const bool shortList
        = inRange(model, 7001, 7999) || inRange(model, 3001, 3999) || inRange(model, 6001, 6999);
    return shortList ? kShortPreRecord : kLongPreRecord;
}

void RecordAlarmViewController::loadView()
{
    auto* form = new QFormLayout(this);
    m_enablePreRecordBtn = new QCheckBox(KOVLocalizedString(QStringLiteral("AlarmRecord_PreRecord")), this);
    m_enablePreRecordBtn->setObjectName(QStringLiteral("enablePreRecordBtn"));
    m_preReocrdTimeBtn = new QComboBox(this);
    m_preReocrdTimeBtn->setObjectName(QStringLiteral("PreReocrdTimeBtn"));
    m_preReocrdTimeBtn->setFixedWidth(kControlWidth);
    m_alarmTimeBtn = new QComboBox(this);
    m_alarmTimeBtn->setObjectName(QStringLiteral("alarmTimeBtn"));
    m_alarmTimeBtn->setFixedWidth(kControlWidth);
    QVector<PopUpTags::Item> lengths;
    for (int seconds : kAlarmRecordSeconds)
        lengths.append({ QStringLiteral("%1s").arg(seconds), seconds });
    PopUpTags::fill(m_alarmTimeBtn, lengths);
    // Clears the first item, which Qt selected during the fill, so that no length appears chosen
    // before a record is read.
    m_alarmTimeBtn->setCurrentIndex(-1);
    form->addRow(QString(), m_enablePreRecordBtn);
    form->addRow(KOVLocalizedString(QStringLiteral("AlarmRecord_PreRecordTime")), m_preReocrdTimeBtn);
    form->addRow(KOVLocalizedString(QStringLiteral("AlarmRecord_RecordTime")), m_alarmTimeBtn);
    setPreReocrdTimeBtn();
}

void RecordAlarmViewController::setPreReocrdTimeBtn()
{
    if (!m_preReocrdTimeBtn)
        return;
    m_preReocrdTimeBtn->clear();
    const int count = preRecordChoices(model());
    for (int seconds = 1; seconds <= count; ++seconds)
        m_preReocrdTimeBtn->addItem(QStringLiteral("%1s").arg(seconds));
    // Adding items selected the first one; without this, one second would look like the camera's
    // setting.
    m_preReocrdTimeBtn->setCurrentIndex(-1);
}

bool RecordAlarmViewController::isEnable() const
{
    return m_enablePreRecordBtn && m_enablePreRecordBtn->isChecked();
}

void RecordAlarmViewController::setIsEnable(bool enable)
{
    if (m_enablePreRecordBtn)
        m_enablePreRecordBtn->setChecked(enable);
}

void RecordAlarmViewController::showRecord()
{
    // Rebuilt first, since the model may have changed and rebuilding clears the selection made
    // below.
    setPreReocrdTimeBtn();
    setIsEnable(m_record.isEnablePreRecord != 0);
    // Item i stands for i + 1 seconds; a time past the list (or below 1) selects none.
    const int index = m_record.preRecordTime >= 1 ? m_record.preRecordTime - 1 : -1;
    // A reported 2 selects item 1. A reported 5 on a two-item list gives index 4, which is out of
    // range, so nothing is selected.
    m_preReocrdTimeBtn->setCurrentIndex(index >= 0 && index < m_preReocrdTimeBtn->count() ? index : -1);
    PopUpTags::selectItemWithTag(m_alarmTimeBtn, m_record.alarmRecordTime);
}

AlarmRecordConfig RecordAlarmViewController::recordFromUI() const
{
    // Starting from the last record keeps whatever the controls do not replace, including a
    // pre-record time that has no item.
    AlarmRecordConfig record = m_record;
    record.isEnablePreRecord = isEnable() ? 1 : 0;
    if (m_preReocrdTimeBtn && m_preReocrdTimeBtn->currentIndex() >= 0)
        record.preRecordTime = m_preReocrdTimeBtn->currentIndex() + 1;
    // With nothing selected the stored length goes back: a reported 45, which is not in the list,
    // is sent as 45.
    record.alarmRecordTime = PopUpTags::selectedTag(m_alarmTimeBtn, m_record.alarmRecordTime);
    return record;
}

void RecordAlarmViewController::fetch()
{
    fetchWith<Fetched>(
        [](const RequestContext& context) -> std::optional<Fetched> {
            Fetched fetched;
            const auto ability = context.center.abilityOfDevice(&context.device, 0);
            // Without an ability record the model is 0, which gives the five-second list; the
            // fetch itself goes on.
            fetched.model = ability ? ability->model : 0;
            SLog_Log(0, __FILE__, __LINE__, "model = %d", fetched.model);
            if (!CameraConfig::get(context, NET_CFG_ALARM_RECORD, fetched.record))
                return std::nullopt;
            return fetched;
        },
        [this](Fetched& fetched) {
            // The model goes in before showRecord, which builds the pre-record list from model().
            setModel(fetched.model);
            m_record = fetched.record;
            showRecord();
        });
}

void RecordAlarmViewController::push()
{
    // The record is put together from the controls before the request starts. Once written it
    // becomes the stored record, so the next save builds on it without another fetch.
    pushWith<AlarmRecordConfig>(CameraConfig::writing(NET_CFG_ALARM_RECORD, recordFromUI()),
        [this](AlarmRecordConfig& written) { m_record = written; });
}
