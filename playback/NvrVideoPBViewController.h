#pragma once

// The recorder playback tab: the operator ticks up to four recorder channels in
// a tree, picks a day and the record kinds, searches the recorders, sees the
// found recordings on a 24-hour time line (one group of rows per recorder) and
// plays them in a grid of four playback cells with pause, stop, fast, slow,
// backward and seek; found files go to the download window. All device work
// goes through the gateway the screen is given: one playback per recorder,
// record search, playback commands and events. The pictures reach the grid
// straight from the gateway, where the grid is a playback-frame observer; the
// screen itself only keeps the last time stamp of each group, which the cursor
// timer reads once a second.
//
// Threads: everything runs on the main thread except the search and the starts
// of playback (blocking gateway calls, on DispatchQueue::global()), the frame
// input (the gateway's delivery thread: one table lookup and atomic stores) and
// the playback notices (the library's thread, moved to the main queue). Work that
// comes back to the main queue holds a weak reference to the screen, so the
// screen may go with its tab at any time; its release first removes it and its
// grid as playback observers and stops the playbacks it runs.

#include "playback/NvrPbChannelState.h"
#include "playback/RecordDownloadItem.h"
#include "playback/RecordFileDownloadWindowController.h"
#include "playback/TimeTableViewDelegate.h"

#include "core/app/TabMVCProtocol.h"
#include "core/widgets/KOVTabViewDelegate.h"
#include "gateway/DispatchProtocal.h"
#include "liveview/MVVMDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class CDevice;
class Channel;
class DispatchCenter;
class Group;
class KOVTabView;
class MultyVideoViewsManager;
class QAbstractButton;
class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class CheckCellView;
class TimeTableView;
class YRBackground;
class YRButton;

