/*
 * Builds a grid cell's view and keeps its labels, buttons and picture tile in step with the
 * channel, the video state and the toolbar switch. setCurChannel, setVideoState and layout all end
 * in updateToolbarUI, which works out afresh what is shown and enabled; setGroup does not, so a
 * new group shows only at the next such call. Pictures pass from render() to the tile only while
 * the cell is playing. The talk target is shared with the microphone's thread under a lock.
 */
#include "liveview/VideoViewController.h"

#include "liveview/LiveViewEnvironment.h"
#include "liveview/TalkBackChannels.h"
#include "liveview/VideoViewStateFlag.h"
#include "liveview/VideoViewToolbarCommand.h"

#include "core/SLog/libSLog.h"
#include "core/helpers/BottomLeftOrigin.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/model/RecordTypeMask.h"
#include "core/widgets/KOVImages.h"
#include "core/widgets/YRButton.h"
#include "gateway/DispatchCenter.h"
#include "libplay/AVPlay.h"
#include "libplay/recording/RecordCenter.h"
#include "platform/foundation/Localization.h"

#include <QEvent>
#include <QHash>

#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <cstdio>

namespace {

constexpr QSize kStateLabelSize(240, 20);
// White text; the two toolbar labels on black at alpha 0.6, the state text on nothing. Set through the
// palette, not a style sheet: 64 cells' labels painted through the style-sheet style cost the main
// thread milliseconds at every relayout.
constexpr QRgb kLabelBackground = qRgba(0, 0, 0, 153);

// Images are drawn at twice the size they are shown. Each is read once and shared by every cell (main
// thread): a relayout or a state change hands a label the pixmap it already has, not a new copy.
const QPixmap& icon(const QString& name)
{
    static QHash<QString, QPixmap> icons;
    auto it = icons.find(name);
    if (it == icons.end()) {
        QPixmap image = KOVImages::imageNamed(name);
        // A null image has width 0 and would give a ratio of 0. An image 32 pixels wide gives 32 /
        // 16 = 2 and is shown 16 wide.
        if (!image.isNull())
            image.setDevicePixelRatio(image.width() / double(VideoViewController::kIconSize));
        it = icons.insert(name, image);
    }
    return *it;
}

} // namespace

const QString VideoViewController::kApplicationIdentifier = QStringLiteral("org.kov.KOVClient");

VideoViewController::VideoViewController(int viewId, VideoViewType type, QObject* parent)
    : QObject(parent)
    , m_env(LiveViewEnvironment::current())
    , m_viewId(viewId)
    , m_type(type)
    , m_port(AVPLAY_NO_PORT)
    , m_view(new QWidget)
    , m_tile(m_view)
{
    buildView();
    setViewId(viewId);
    setVideoState(VideoStateNoVideo);
    if (m_type == VideoViewTypeLive)
        observeNotices();
    layout();
}

VideoViewController::~VideoViewController()
{
    // No notice reaches a cell that is half gone.
    m_observers.clear();
    std::fprintf(stderr, "Running in %s,'%s'\n", "VideoViewController", "dealloc");
    m_tile.detach();
    // Already null when a parent widget has deleted the view. Otherwise the filter goes first, so
    // that no event of the dying view reaches this half-destroyed object.
    if (m_view) {
        m_view->removeEventFilter(this);
        delete m_view.data();
    }
}

