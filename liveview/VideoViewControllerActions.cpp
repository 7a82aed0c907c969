// The cell's toolbar actions, snapshots, talk-back, notices and PC-audio alarm.

#include "liveview/VideoViewController.h"

#include "liveview/LiveViewEnvironment.h"
#include "liveview/LiveViewNotifications.h"
#include "liveview/PCAudioAlarm.h"
#include "liveview/SnapshotFile.h"
#include "liveview/SnapshotKind.h"
#include "liveview/TalkBackChannels.h"
#include "liveview/VideoViewToolbarCommand.h"

#include "core/SLog/libSLog.h"
#include "core/helpers/WmAdditions.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/RecordTypeMask.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/widgets/ImageSaveAsJpegWithName.h"
#include "core/widgets/YRButton.h"
#include "gateway/GatewayNotifications.h"
#include "libplay/AVPlay.h"
#include "libplay/recording/RecordCenter.h"
#include "libplay/recording/RecordingNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

// Hyphens stand where a time would have colons, which Windows does not allow in file names. The
// pattern stops at seconds, so two snapshots of a cell within one second can get the same name.
const QString kSnapshotDatePattern = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

} // namespace

// ---------------------------------------------------------------------------------------------------
// Toolbar

void VideoViewController::toolbarButtonClicked(QAbstractButton* button)
{
    if (!button)
        return;
    button->setEnabled(false);
    const int tag = button->property("tag").toInt();
    // A checkable button has already changed over when clicked arrives, so this is the state the
    // user asks for, not the one before.
    const bool on = button->isChecked();
    switch (tag) {
    case VideoViewToolbarTagSnap: {
        QPointer<VideoViewController> self(this);
        snap(SnapshotKindManual, [self](bool ok) {
            if (self)
                self->showSnapResult(ok);
        });
        // Posted at once, while the file may still be being written; the result reaches the label
        // later through the callback above.
        postToolbarNotice(button, VideoViewToolbarCommandSnap);
        return;
    }
    case VideoViewToolbarTagListen:
        AVPLAY_Listen(m_port, on);
        postToolbarNotice(button, VideoViewToolbarCommandListen);
        return;
    case VideoViewToolbarTagTalk:
        // The notice follows the device's answer.
        requestSwitchTalk(on ? 1 : 0);
        return;
    // The click only asks. While the cell is playing, the toolbar update after the notice reads
    // the state back from recording control, so the button ends up showing what that reports.
    case VideoViewToolbarTagRecord:
        if (m_curChannel)
            m_env.recording().switchRecordingState(on, m_curChannel->uniqueId, RecordTypeManual);
        postToolbarNotice(button, VideoViewToolbarCommandRecord);
        return;
    case VideoViewToolbarTagClose:
        postToolbarNotice(button, VideoViewToolbarCommandClose);
        return;
    default:
        return;
    }
}

void VideoViewController::postToolbarNotice(QAbstractButton* button, int command)
{
    using namespace LiveViewNotifications;
    NotificationCenter::defaultCenter().post(kVideoViewToolbarButtonStateChange, this,
        { { kVideoViewToolbarButtonState, button->isChecked() ? 1 : 0 },
            { kVideoViewToolbarCommand, command } });
    // The notice may have emptied the cell (a close): the button is still the cell's.
    button->setEnabled(true);
    // Has the last word on the line above: a cell emptied by the notice gets the button disabled
    // again, and a pending manual start keeps the record button disabled.
    updateToolbarUI();
}

// ---------------------------------------------------------------------------------------------------
// Talk-back

