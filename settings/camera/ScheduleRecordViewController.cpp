/*
 * Edits the camera's weekly recording plan together with audio, full-storage mode and stream.
 * fetch reads the schedule record and the stream reply in one task and shows them only when both
 * reads succeed. push lays the controls' values over the record last read and sends schedule and
 * stream as two commands. m_scheduleRecordConfig and m_stream hold what was last read and serve as
 * fallbacks for pop-ups without a selection.
 */
#include "settings/camera/ScheduleRecordViewController.h"

#include "core/TimePickerView/TimePickerView.h"
#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/NetViewController.h"
#include "settings/camera/PopUpTags.h"

#include <QFormLayout>

#include <cstring>

namespace {
QString localized(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }
} // namespace

ScheduleRecordViewController::ScheduleRecordViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString ScheduleRecordViewController::description() const
{
    return localized(KOV_KEY("ScheduleRecord_Title"));
}

std::uint64_t ScheduleRecordViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void ScheduleRecordViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_scheduleRecordBtn = new QCheckBox(localized(KOV_KEY("ScheduleRecord_Enable")), this);
    // Keeps the member equal to the box, since scheduleRecordConfigFromUI reads the member and not
    // the box.
    connect(m_scheduleRecordBtn, &QCheckBox::toggled, this, [this](bool on) { m_enableScheduleRecord = on; });
    form->addRow(QString(), m_scheduleRecordBtn);
    m_timePickerView = new TimePickerView(this);
    // Leaves 11 pixels for each half hour beside the day column.
    m_timePickerView->setMinimumWidth(
        int(TimePickerView::kDayColumnWidth) + TimePickerView::kHalfHourCount * 11);
    form->addRow(m_timePickerView);
    const auto popup = [&](const char* captionKey, const QVector<PopUpTags::Item>& items, QLabel** caption) {
        auto* box = new QComboBox(this);
        box->setFixedWidth(NetViewController::kFieldWidth);
        PopUpTags::fill(box, items);
        auto* label = new QLabel(localized(captionKey), this);
        // Only the stream row passes a pointer here, because setIsIpc later has to hide its
        // caption along with its pop-up.
        if (caption)
            *caption = label;
        form->addRow(label, box);
        return box;
    };
    // The helper fills a plain QLabel*, so the label goes through this local before the QPointer
    // takes it.
    QLabel* streamLab = nullptr;
    // The tags are the values the camera takes.
    m_streamBtn = popup(KOV_KEY("ScheduleRecord_Stream"),
        { { localized(KOV_KEY("ScheduleRecord_MainStream")), 0 },
            { localized(KOV_KEY("ScheduleRecord_SubStream")), 1 } },
        &streamLab);
    m_streamLab = streamLab;
    m_audioBtn = popup(KOV_KEY("ScheduleRecord_Audio"),
        { { localized(KOV_KEY("ScheduleRecord_Audio_Off")), 0 },
            { localized(KOV_KEY("ScheduleRecord_Audio_On")), 1 } },
        nullptr);
    m_fullBtn = popup(KOV_KEY("ScheduleRecord_Full"),
        { { localized(KOV_KEY("ScheduleRecord_Full_Overwrite")), 0 },
            { localized(KOV_KEY("ScheduleRecord_Full_Stop")), 1 } },
        nullptr);
}

void ScheduleRecordViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    // Called after the base class's step; m_isIpc starts out false, so the camera pane has to turn
    // the stream row on explicitly.
    setIsIpc(true);
}

void ScheduleRecordViewController::setIsIpc(bool isIpc)
{
    m_isIpc = isIpc;
    if (m_streamBtn)
        m_streamBtn->setVisible(isIpc);
    if (m_streamLab)
        m_streamLab->setVisible(isIpc);
}

void ScheduleRecordViewController::setEnableScheduleRecord(bool enable)
{
    // Set directly because toggled fires only when the box really changes, and not at all when
    // there is no box.
    m_enableScheduleRecord = enable;
    if (m_scheduleRecordBtn)
        m_scheduleRecordBtn->setChecked(enable);
}