void VideoViewController::buildView()
{
    QWidget* v = m_view;
    v->setObjectName(QStringLiteral("YRVideoView"));
    v->installEventFilter(this);
    auto label = [v](bool filled) {
        auto* l = new QLabel(v);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        if (filled) {
            palette.setColor(QPalette::Window, QColor::fromRgba(kLabelBackground));
            l->setAutoFillBackground(true);
        }
        l->setPalette(palette);
        return l;
    };
    m_viewIdTF = label(true);
    m_videoInfoTF = label(true);
    m_videoStateTextField = label(false);
    m_videoStateTextField->resize(kStateLabelSize);
    m_videoStateTextField->setAlignment(Qt::AlignCenter);
    auto button = [this, v](int tag, const char* image, const char* alternate, bool checkable) {
        auto* b = new YRButton(v);
        b->setProperty("tag", tag);
        b->setCheckable(checkable);
        b->setImage(icon(QString::fromLatin1(image)));
        if (alternate)
            b->setAlternateImage(icon(QString::fromLatin1(alternate)));
        b->setFocusPolicy(Qt::NoFocus);
        // setChecked does not emit clicked, so restoring a button's state from code starts no
        // action.
        connect(b, &QAbstractButton::clicked, this, [this, b] { toolbarButtonClicked(b); });
        return b;
    };
    m_snap = button(VideoViewToolbarTagSnap, "Video Snap", nullptr, false);
    m_listen = button(VideoViewToolbarTagListen, "Video Listen Off", "Video Listen On", true);
    m_talk = button(VideoViewToolbarTagTalk, "Video Talk Off", "Video Talk On", true);
    m_record = button(VideoViewToolbarTagRecord, "Video Record Off", "Video Record On", true);
    m_close = button(VideoViewToolbarTagClose, "Video Close", nullptr, false);
    m_recording = new QLabel(v);
    showRecordingIcon(false);
    m_alarm = new QLabel(v);
    m_alarm->setPixmap(icon(QStringLiteral("Video Alarm")));
    m_alarm->hide();
    // The icons lie over the channel label.
    for (QWidget* over :
        std::initializer_list<QWidget*> { m_talk, m_snap, m_listen, m_record, m_close, m_recording, m_alarm })
        over->raise();
}

void VideoViewController::showRecordingIcon(bool on)
{
    const int shown = on ? 1 : 0;
    if (m_recordingIcon == shown)
        return;
    m_recordingIcon = shown;
    m_recording->setPixmap(icon(on ? QStringLiteral("Recording On") : QStringLiteral("Recording Off")));
}

bool VideoViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        layout();
    return QObject::eventFilter(watched, event);
}

YRButton* VideoViewController::buttonWithTag(int tag) const
{
    switch (tag) {
    case VideoViewToolbarTagSnap:
        return m_snap;
    case VideoViewToolbarTagListen:
        return m_listen;
    case VideoViewToolbarTagTalk:
        return m_talk;
    case VideoViewToolbarTagRecord:
        return m_record;
    case VideoViewToolbarTagClose:
        return m_close;
    default:
        return nullptr;
    }
}

// Frames are given with the origin at the view's bottom-left corner.
void VideoViewController::layout()
{
    if (!m_view)
        return;
    const int w = m_view->width();
    const int h = m_view->height();
    auto place = [h](QWidget* widget, const QRect& bottomLeft) {
        widget->setGeometry(BottomLeftOrigin::toTopLeft(bottomLeft, h));
    };
    place(m_viewIdTF, QRect(0, 0, kViewLabelWidth, kToolbarHeight));
    place(m_videoInfoTF, QRect(kViewLabelWidth, 0, w - kViewLabelWidth, kToolbarHeight));
    // From the right edge leftwards: talk, snap, listen, record, close, recording, alarm.
    QWidget* const icons[] = { m_talk, m_snap, m_listen, m_record, m_close, m_recording, m_alarm };
    // With w = 320 the talk button (i = 0) starts at 320 - 17 = 303 and the alarm icon (i = 6) at
    // 320 - 119 = 201.
    for (int i = 0; i < int(std::size(icons)); ++i)
        place(icons[i], QRect(w - kIconStep * (i + 1), 1, kIconSize, kIconSize));
    const QSize s = m_videoStateTextField->size();
    place(m_videoStateTextField, QRect((w - s.width()) / 2, (h - s.height()) / 2, s.width(), s.height()));
    updateToolbarUI();
}

void VideoViewController::setNeedDisplayToolbar(bool display)
{
    m_needDisplayToolbar = display;
    layout();
}

void VideoViewController::setViewId(int viewId)
{
    m_viewId = viewId;
    m_viewIdTF->setText(QStringLiteral("%1%2").arg(KOVLocalizedString(QStringLiteral("view"))).arg(viewId));
}

// ---------------------------------------------------------------------------------------------------
// Picture

void VideoViewController::setPort(int port)
{
    // A picture noted while connecting came from the former port and must not make the new one
    // draw.
    if (port != m_port)
        m_pictureWhileConnecting = false;
    m_port = port;
    m_tile.setPort(port);
    // The listen button carries the choice over: when it is checked, the new port is made to sound
    // too.
    if (isListen())
        AVPLAY_Listen(port, true);
}

