#pragma once

// The local playback tab: the operator ticks channels in a list of every channel
// of every device, picks a day and the record kinds and searches; the day's
// recording files are read from the recording folder's channel folders and shown
// on a 24-hour time line, one row per ticked channel. Up to four ticked rows play
// in step through one VideoPlayer into a grid of four playback cells (the grid is
// the player's frame observer), with pause, next frame, stop, slower, faster and
// seeks by a time picker or the time line. A single recording file can also be
// opened. While playing the tab cannot be left.
//
// Threads: all on the main thread. The player's notifications arrive on its
// playing thread and are moved to the main queue holding a weak reference to
// the screen; frames go from the player's thread straight to the grid. The
// release stops the player before the grid goes.

#include "playback/ChannelPlaybackInfo.h"
#include "playback/TTVNode.h"
#include "playback/TimeTableViewDelegate.h"

#include "core/app/TabMVCProtocol.h"
#include "core/widgets/KOVTabViewDelegate.h"
#include "liveview/MVVMDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class Channel;
class KOVTabView;
class MultyVideoViewsManager;
class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTimeEdit;
class TimeTableView;
class VideoPlayer;
class YRBackground;
class YRButton;

class VideoPlaybackController : public QObject,
                                public TabMVCProtocol,
                                public MVVMDelegate,
                                public TimeTableViewDelegate,
                                public KOVTabViewDelegate {
    Q_OBJECT
public:
    // The playback buttons, by tag.
    enum ControlTag {
        TagPlay = 1,
        TagNextFrame = 2,
        TagStop = 3,
        TagSlower = 4,
        TagFaster = 5,
        TagOpenFile = 6
    };
    // Codes of a failed search.
    enum SearchError { ErrorNoChannel = -1, ErrorNoKind = -2, ErrorFolder = -3 };
    static constexpr int kMaxPlayedRows = 4;
    static constexpr int kCellCount = 4;

    // A recording file of a row; one opened directly has no record type.
    struct RecordFile {
        QDateTime dateBegin;
        QDateTime dateEnd;
        std::optional<int> recordType;
        QString filePath;
    };
    // A row of the time line: a channel and its files of the day, with one node per file.
    struct TimeLineRow {
        bool checked = false;
        std::shared_ptr<Channel> channel;
        QList<RecordFile> files;
        QList<_TTV_NODE> nodes;
    };
    // A row of the channel list.
    struct ListRow {
        bool checked = false;
        std::shared_ptr<Channel> channel;
    };

    explicit VideoPlaybackController(QObject* parent = nullptr);
    ~VideoPlaybackController() override;

    // ---- TabMVCProtocol
    QWidget* view() override;
    void willTab(QObject* sender, bool* stop) override;

    // ---- Actions
    void findVideos();
    void seekDate();
    void playbackControl(int tag);
    // A click on a row of the channel list (-1: no row).
    void tableviewCellAction(int row);
    // A click on the header of the state column.
    void stateHeaderClicked();
    void PLAYBACK_ALERT(const QString& text);

    // The recording folder (the setting's folder joined with the root folder), created when missing.
    QString videoPath() const;
    // The files of one channel folder for a day (its start) and the chosen kinds, with their nodes.
    static void scanChannelFolder(const QString& folder, const QSet<int>& kinds, const QDateTime& dayStart,
        QList<RecordFile>& files, QList<_TTV_NODE>& nodes);
    // The speed label of a player speed: ">>%dx" or ">>1/%dx".
    static QString speedLabel(double speed);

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

    // The cursor timer's tick.
    void updateCursor();

    // ---- State (tests)
    bool isPlaying() const;
    bool isPausing() const;
    VideoPlayer& videoPlayer();
    MultyVideoViewsManager& multyVideoViewsManager();
    const QList<ListRow>& tableViewContents() const { return m_tableViewContents; }
    // Empty before the first search or opened file, else one group.
    const std::vector<std::vector<TimeLineRow>>& timeTableContents() const { return m_timeTableContents; }
    const QHash<QString, ChannelPlaybackInfo>& channelMap() const { return m_channelMap; }
    // The cells the current run took, in the order taken.
    const std::vector<int>& runCells() const { return m_runCells; }
    QDateTime beginDate() const { return m_beginDate; }
    bool isAlertShown() const { return m_playbackAlert; }
    bool isCursorTimerActive() const { return m_ttvTimer.isActive(); }

    // ---- Outlets
    QTableWidget* tableView() const { return m_tableView; }
    TimeTableView* timeTableView() const { return m_timeTableView; }
    QDateEdit* datePicker() const { return m_datePicker; }
    QTimeEdit* timePicker() const { return m_timePicker; }
    QCheckBox* scheduledVideo() const { return m_scheduledVideo; }
    QCheckBox* manualVideo() const { return m_manualVideo; }
    QCheckBox* alarmVideo() const { return m_alarmVideo; }
    QPushButton* findVideosButton() const { return m_findVideos; }
    QPushButton* seekVideosButton() const { return m_seekVideos; }
    YRButton* playButton() const { return m_playButton; }
    YRButton* controlButton(int tag) const;
    QLabel* speedIndicator() const { return m_speedIndicator; }
    QProgressBar* indicator() const { return m_indicator; }

private:
    void buildView();
    void awakeFromNib();
    void loadChannels();
    void reloadList();
    void startPlaying();
    void openFile();
    void emptyRunCells();
    void setPlayImages(bool playing);
    void seekToFraction(double fraction);
    void handlePlayerNotification(const QString& name);
    void setTimeTableContents(std::vector<std::vector<TimeLineRow>> contents);
    static QString channelKey(int channelId) { return QString::number(channelId); }

    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    QPointer<KOVTabView> m_view;
    std::unique_ptr<VideoPlayer> m_videoPlayer;
    std::unique_ptr<MultyVideoViewsManager> m_multyVideoViewsManager;

    QWidget* m_placeHolder = nullptr;
    QTableWidget* m_tableView = nullptr;
    TimeTableView* m_timeTableView = nullptr;
    QScrollArea* m_scrollView = nullptr;
    QPushButton* m_findVideos = nullptr;
    QPushButton* m_seekVideos = nullptr;
    YRBackground* m_seekVideosZone = nullptr;
    QDateEdit* m_datePicker = nullptr;
    QTimeEdit* m_timePicker = nullptr;
    QCheckBox* m_scheduledVideo = nullptr;
    QCheckBox* m_manualVideo = nullptr;
    QCheckBox* m_alarmVideo = nullptr;
    QProgressBar* m_indicator = nullptr;
    YRButton* m_playButton = nullptr;
    std::vector<YRButton*> m_controlButtons;
    YRBackground* m_scheduleRecordIndicator = nullptr;
    YRBackground* m_manualRecordIndicator = nullptr;
    YRBackground* m_alarmRecordIndicator = nullptr;
    QLabel* m_speedIndicator = nullptr;

    QList<ListRow> m_tableViewContents;
    bool m_headerChecked = false;
    std::vector<std::vector<TimeLineRow>> m_timeTableContents;
    QHash<QString, ChannelPlaybackInfo> m_channelMap;
    std::vector<int> m_runCells;
    QDateTime m_beginDate;
    QTimer m_ttvTimer;
    bool m_playbackAlert = false;
    std::vector<NotificationObserver> m_observers;
};