class NvrVideoPBViewController : public QObject,
                                 public TabMVCProtocol,
                                 public MVVMDelegate,
                                 public TimeTableViewDelegate,
                                 public DispatchProtocal,
                                 public KOVTabViewDelegate {
    Q_OBJECT
public:
    // The playback buttons, by tag.
    enum ControlTag { TagPlay = 0, TagStop = 1, TagBackward = 2, TagFast = 3, TagSlow = 4 };
    // The context menu's items, by tag.
    enum MenuTag { MenuTickAll = 0, MenuUntickAll = 1 };
    static constexpr int kMaxPlayedChannels = 4;
    static constexpr int kCellCount = 4;
    // The highest channel index a 32-bit channel mask has a bit for.
    static constexpr int kMaxChannelIndex = 31;
    // At most this many results of one search are read from a recorder.
    static constexpr int kMaxSearchResults = 1 << 17;

    // A row of the time line: one ticked channel of a recorder and its recordings
    // of the searched day ("ttv nodes" and "file infos" describe the same files).
    struct TimeLineRow {
        std::shared_ptr<Channel> channel;
        bool checked = true;
        QList<_TTV_NODE> ttvNodes;
        std::vector<NvrRecordNode> fileInfos;
    };
    // One group per recorder, its rows by channel index.
    struct TimeLineGroup {
        std::shared_ptr<CDevice> device;
        std::vector<TimeLineRow> rows;
    };
    // The playback of time-line group i (entry i always belongs to group i).
    struct PlaybackEntry {
        std::shared_ptr<CDevice> device;
        uint32_t mask = 0;
        bool playing = false; // a playback was started for this group and not yet stopped
        bool isFileEnd = false;
        bool filling = false; // a seek was sent and the recorder has not yet reported it done
        unsigned seekGeneration = 0;
    };

    // Uses the shared gateway when none is given; a given one must outlive the screen.
    explicit NvrVideoPBViewController(DispatchCenter* gateway = nullptr, QObject* parent = nullptr);
    ~NvrVideoPBViewController() override;

    // ---- TabMVCProtocol
    QWidget* view() override;
    void willTab(QObject* sender, bool* stop) override;
    void uninit() override;

    // ---- Actions
    void findVideos();
    void playbackControls(int tag);
    void downloadAction();
    void checkedTreeItem(CheckCellView* sender);
    void outlineViewContextMenuAction(int tag);
    // Shows or hides the context menu's items for a right click on `clicked` (null:
    // outside the rows); false when every item is hidden and no menu shows.
    bool menuNeedsUpdate(QTreeWidgetItem* clicked);

    void performPlay();
    void performStop();
    void performBack();
    void performFast();
    void performSlow();
    void performSeekGroup(unsigned long group, int64_t time);
    void sendCmd(int command, int value);
    // Shows a message sheet with one "OK" button; dropped while another is shown.
    void PLAYBACK_ALERT(const QString& text);

    // Fractions of the local day of a time (seconds since 1970).
    static double positionFromTimeInterval(uint32_t time);
    static double positionFromTimeStamp(double time);
    static int typeFromTvxNvrRecordType(unsigned type);

    // ---- TimeTableViewDelegate
    unsigned long numberOfGroupInTimeTable(TimeTableView* view) override;
    unsigned long numberOfRowAtGroupIdx(unsigned long group, TimeTableView* view) override;
    bool timeTableViewShouldCheckGroupRow(
        TimeTableView* view, unsigned long group, unsigned long row) override;
    QString timeTableViewTitleForGroupRow(
        TimeTableView* view, unsigned long group, unsigned long row) override;
    QList<_TTV_NODE> timeTableViewDateRangesForGroupRow(
        TimeTableView* view, unsigned long group, unsigned long row) override;
    bool shouldHittedTimeTableView(TimeTableView* view) override;
    void selectionDidChangeNotification(const Notification& notification) override;
    void positionDidChangeNotification(const Notification& notification) override;

    // ---- MVVMDelegate
    bool shouldEnterSingleWnd() override;

    // ---- KOVTabViewDelegate
    bool shouldRespondHitTestForView(KOVTabView* view) override;

    // ---- DispatchProtocal, on the gateway's delivery thread
    void didRecivedData(
        void* data, int length, int type, double timeStamp, int channelId, int streamType) override;

    // The cursor timer's tick.
    void updateTimeTableUIAction();
    // A playback notice, on the main thread.
    void handlePlaybackEvent(int deviceId, int eventType);

    // ---- State (tests and the shell)
    bool isSearching() const { return m_searching; }
    bool isPlaying() const { return m_playing; }
    bool isPausing() const { return m_pausing; }
    // A start of playback is on its way to the recorders.
    bool isStarting() const { return m_starting; }
    float ratio() const { return m_ratio; }
    int64_t st() const { return m_st; }
    int64_t et() const { return m_et; }
    const std::vector<TimeLineGroup>& ttvContents() const { return m_ttvContents; }
    const std::vector<PlaybackEntry>& ttvGroupInfos() const { return m_ttvGroupInfos; }
    const QHash<QString, NvrPbChannelState>& olvChannelStates() const { return m_olvChannelStates; }
    // The recorders of the tree, in tree order.
    const QList<std::shared_ptr<CDevice>>& recorders() const { return m_recorders; }
    bool isAlertShown() const { return m_playbackAlert; }
    bool isTtvTimerActive() const { return m_ttvTimer.isActive(); }
    // Searches and starts of every screen still on their way back to the main queue; what they
    // left when their screen went is finished then too (tests wait for 0 before the gateway goes).
    static int pendingWork() { return s_pendingWork.load(); }
    // How long a seek may wait for the recorder's "filled" event before the cursor follows again.
    void setFillingTimeout(std::chrono::milliseconds timeout) { m_fillingTimeout = timeout; }

    // ---- Outlets
    MultyVideoViewsManager& multyVideoViewsManager();
    QTreeWidget* outlineView() const { return m_outlineView; }
    YRButton* playButton() const { return m_playButton; }
    QAbstractButton* controlButton(int tag) const;
    QLabel* ratioTF() const { return m_ratioTF; }
    QCheckBox* normalVideo() const { return m_normalVideo; }
    QCheckBox* alarmVideo() const { return m_alarmVideo; }
    QCheckBox* motionDetectingVideo() const { return m_motionDetectingVideo; }
    QPushButton* searchVideoBtn() const { return m_searchVideoBtn; }
    QPushButton* downloadButton() const { return m_downloadBtn; }
    QDateEdit* datePicker() const { return m_datePicker; }
    TimeTableView* timeTableView() const { return m_timeTableView; }
    QScrollArea* timeTableScrollArea() const { return m_timeTableScroll; }
    QProgressBar* searchVideoSpin() const { return m_searchVideoSpin; }
    YRBackground* normalRecordIndicator() const { return m_normalRecordIndicator; }
    YRBackground* alarmRecordIndicator() const { return m_alarmRecordIndicator; }
    QMenu* contextMenu() const { return m_contextMenu; }
    // The tree item of a channel's check box; null for an unknown id.
    CheckCellView* checkCellOfChannel(int channelId) const;
    QTreeWidgetItem* itemOfNode(int kind, int uniqueId) const;
    // The download window, made on first use.
    RecordFileDownloadWindowController& downloadMVC();
    bool hasDownloadMVC() const { return m_downloadMVC != nullptr; }

    // Kinds of the tree's items.
    enum ItemKind { ItemRoot = 0, ItemRecorder = 1, ItemChannel = 2 };

private:
    struct ProgressStamps;

    void buildView();
    void awakeFromNib();
    void loadTree();
    void reloadChannelRow(int channelId);
    bool checkable() const;
    std::shared_ptr<Channel> channelWithUniqueId(int channelId) const;
    void setSearching(bool searching);
    void searchFinished(std::vector<TimeLineGroup> groups, bool anyTicked, int64_t st, int64_t et);
    void startsFinished(
        std::vector<PlaybackEntry> entries, const std::vector<bool>& started, int playedChannels);
    void freeCellsOfGroup(unsigned long group);
    void updatePlayButton();
    void setRatio(float ratio);
    // One press of a speed button (NvrPlaybackSpeed::Button) while playing.
    void changeSpeed(int button);
    void performDownload();
    void publishProgressRouting();
    bool validGroup(unsigned long group) const { return group < m_ttvContents.size(); }
    QWidget* alertWindow() const;

    DispatchCenter& m_gateway;
    // Alive while the screen is: work that comes back to the main queue checks it.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);

    QPointer<KOVTabView> m_view;
    std::unique_ptr<MultyVideoViewsManager> m_multyVideoViewsManager;
    QWidget* m_placeHolder = nullptr;
    QTreeWidget* m_outlineView = nullptr;
    YRButton* m_playButton = nullptr;
    std::vector<QAbstractButton*> m_controlButtons;
    QLabel* m_ratioTF = nullptr;
    QCheckBox* m_normalVideo = nullptr;
    QCheckBox* m_alarmVideo = nullptr;
    QCheckBox* m_motionDetectingVideo = nullptr;
    QPushButton* m_searchVideoBtn = nullptr;
    QPushButton* m_downloadBtn = nullptr;
    QDateEdit* m_datePicker = nullptr;
    TimeTableView* m_timeTableView = nullptr;
    QScrollArea* m_timeTableScroll = nullptr;
    QProgressBar* m_searchVideoSpin = nullptr;
    YRBackground* m_normalRecordIndicator = nullptr;
    YRBackground* m_alarmRecordIndicator = nullptr;
    QMenu* m_contextMenu = nullptr;
    QTreeWidgetItem* m_clickedItem = nullptr;
    QPointer<RecordFileDownloadWindowController> m_downloadMVC;

    bool m_playbackAlert = false;
    QTimer m_ttvTimer;
    std::chrono::milliseconds m_fillingTimeout { 3000 };

    std::shared_ptr<Group> m_root;
    QList<std::shared_ptr<CDevice>> m_recorders;
    QHash<QString, NvrPbChannelState> m_olvChannelStates;
    std::vector<TimeLineGroup> m_ttvContents;
    std::vector<PlaybackEntry> m_ttvGroupInfos;
    int64_t m_st = 0;
    int64_t m_et = 0;
    float m_ratio = 1;
    bool m_searching = false;
    bool m_playing = false;
    bool m_pausing = false;
    bool m_starting = false;
    bool m_observersRemoved = false;
    unsigned m_seekGeneration = 0;

    // The last frame time stamp of each group, written on the delivery thread,
    // read by the cursor timer; replaced whole when the time line's groups change.
    std::atomic<std::shared_ptr<ProgressStamps>> m_progress;

    std::vector<NotificationObserver> m_observers;

    static std::atomic<int> s_pendingWork;
};