void VideoViewController::render()
{
    // A picture that arrives while connecting is only noted, for setVideoState to show on the
    // change to playing; in the other states it is dropped.
    if (m_videoState == VideoStatePlaying)
        m_tile.render();
    else if (m_videoState == VideoStateConnecting)
        m_pictureWhileConnecting = true;
}

void VideoViewController::clear() { m_tile.clear(); }

int VideoViewController::curChannelId() const { return m_curChannel ? m_curChannel->uniqueId : -1; }

bool VideoViewController::isListen() const { return m_listen->isChecked(); }

void VideoViewController::onAudioStateChange(int listening)
{
    // Moves the button only and does not switch the port's sound. A cell that is empty or shows a
    // group ignores the call.
    if (m_curChannel && !m_group)
        m_listen->setChecked(listening != 0);
}

void VideoViewController::onTalkStateChange(int talking)
{
    if (!m_curChannel || m_group)
        return;
    m_talkable = talking != 0;
    m_talk->setChecked(m_talkable);
    publishTalkTarget();
}

void VideoViewController::publishTalkTarget()
{
    TalkTarget target;
    // The target is built before the lock is taken, so the microphone's thread waits for a move at
    // most, and it holds a copy of the device, apart from the one the main thread uses. If a
    // condition fails, the default target, with talk off, replaces the old one.
    if (m_curChannel && m_device && m_talkable) {
        target.device = m_device->copy();
        target.channel = m_curChannel->logicId;
        target.on = true;
    }
    std::lock_guard lock(m_talkTargetLock);
    m_talkTarget = std::move(target);
}

// ---------------------------------------------------------------------------------------------------
// Content and state

void VideoViewController::setCurChannel(const std::shared_ptr<Channel>& channel)
{
    // Has to run while m_curChannel still holds the old channel: onTalkStateChange returns at once
    // on an empty cell and would do nothing after the assignment below.
    if (!channel) {
        setVideoState(VideoStateNoVideo);
        onTalkStateChange(0);
        AVPLAY_Listen(m_port, false);
    }
    m_device = channel ? channel->device.lock() : nullptr;
    m_curChannel = channel;
    publishTalkTarget();
    updateToolbarUI();
}

QString VideoViewController::stateText(unsigned long long state)
{
    switch (state) {
    case VideoStateNoVideo:
        return KOVLocalizedString(QStringLiteral("no video"));
    case VideoStateConnecting:
        return KOVLocalizedString(QStringLiteral("Video_connecting"));
    case VideoStateConnectFailed:
        return KOVLocalizedString(QStringLiteral("connect failed"));
    case VideoStateLostConnection:
        return KOVLocalizedString(QStringLiteral("lost connection"));
    default:
        return QString();
    }
}

void VideoViewController::setVideoState(unsigned long long state)
{
    // Setting the same state again would blank a picture on show, so it is ignored.
    // VideoStateNoVideo is let through even when repeated, which is how the constructor, whose
    // member already has that value, gets its first text and toolbar.
    if (state != VideoStateNoVideo && state == m_videoState)
        return;
    m_videoState = state;
    // Must precede the render below, because clearing cancels a wanted picture. Connecting, then a
    // picture, then playing thus runs clear and render in turn, and the tile turns from blank to
    // the picture at the next drawing.
    clear();
    // The stream's first pictures often come before the start's completion: the latest of them is
    // shown at once instead of after the next one.
    if (state == VideoStatePlaying && m_pictureWhileConnecting)
        m_tile.render();
    m_pictureWhileConnecting = false;
    m_videoStateTextField->setText(stateText(state));
    updateToolbarUI();
}

void VideoViewController::setAlarming(bool alarming)
{
    m_alarming = alarming;
    m_alarm->setVisible(alarming);
}

int VideoViewController::viewState() const
{
    int state = 0;
    if (m_listen->isChecked())
        state |= VideoViewStateListen;
    if (m_talk->isChecked())
        state |= VideoViewStateTalk;
    if (m_alarming)
        state |= VideoViewStateAlarming;
    return state;
}

void VideoViewController::setViewState(int state)
{
    // Sets the button without switching the sound; a later setPort reads the button and turns
    // listening on for its port.
    m_listen->setChecked(state & VideoViewStateListen);
    // A talk bit saved with the channel holds only while its device's channel is still open.
    const bool talkOpen = m_device && m_env.talkBack().isOpen(m_device->uniqueId);
    // Goes through onTalkStateChange so that the microphone's target is published along with the
    // button. That call ignores an empty cell, so the channel has to be set before its state is
    // restored.
    onTalkStateChange((state & VideoViewStateTalk) && talkOpen ? 1 : 0);
    setAlarming(state & VideoViewStateAlarming);
}