void VideoViewController::requestSwitchTalk(int on)
{
    m_talk->setEnabled(false);
    if (!m_curChannel || !m_device) {
        onTalkStateChange(0);
        finishTalk();
        return;
    }
    QPointer<VideoViewController> self(this);
    // The answer may come after the cell has moved on, so it carries its own copy of the device
    // and the ids of the channel it was asked for.
    const std::shared_ptr<const CDevice> device = m_device->copy();
    const int channelId = m_curChannel->uniqueId;
    const int logicId = m_curChannel->logicId;
    m_env.talkBack().switchTalking(
        on != 0, device, logicId, this, [self, on, device, channelId, logicId](bool ok) {
            if (!self)
                return;
            // Say the cell asked to open talk on channel 7 and shows channel 9 when the answer
            // comes. 9 differs from 7, so the talk-back opened for 7 is closed, and the toolbar is
            // set for 9 without a talk notice.
            if (self->curChannelId() != channelId) {
                // The cell shows another channel now: the answer is not its own. A channel
                // opened for the one that left is closed again, nobody talking to it.
                if (on && ok)
                    self->m_env.talkBack().close(device, logicId);
                self->updateToolbarUI();
                return;
            }
            // Switching off counts as done whatever the device answered.
            if (!on) {
                self->onTalkStateChange(0);
                self->finishTalk();
            } else if (ok) {
                self->onTalkStateChange(1);
                self->finishTalk();
            } else {
                // Talk is reset and the notice posted only when the alert calls back. The cell may
                // be gone by then, hence the second test of self.
                self->m_env.alert(
                    KOVLocalizedString(QStringLiteral("open intercom function failure")), [self] {
                        if (!self)
                            return;
                        self->onTalkStateChange(0);
                        self->finishTalk();
                    });
            }
        });
}

// The notice reads the talk button's checked state, so onTalkStateChange has to come before this
// call.
void VideoViewController::finishTalk() { postToolbarNotice(m_talk, VideoViewToolbarCommandTalk); }

void VideoViewController::audioDataArrived(void* pcm, int length)
{
    // The target is copied under the lock and used after it is released, so the main thread does
    // not wait for a send. The copy keeps the device alive if the target is replaced meanwhile; a
    // block already past the lock still goes to the former target.
    TalkTarget target;
    {
        std::lock_guard lock(m_talkTargetLock);
        if (!m_talkTarget.on)
            return;
        target = m_talkTarget;
    }
    m_env.talkBack().send(target.device, target.channel, pcm, length);
}

// ---------------------------------------------------------------------------------------------------
// Snapshots

QString VideoViewController::capturePath()
{
    const KOVBasicSetting settings(LiveViewEnvironment::current().settingsPath());
    return settings.capturePathName() + QLatin1Char('/') + kApplicationIdentifier
        + QStringLiteral(".capture");
}

void VideoViewController::snap(int kind, std::function<void(bool)> done)
{
    // Encoded here: the worker below touches no Qt object.
    const QByteArray bmp = ImageSaveAsJpegWithName::bmpDataWithImage(m_tile.snap());
    const QString folder = capturePath();
    const QString name = QStringLiteral("%1_%2_%3")
                             .arg(kind)
                             .arg(curChannelId())
                             .arg(WmAdditions::stringWithFormatter(m_env.now(), kSnapshotDatePattern));
    QPointer<VideoViewController> self(this);
    // Called on the worker or on the main thread, but self is tested only inside the block on the
    // main queue, where the cell lives. If the cell is gone by then, done is not called.
    auto answer = [self, done = std::move(done)](bool ok) {
        DispatchQueue::main().async([self, done, ok] {
            if (self && done)
                done(ok);
        });
    };
    // No picture takes the same queued way as a finished file, so the caller gets its answer after
    // snap() has returned in both cases.
    if (bmp.isEmpty()) {
        answer(false);
        return;
    }
    DispatchQueue::global().async([bmp, folder, name, answer] {
        QString error;
        const QString path = SnapshotFile::writeBmp(bmp, folder, name, &error);
        // An empty path alone means failure; the error text only decides whether there is
        // something to log.
        if (path.isEmpty() && !error.isEmpty())
            SLog_Log(2, __FILE__, __LINE__, "创建抓拍路径出错!:%s", qPrintable(error));
        answer(!path.isEmpty());
    });
}

void VideoViewController::showSnapResult(bool ok)
{
    const QString message
        = KOVLocalizedString(ok ? QStringLiteral("capture success") : QStringLiteral("capture failed"));
    m_videoInfoTF->setText(message);
    QPointer<QLabel> label(m_videoInfoTF);
    QTimer::singleShot(kSnapResultMs, this, [this, label, message] {
        // If the toolbar was updated in the meantime, the label holds the channel's name again and
        // is left alone. Otherwise the name current now is put back, not the one from when the
        // message appeared.
        if (label && label->text() == message)
            label->setText(m_infoText);
    });
}

// ---------------------------------------------------------------------------------------------------
// Notices

