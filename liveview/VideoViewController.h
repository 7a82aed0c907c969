#pragma once

// One cell of a video grid: it draws the picture of one media-engine port
// through its picture layer (a tile of the grid's surface), shows its id, the
// channel it shows and the connection state, and carries a toolbar for
// snapshot, listening, talk-back, manual recording and closing, with an alarm
// icon and a recording indicator. Live cells also follow the gateway's
// connection and alarm notices and recording control's notices, beep on a
// camera's PC-audio alarm and send microphone audio to the camera while talk is
// on. Playback cells show pictures only.
//
// Main thread, except audioDataArrived (the microphone's thread). The view is
// a transparent widget placed over the grid's surface; the grid owns the cell,
// the cell its view (until the grid view takes it as a child).

#include "liveview/VideoState.h"
#include "liveview/VideoSurfaceTile.h"
#include "liveview/VideoViewProtocol.h"
#include "liveview/VideoViewType.h"

#include "libplay/AudioGrabber/AudioGrabberProtocol.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CDevice;
class Channel;
class Group;
class LiveViewEnvironment;
class QAbstractButton;
class QLabel;
class QWidget;
class YRButton;

class VideoViewController : public QObject, public VideoViewProtocol, public AudioGrabberProtocol {
    Q_OBJECT
public:
    // The folder name added to the snapshot folder: the application's identifier and ".capture".
    static const QString kApplicationIdentifier;
    static constexpr int kToolbarHeight = 16;
    static constexpr int kIconSize = 16;
    static constexpr int kIconStep = 17;
    static constexpr int kViewLabelWidth = 48;
    // How long "capture success" or "capture failed" stays.
    static constexpr int kSnapResultMs = 500;
    // A PC-audio alarm sounds this often.
    static constexpr int kAlarmSounds = 4;

    // No channel, VideoStateNoVideo, no port, stream type 0, the toolbar shown.
    // Touches no media-engine port.
    VideoViewController(int viewId, VideoViewType type, QObject* parent = nullptr);
    ~VideoViewController() override;

    QWidget* view() const { return m_view; }
    // The picture layer.
    VideoSurfaceTile& tile() { return m_tile; }

    // Places the labels and buttons, then updateToolbarUI.
    void layout();
    bool needDisplayToolbar() const { return m_needDisplayToolbar; }
    void setNeedDisplayToolbar(bool display);
    int viewId() const { return m_viewId; }
    void setViewId(int viewId);
    VideoViewType type() const { return m_type; }

    // VideoViewProtocol
    void setPort(int port) override;
    int port() const override { return m_port; }
    void render() override;
    void clear() override;
    int curChannelId() const override;
    int streamType() const override { return m_streamType; }
    void setStreamType(int streamType) override { m_streamType = streamType; }
    bool isListen() const override;
    void onAudioStateChange(int listening) override;
    void onTalkStateChange(int talking) override;

    // Content.
    const std::shared_ptr<Channel>& curChannel() const { return m_curChannel; }
    void setCurChannel(const std::shared_ptr<Channel>& channel);
    const std::shared_ptr<CDevice>& device() const { return m_device; }
    const std::shared_ptr<Group>& group() const { return m_group; }
    void setGroup(const std::shared_ptr<Group>& group) { m_group = group; }

    // State.
    unsigned long long videoState() const { return m_videoState; }
    void setVideoState(unsigned long long state);
    // The localised text shown for a state (empty for VideoStatePlaying and unknown values).
    static QString stateText(unsigned long long state);
    bool isAlarming() const { return m_alarming; }
    void setAlarming(bool alarming);
    bool isTalkable() const { return m_talkable; }
    // The VideoViewStateFlag bits. Setting restores talk only while the device's
    // talk-back channel is open.
    int viewState() const;
    void setViewState(int state);
    bool isInSingleWndMode() const { return m_inSignleWndMode; }
    void setInSignleWndMode(bool single) { m_inSignleWndMode = single; }

    void updateToolbarUI();
    void setRecordState(bool on);
    void updateRecordingState();
    void updateManualRecordState();
    void closeRecord();