void ScheduleRecordViewController::setScheduleRecordConfig(const ScheduleRecordConfig& config)
{
    m_scheduleRecordConfig = config;
    updateScheduleRecordCfgUI();
}

void ScheduleRecordViewController::updateScheduleRecordCfgUI()
{
    const ScheduleRecordConfig& c = m_scheduleRecordConfig;
    PopUpTags::selectItemWithTag(m_audioBtn, c.isEnableAudio);
    PopUpTags::selectItemWithTag(m_fullBtn, c.spaceFullMode);
    setEnableScheduleRecord(c.isEnable != 0);
    if (m_timePickerView)
        m_timePickerView->setSchedule(c.schedules);
}

void ScheduleRecordViewController::scheduleRecordConfigFromUI(ScheduleRecordConfig& config) const
{
    // The field's present value is the fallback: an audio value of 2 matches no item, selects
    // nothing and stays 2.
    config.isEnableAudio = PopUpTags::selectedTag(m_audioBtn, config.isEnableAudio);
    config.spaceFullMode = PopUpTags::selectedTag(m_fullBtn, config.spaceFullMode);
    // Any nonzero isEnable is shown as on and goes back as 1.
    config.isEnable = m_enableScheduleRecord ? 1 : 0;
    if (m_timePickerView)
        m_timePickerView->getSchedule(config.schedules, TVX_SCHEDULE_DAYS);
}

void ScheduleRecordViewController::updateStream()
{
    const auto values = XMLHelper::parserCGIXml(m_cgiBuffer, nullptr);
    // A rejected reply changes neither m_stream nor the pop-up, so both still show the stream
    // known before.
    if (!values || IntegerText::intValue(values->value(QStringLiteral("result"))) != 0)
        return;
    m_stream = IntegerText::intValue(values->value(QStringLiteral("chn")));
    PopUpTags::selectItemWithTag(m_streamBtn, m_stream);
}

void ScheduleRecordViewController::fetch()
{
    fetchWith<Reading>(
        [](const RequestContext& context) -> std::optional<Reading> {
            Reading reading;
            if (!CameraConfig::get(context, NET_CFG_SCHEDULE_RECORD, reading.config))
                return std::nullopt;
            char cgi[NET_CFG_RECORD_STREAM_XML_LEN] = {};
            NetConfigParam block {};
            // The block only points at the local buffer, which therefore has to live until
            // getConfig returns.
            block.slot[0] = cgi;
            if (!context.center.getConfig(&block, NET_CFG_RECORD_STREAM, &context.device))
                return std::nullopt;
            // strnlen keeps the length inside the buffer even if the reply has no NUL, and
            // QByteArray copies the bytes before the buffer goes out of scope.
            reading.cgi = QByteArray(cgi, qsizetype(strnlen(cgi, sizeof cgi)));
            return reading;
        },
        [this](Reading& reading) {
            setScheduleRecordConfig(reading.config);
            // Must be stored before updateStream, which parses this member and takes no argument.
            m_cgiBuffer = reading.cgi;
            updateStream();
        });
}

void ScheduleRecordViewController::push()
{
    // The controls are read here, on the main thread; the task gets the values.
    ScheduleRecordConfig record = m_scheduleRecordConfig;
    scheduleRecordConfigFromUI(record);
    // With no item selected, the stream last read is sent again.
    const int stream = PopUpTags::selectedTag(m_streamBtn, m_stream);
    // The answer handler is empty, so m_scheduleRecordConfig and m_stream keep the values last
    // read until the next fetch.
    pushWith<bool>(
        [record, stream](const RequestContext& context) -> std::optional<bool> {
            ScheduleRecordConfig sent = record;
            if (!CameraConfig::set(context, NET_CFG_SCHEDULE_RECORD, sent))
                return std::nullopt;
            int value = stream;
            // The schedule has already been sent at this point; a failure here still makes the
            // whole save count as failed.
            if (!CameraConfig::set(context, NET_CFG_RECORD_STREAM, value))
                return std::nullopt;
            return true;
        },
        [](bool&) {});
}
