/*
 * Adapts the motion detection pane to a recorder, where each setting belongs to one of several
 * channels. A read asks for the chosen channel, turns the reply into a grid or a rectangle record,
 * and on success fills the base class's controls and notes that channel and its model as the ones
 * shown. A write collects the controls again and goes to the channel shown, not to the one chosen
 * in the box. When a read fails or the channel has no camera, readFailed puts the channel and
 * model back, so that they keep matching what the controls hold.
 */
#include "settings/recorder/NVRMotionDetectViewController.h"

#include "core/SLog/libSLog.h"
#include "platform/foundation/Localization.h"
#include "settings/recorder/RecorderConfig.h"

#include <QVBoxLayout>

#include <type_traits>

namespace {

// Builds numbered reply keys: "area" and 3 give "area3".
QString indexed(const char* name, int i) { return QString::fromLatin1(name) + QString::number(i); }

// Both record kinds carry their schedules under the same keys, schedule0 onwards, one 64-bit value
// for each day. Taking the array by reference lets the compiler check its length.
void schedulesFromReply(const RecorderReply& reply, std::int64_t (&schedules)[TVX_SCHEDULE_DAYS])
{
    for (int d = 0; d < TVX_SCHEDULE_DAYS; ++d)
        schedules[d] = reply.int64Value(indexed("schedule", d));
}

} // namespace

// What a read brings to the main thread: the record with the recorder's two values.
template <typename Record> struct NVRMotionDetectViewController::Reading {
    // The channel the read asked for, carried along because the channel box may have moved on by
    // the time the answer is shown.
    int channel = 0;
    Record record {};
    // The buzzer and record time come in the same reply but are not part of either record, so they
    // travel beside it.
    std::int32_t buzzer = 0;
    int recordTime = 0;
};

NVRMotionDetectViewController::NVRMotionDetectViewController(const QString& nibName, QWidget* parent)
    : MotionDetectViewController(nibName, parent)
{
}

QVector<MotionDetectViewController::Linkage> NVRMotionDetectViewController::linkages() const
{
    // Each number is a bit position in the record's linkage value, not a position in the list, so
    // it must not change when entries are reordered.
    return {
        { QStringLiteral(""), 0 }, // the recorder offers bit 0 without a title
        { KOVLocalizedString(QStringLiteral("Send E-mail")), 1 },
        { QStringLiteral("FTP"), 2 },
        { KOVLocalizedString(QStringLiteral("Record")), 3 },
        { KOVLocalizedString(QStringLiteral("Buzzer")), 4 },
    };
}

QString NVRMotionDetectViewController::audioAlarmTitle() const
{
    return KOVLocalizedString(QStringLiteral("IPC Buzzer"));
}

void NVRMotionDetectViewController::loadView()
{
    // The base class has to build its layout first, since the channel pop-up is added to it.
    MotionDetectViewController::loadView();
    RecorderChannel::addPopUp(*this, qobject_cast<QBoxLayout*>(layout()));
}

void NVRMotionDetectViewController::viewDidLoad()
{
    MotionDetectViewController::viewDidLoad();
    // The recorder records after an alarm; it takes no snapshot interval.
    setIsEnableSnap(false);
    setIsEnableRecord(true);
}

// Reads the grid form, in which the detection area is one integer for each row. Its keys differ
// from those of the rectangle form ("isEnable" and "triggerInterval" here, "enable" and
// "triggerInt" there), so the two readers can't share them.
MotionDetectConfig NVRMotionDetectViewController::gridFromReply(const RecorderReply& reply)
{
    MotionDetectConfig c {};
    c.isEnable = reply.intValue(QStringLiteral("isEnable"));
    c.linkage = reply.intValue(QStringLiteral("linkage"));
    c.sensitivity = reply.intValue(QStringLiteral("sensitivity"));
    c.triggerInterval = reply.intValue(QStringLiteral("triggerInterval"));
    schedulesFromReply(reply, c.schedules);
    for (int row = 0; row < MOTION_DETECT_GRID_ROWS; ++row)
        c.areas[row] = reply.intValue(indexed("area", row));
    return c;
}

// Reads the rectangle form, in which each area has its own position, size, sensitivity and valid
// flag, and a snapshot interval is read as well.
MotionDetectConfig1 NVRMotionDetectViewController::rectanglesFromReply(const RecorderReply& reply)
{
    MotionDetectConfig1 c {};
    c.isEnable = reply.intValue(QStringLiteral("enable"));
    c.linkage = reply.intValue(QStringLiteral("linkage"));
    c.snapInterval = reply.intValue(QStringLiteral("snapInt"));
    c.triggerInterval = reply.intValue(QStringLiteral("triggerInt"));
    schedulesFromReply(reply, c.schedules);
    for (int i = 0; i < ANBAMOTIONCOUNT; ++i) {
        c.x[i] = reply.intValue(indexed("x", i));
        c.y[i] = reply.intValue(indexed("y", i));
        c.width[i] = reply.intValue(indexed("width", i));
        c.height[i] = reply.intValue(indexed("height", i));
        c.sensitivity[i] = reply.intValue(indexed("sensitivity", i));
        c.valid[i] = reply.intValue(indexed("valid", i));
    }
    return c;
}