    // Takes the picture now and writes it off the main thread as a BMP file in
    // capturePath(); `done` gets the result on the main thread (NO without a
    // picture or when the folder or file cannot be made). A name already taken
    // gets "_1", "_2" ... before ".bmp".
    void snap(int kind, std::function<void(bool)> done = {});
    // The snapshot folder of the settings file, read afresh, with the
    // application's ".capture" folder.
    static QString capturePath();
    void showSnapResult(bool ok);

    // Opens or closes talk-back off the main thread; the talk button stays
    // disabled until the answer, then the toolbar notice is posted.
    void requestSwitchTalk(int on);
    void toolbarButtonClicked(QAbstractButton* button);
    void pcAudioAlarmArrived(const PCAudioAlarmParam* param);
    // A PC-audio alarm is sounding.
    bool isAlarmSounding() const { return m_alarmSoundsLeft > 0; }

    // AudioGrabberProtocol, on the microphone's thread: queues the block for the
    // talk target the main thread published; never waits for the device.
    void audioDataArrived(void* pcm, int length) override;

    // Outlets.
    QLabel* viewIdTF() const { return m_viewIdTF; }
    QLabel* videoInfoTF() const { return m_videoInfoTF; }
    QLabel* videoStateTextField() const { return m_videoStateTextField; }
    YRButton* snapButton() const { return m_snap; }
    YRButton* listenButton() const { return m_listen; }
    YRButton* talkButton() const { return m_talk; }
    YRButton* recordButton() const { return m_record; }
    YRButton* closeButton() const { return m_close; }
    QLabel* recordingIndicator() const { return m_recording; }
    QLabel* alarmIcon() const { return m_alarm; }
    // The toolbar buttons by tag (1 to 5); null for another tag.
    YRButton* buttonWithTag(int tag) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void observeNotices();
    void onDispatchCenterNotification(
        const QString& name, int deviceId, int channelId, bool state, const QByteArray& payload);
    void onRecordCenterNotification(int channelId);
    bool concerns(int deviceId, int channelId) const;
    void postToolbarNotice(QAbstractButton* button, int command);
    void finishTalk();
    void soundAlarmOnce();
    void publishTalkTarget();
    void switchOff(YRButton* button);
    // Gives the recording indicator its on or off image, only when it shows the other one.
    void showRecordingIcon(bool on);

    LiveViewEnvironment& m_env;
    int m_viewId;
    const VideoViewType m_type;
    std::shared_ptr<Channel> m_curChannel;
    std::shared_ptr<CDevice> m_device;
    std::shared_ptr<Group> m_group;
    int m_port;
    int m_streamType = 0;
    unsigned long long m_videoState = VideoStateNoVideo;
    // A picture was decoded on the cell's port since it began connecting.
    bool m_pictureWhileConnecting = false;
    bool m_needDisplayToolbar = true;
    bool m_inSignleWndMode = false;
    bool m_talkable = false;
    bool m_alarming = false;
    int m_alarmSoundsLeft = 0;
    QString m_infoText; // the channel label's own text, under a snapshot result

    QPointer<QWidget> m_view;
    VideoSurfaceTile m_tile;
    QLabel* m_viewIdTF = nullptr;
    QLabel* m_videoInfoTF = nullptr;
    QLabel* m_videoStateTextField = nullptr;
    YRButton* m_snap = nullptr;
    YRButton* m_listen = nullptr;
    YRButton* m_talk = nullptr;
    YRButton* m_record = nullptr;
    YRButton* m_close = nullptr;
    QLabel* m_recording = nullptr;
    QLabel* m_alarm = nullptr;
    int m_recordingIcon = -1; // the image the indicator shows: -1 none yet, 0 off, 1 on

    // What the microphone's thread sends to: a copy of the device, the channel
    // index, and whether talk is on; written by the main thread.
    struct TalkTarget {
        std::shared_ptr<const CDevice> device;
        int channel = -1;
        bool on = false;
    };
    mutable std::mutex m_talkTargetLock;
    TalkTarget m_talkTarget;

    std::vector<NotificationObserver> m_observers;
};
