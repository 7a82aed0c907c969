#include "settings/recorder/NVRScheduleRecordViewController.h"

#include "settings/recorder/RecorderConfig.h"

#include <QFormLayout>

NVRScheduleRecordViewController::NVRScheduleRecordViewController(const QString& nibName, QWidget* parent)
    : ScheduleRecordViewController(nibName, parent)
{
}

void NVRScheduleRecordViewController::loadView()
{
    ScheduleRecordViewController::loadView();
    RecorderChannel::addPopUp(*this, qobject_cast<QFormLayout*>(layout()));
}

void NVRScheduleRecordViewController::viewDidLoad()
{
    ScheduleRecordViewController::viewDidLoad();
    setIsIpc(false);
}

ScheduleRecordConfig NVRScheduleRecordViewController::configFromReply(const RecorderReply& reply)
{
    ScheduleRecordConfig config {};
    config.isEnable = reply.intValue(QStringLiteral("isEnable"));
    for (int d = 0; d < TVX_SCHEDULE_DAYS; ++d)
        config.schedules[d] = reply.int64Value(QStringLiteral("schedule%1").arg(d));
    return config;
}

void NVRScheduleRecordViewController::fetch()
{
    struct Reading {
        int channel = 0;
        ScheduleRecordConfig config {};
    };
    const int channel = chn();
    fetchWith<Reading>(
        [channel](const RequestContext& context) -> std::optional<Reading> {
            const std::int32_t input = channel;
            const auto reply = RecorderConfig::getWith(context, NVR_CFG_SCHEDULE_RECORD, input);
            if (!reply)
                return std::nullopt;
            return Reading { channel, configFromReply(*reply) };
        },
        [this](Reading& reading) {
            m_channel.setShown(reading.channel);
            setScheduleRecordConfig(reading.config);
        },
        [this] {
            m_channel.restore(*this);
            alert(QString::fromUtf8(kReadFailed), QString());
        });
}

void NVRScheduleRecordViewController::push()
{
    // Built here from the controls, on the main thread; the task only sends it.
    NvrScheduleRecordSet request {};
    request.channel = m_channel.shown();
    request.config = scheduleRecordConfig();
    scheduleRecordConfigFromUI(request.config);
    pushWith<bool>(
        [request](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::set(context, NVR_CFG_SCHEDULE_RECORD, request))
                return std::nullopt;
            return true;
        },
        [this, written = request.config](bool&) { setScheduleRecordConfig(written); },
        [this] { alert(QString::fromUtf8(kSaveFailed), QString()); });
}