void NVRMotionDetectViewController::fetchHsMotionConfig()
{
    fetchMotion<MotionDetectConfig>(NVR_CFG_MOTION_DETECT);
}

void NVRMotionDetectViewController::fetchAmbaMotionConfig()
{
    fetchMotion<MotionDetectConfig1>(NVR_CFG_MOTION_DETECT1);
}

template <typename Record> void NVRMotionDetectViewController::fetchMotion(int code)
{
    // Taken once, before the request starts, so that the request and the channel later marked as
    // shown are the same even if the operator picks another one meanwhile.
    const int channel = chn();
    fetchWith<Reading<Record>>(
        [code, channel](const RequestContext& context) -> std::optional<Reading<Record>> {
            // The request body is just the channel number, as a 32-bit integer.
            const std::int32_t input = channel;
            const auto reply = RecorderConfig::exchangeWith(context, code, input);
            // This read needs the recorder's "result", and it must be 0.
            if (!reply || !RecorderConfig::passes(*reply, RecorderConfig::Verdict::Write))
                return std::nullopt;
            // The choice of reader is made at compile time, because each returns a different
            // record type and the other branch would not compile for this Record.
            Reading<Record> reading;
            reading.channel = channel;
            if constexpr (std::is_same_v<Record, MotionDetectConfig1>)
                reading.record = rectanglesFromReply(*reply);
            else
                reading.record = gridFromReply(*reply);
            reading.buzzer = reply->intValue(QStringLiteral("ipcalarmsound"));
            reading.recordTime = reply->intValue(QStringLiteral("recordTime"));
            return reading;
        },
        [this](Reading<Record>& reading) {
            // Channel and model change only here, together with the controls, so a later write or
            // a failed read finds the three in agreement.
            m_channel.setShown(reading.channel);
            m_shownModel = motionModel();
            audioAlarmBtn()->setVisible(!lacksPcAlarmWord(m_shownModel));
            if constexpr (std::is_same_v<Record, MotionDetectConfig1>)
                setAmbaMotionDetectConfig(reading.record);
            else
                setHsMotionDetectConfig(reading.record);
            // The value is kept as received, while the button knows only on and off: a 2 checks
            // the button and would be written back as 1.
            m_isEnablePCAudioAlarm = reading.buzzer;
            audioAlarmBtn()->setChecked(reading.buzzer != 0);
            setRecordTime(reading.recordTime);
        },
        [this] {
            // The channel and model go back before the alert appears, so the pane is already
            // consistent while the message is up.
            readFailed();
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

void NVRMotionDetectViewController::noCameraOnChannel()
{
    // The box has moved to a channel that can't be read, so it is put back first; the base class
    // then does its own part.
    readFailed();
    MotionDetectViewController::noCameraOnChannel();
}

void NVRMotionDetectViewController::readFailed()
{
    // The controls still hold the channel shown, and its camera's record kind.
    m_channel.restore(*this);
    // The model decides which kind of record the pane works with, and the controls still hold the
    // former one, so it has to go back together with the channel.
    setMotionModel(m_shownModel);
    audioAlarmBtn()->setVisible(!lacksPcAlarmWord(m_shownModel));
}

void NVRMotionDetectViewController::pushHsDetectConfig()
{
    SLog_Log(0, __FILE__, __LINE__, "audio alarm state = %d", audioAlarmBtn()->isChecked() ? 1 : 0);
    // Starts zeroed; the record is filled here, and pushMotion adds the channel, buzzer and record
    // time, which both request types name alike.
    NvrMotionDetectConfig request {};
    request.config = hsMotionDetectConfigFromUI();
    pushMotion(NVR_CFG_MOTION_DETECT, request);
}

void NVRMotionDetectViewController::pushAmbaDetectConfig()
{
    SLog_Log(0, __FILE__, __LINE__, "push amb detect config");
    NvrMotionDetectConfig1 request {};
    request.config = ambaMotionDetectConfigFromUI();
    pushMotion(NVR_CFG_MOTION_DETECT1, request);
}

// Completes and sends either kind of request. It is taken by value, so the copy captured below no
// longer depends on the controls, which may change while the write is on its way.
template <typename Write> void NVRMotionDetectViewController::pushMotion(int code, Write request)
{
    // Built here, on the main thread; the controls hold the channel shown.
    request.channel = m_channel.shown();
    // If channel 2 is shown and the operator has just chosen 5, a write made before the answer for
    // 5 arrives still goes to 2, whose settings the controls hold.
    request.ipcalarmsound = audioAlarmBtn()->isChecked() ? 1 : 0;
    request.recordTime = recordTimeFromUI();
    // A successful write changes nothing on the pane, as the controls already show what was sent;
    // a failed one is reported to pushWith as nullopt.
    pushWith<bool>(
        [code, request](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::set(context, code, request))
                return std::nullopt;
            return true;
        },
        [](bool&) {});
}