void VideoViewController::observeNotices()
{
    using namespace GatewayNotifications;
    // Takes the plain values out of the notice and queues the rest to the cell's own thread. With
    // this as context, Qt drops a queued call whose cell has been destroyed.
    auto onGateway = [this](const Notification& n) {
        const QVariantMap& info = n.userInfo;
        const int deviceId = info.value(kDeviceId, -1).toInt();
        const int channelId = info.value(kChannelId, -1).toInt();
        bool state = false;
        if (n.name == kConnectionStateDidChange)
            state = info.value(kConnectionState).toBool();
        else if (n.name == kAlarmStateDidChange)
            state = info.value(kAlarmState).toBool();
        const QByteArray payload = info.value(kPCAudioAlarmParam).toByteArray();
        const QString name = n.name;
        QMetaObject::invokeMethod(
            this, [=, this] { onDispatchCenterNotification(name, deviceId, channelId, state, payload); },
            Qt::QueuedConnection);
    };
    for (const QString& name :
        { kConnectionStateDidChange, kAlarmStateDidChange, kPCAudioAlarmStateDidChange })
        m_observers.emplace_back(name, nullptr, onGateway);
    m_observers.emplace_back(
        QString::fromLatin1(kRecordStateDidChangeNotification), nullptr, [this](const Notification& n) {
            const int channelId = n.userInfo.value(QString::fromLatin1(kRecordChannelIdKey), -1).toInt();
            QMetaObject::invokeMethod(
                this, [this, channelId] { onRecordCenterNotification(channelId); }, Qt::QueuedConnection);
        });
}

bool VideoViewController::concerns(int deviceId, int channelId) const
{
    // Gateway notices name a channel by its device and logicId, while recording notices use the
    // channel's uniqueId. With device 3, logicId 0 on show, a notice for device 4, channel 0 is
    // passed over although the channel numbers agree.
    return m_curChannel && m_device && m_curChannel->logicId == channelId && m_device->uniqueId == deviceId;
}

void VideoViewController::onDispatchCenterNotification(
    const QString& name, int deviceId, int channelId, bool state, const QByteArray& payload)
{
    using namespace GatewayNotifications;
    if (!concerns(deviceId, channelId))
        return;
    if (name == kConnectionStateDidChange) {
        SLog_Log(
            0, __FILE__, __LINE__, "onDispatchCenterNotification %d %d %d", channelId, deviceId, int(state));
        if (state) {
            // Only a lost picture comes back here; a start still pending or failed keeps the state
            // the live view derived for it.
            if (m_videoState == VideoStateLostConnection)
                setVideoState(VideoStatePlaying);
        } else {
            // The state change blanks the picture and shows the text, but leaves listening and
            // talk as they are. The port is therefore silenced separately, and the two calls after
            // that release the buttons and withdraw the microphone's target.
            setVideoState(VideoStateLostConnection);
            AVPLAY_Listen(m_port, false);
            onAudioStateChange(0);
            onTalkStateChange(0);
        }
        return;
    }
    if (m_group)
        return;
    if (name == kAlarmStateDidChange) {
        setAlarming(state);
    } else if (name == kPCAudioAlarmStateDidChange) {
        // A payload that yields no parameter is ignored. The pointer is good only for the length
        // of the call.
        if (const auto param = PCAudioAlarm::paramFromPayload(payload))
            pcAudioAlarmArrived(&*param);
    }
}

void VideoViewController::onRecordCenterNotification(int channelId)
{
    if (!m_curChannel || m_curChannel->uniqueId != channelId)
        return;
    updateRecordingState();
    updateManualRecordState();
}

// ---------------------------------------------------------------------------------------------------
// PC-audio alarm

void VideoViewController::pcAudioAlarmArrived(const PCAudioAlarmParam* param)
{
    // One run of sounds per cell at a time.
    if (!param || !PCAudioAlarm::soundsAlarm(*param) || m_alarmSoundsLeft > 0)
        return;
    // With 4 the first sound comes at once, and each gap then counts down: 3, 2 and 1 sound again,
    // 0 ends the run. That makes four sounds, and the cell still counts as sounding for one gap
    // after the last, refusing a new alarm until then.
    m_alarmSoundsLeft = kAlarmSounds;
    soundAlarmOnce();
}

void VideoViewController::soundAlarmOnce()
{
    m_env.alertSound();
    const int gap = int(m_env.alertSoundGap().count());
    // The cell is the timer's context, so destroying it ends the run.
    QTimer::singleShot(gap, this, [this] {
        if (--m_alarmSoundsLeft > 0)
            soundAlarmOnce();
    });
}