void VideoViewController::switchOff(YRButton* button)
{
    const QSignalBlocker block(button);
    button->setChecked(false);
}

void VideoViewController::updateToolbarUI()
{
    const bool ch = m_curChannel != nullptr;
    const bool playing = m_videoState == VideoStatePlaying;
    const bool grp = m_group != nullptr;
    const bool live = m_type == VideoViewTypeLive;
    const bool shown = m_needDisplayToolbar;
    const bool recorder = m_device && m_device->type == DeviceTypeNVR;
    // Talk is ruled out only by a known ability whose talkFlag is 0; while the gateway has no
    // ability to give, the button stays available.
    bool noTalk = false;
    if (ch && m_device) {
        const auto ability = m_env.gateway().abilityOfDevice(m_device.get(), m_curChannel->logicId);
        noTalk = ability && ability->talkFlag == 0;
    }

    m_videoInfoTF->setText(ch ? m_curChannel->name : QString());
    // Kept for showSnapResult, which puts it back after its message. A message still on show is
    // overwritten by the line above.
    m_infoText = m_videoInfoTF->text();

    m_snap->setEnabled(ch && playing);
    m_talk->setEnabled(ch && playing && !grp);
    m_listen->setEnabled(ch && playing && !grp);
    m_record->setEnabled(ch && playing && !grp);
    m_close->setEnabled(ch);
    m_recording->setEnabled(ch);

    // Hiding does not depend on the channel, so an empty cell shows its buttons disabled. With the
    // toolbar on, a live cell with a group keeps snap, recording and close but loses talk, listen
    // and record; a playback cell without one keeps snap and listen.
    m_viewIdTF->setHidden(!shown);
    m_videoInfoTF->setHidden(!shown);
    m_snap->setHidden(!shown);
    m_recording->setHidden(!live || !shown);
    m_close->setHidden(!live || !shown);
    m_talk->setHidden(grp || !live || !shown || noTalk || recorder);
    m_listen->setHidden(grp || !shown);
    m_record->setHidden(!live || grp || !shown);

    // Hiding the toolbar drops the alarm itself, not just its icon: showing the toolbar again does
    // not bring it back.
    if (!live || !ch || !shown)
        setAlarming(false);
    // Resets only what the cell holds, its buttons and the microphone's target. The port's sound,
    // the device's talk-back channel and a running recording are not touched here.
    if (!ch || m_videoState == VideoStateNoVideo) {
        switchOff(m_talk);
        switchOff(m_listen);
        switchOff(m_record);
        m_talkable = false;
        publishTalkTarget();
    }
    // After the enabling above, so that a pending manual start keeps the record button disabled.
    setRecordState(ch);
}

void VideoViewController::setRecordState(bool on)
{
    if (on && m_videoState == VideoStatePlaying) {
        updateRecordingState();
        updateManualRecordState();
        return;
    }
    showRecordingIcon(false);
    m_record->setEnabled(false);
}

void VideoViewController::updateRecordingState()
{
    if (!m_curChannel)
        return;
    const bool recording
        = m_env.recording().queryStateWithChannelId(m_curChannel->uniqueId, RecordTypeAll) == 1;
    showRecordingIcon(recording);
    m_recording->setProperty("recordingOn", recording);
}

void VideoViewController::updateManualRecordState()
{
    if (!m_curChannel || m_group)
        return;
    // 1 shows the button checked and 2 means a start is pending: then it is disabled and
    // unchecked. While playing, a change from 2 to 1 enables and checks it.
    const int state = m_env.recording().queryStateWithChannelId(m_curChannel->uniqueId, RecordTypeManual);
    // Disabled while a start is pending, and whenever the toolbar would disable it.
    m_record->setEnabled(state != 2 && m_videoState == VideoStatePlaying);
    const QSignalBlocker block(m_record);
    m_record->setChecked(state == 1);
}

void VideoViewController::closeRecord()
{
    if (m_type != VideoViewTypeLive)
        return;
    m_env.recording().switchRecordingState(false, curChannelId(), RecordTypeManual);
}
