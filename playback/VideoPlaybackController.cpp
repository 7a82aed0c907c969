/*
 * Runs the local playback screen: a channel list and search controls on the left, and a video
 * grid, player buttons and a time line on the right. The constructor builds the widgets first,
 * then connects them to the grid and the player, fills the list from the database and becomes the
 * time line's delegate. The time line draws from m_timeTableContents through the delegate methods,
 * and its clicks come back as notifications that tick a row or seek. Player notifications start on
 * the player's threads and are handled on the main queue, where m_life tells whether the screen
 * still exists.
 */
#include "playback/VideoPlaybackController.h"

#include "playback/PlaybackButton.h"
#include "playback/TimeTableView.h"
#include "playback/TimeTableViewportWatcher.h"

#include "admin/AdminDialogs.h"
#include "core/app/AppDelegate.h"
#include "core/app/SharedAlert.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/widgets/KOVImages.h"
#include "core/widgets/KOVTabView.h"
#include "core/widgets/YRBackground.h"
#include "core/widgets/YRButton.h"
#include "libplay/player/VideoPlayer.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/VideoViewController.h"
#include "liveview/VideoViewType.h"
#include "liveview/YRSplitView.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Column indexes of the channel list; they must keep the order of the header labels set in
// buildView().
constexpr int kStateColumn = 0;
constexpr int kNumberColumn = 1;
constexpr int kDeviceColumn = 2;
constexpr int kLeftPanelWidth = 260;

QString key(const char* k) { return KOVLocalizedString(QString::fromLatin1(k)); }

// A KOVTabView that shows the locked message for a click reaching the screen itself.
class LocalPlaybackView : public KOVTabView {
public:
    using KOVTabView::KOVTabView;

protected:
    // A press arrives here only when no child widget has taken it. While the app is locked it is
    // accepted after the message, so neither KOVTabView nor a parent widget gets to handle it.
    // Without an app instance the screen counts as unlocked.
    void mousePressEvent(QMouseEvent* event) override
    {
        AppDelegate* app = AppDelegate::shared();
        if (app && app->isAppLocked()) {
            SharedAlert& alert = app->alert();
            alert.setMessageText(QStringLiteral("应用程序已经上锁"));
            alert.setInformativeText(QStringLiteral("请先解锁"));
            alert.beginSheetModalForWindow(app->window());
            event->accept();
            return;
        }
        KOVTabView::mousePressEvent(event);
    }
};

} // namespace

VideoPlaybackController::VideoPlaybackController(QObject* parent)
    : QObject(parent)
{
    // One tick a second moves the cursor. The interval is only set here; the timer is not started
    // yet.
    m_ttvTimer.setInterval(1000);
    connect(&m_ttvTimer, &QTimer::timeout, this, [this] { updateCursor(); });
    // The order is fixed: awakeFromNib() uses the widgets that buildView() creates.
    buildView();
    awakeFromNib();
}

// Takes the screen down from the outside in: first the sources of callbacks (queued blocks,
// observers, timer), then the player, then the back pointers to this object, and only then the
// grid and the widgets. Moving a deletion forward would leave one of the others holding a dead
// pointer.
VideoPlaybackController::~VideoPlaybackController()
{
    // Work queued for the screen finds it gone from here on.
    m_life.reset();
    m_observers.clear();
    m_ttvTimer.stop();
    // The player stops (joining its threads) and drops the grid before the grid goes.
    if (m_videoPlayer) {
        m_videoPlayer->stop();
        if (m_multyVideoViewsManager)
            m_videoPlayer->removeObserver(m_multyVideoViewsManager.get());
    }
    // The time line does not own its delegate and asks it at each drawing, so the pointer must be
    // cleared while this object is still whole.
    if (m_timeTableView)
        m_timeTableView->setDelegate(nullptr);
    if (m_view)
        m_view->setDelegate(nullptr);
    if (m_multyVideoViewsManager)
        m_multyVideoViewsManager->setDelegate(nullptr);
    m_videoPlayer.reset();
    m_multyVideoViewsManager.reset();
    // The pointer reads null if the view was already destroyed, for instance by a parent widget,
    // and deleting null does nothing.
    delete m_view.data();
    std::fprintf(stderr, "Running in %s,'%s'\n", "VideoPlaybackController", "dealloc");
    std::fflush(stderr);
}

QWidget* VideoPlaybackController::view() { return m_view.data(); }

// ---------------------------------------------------------------------------------------------------
// Set-up

void VideoPlaybackController::buildView()
{
    // Built without a parent; the widgets below become its descendants, so deleting m_view in the
    // destructor deletes them too.
    m_view = new LocalPlaybackView;
    m_view->setObjectName(QStringLiteral("VideoPlaybackController"));
    m_view->setDelegate(this);
    auto* layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(8, 8, 8, 8);

    auto* left = new QWidget(m_view);
    left->setFixedWidth(kLeftPanelWidth);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new QTableWidget(0, 3, left);
    m_tableView->setObjectName(QStringLiteral("playback tableview"));
    m_tableView->setHorizontalHeaderLabels(
        { QString(), QStringLiteral("#"), key(KOV_KEY("VideoPlayback_Channel_Column")) });
    m_tableView->horizontalHeader()->setSectionResizeMode(kStateColumn, QHeaderView::Fixed);
    m_tableView->horizontalHeader()->resizeSection(kStateColumn, 28);
    m_tableView->horizontalHeader()->resizeSection(kNumberColumn, 36);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selection and editing are off because a click means only one thing here: cellClicked flips
    // the tick of the row, whichever column was hit.
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->horizontalHeader()->setSectionsClickable(true);
    connect(
        m_tableView, &QTableWidget::cellClicked, this, [this](int row, int) { tableviewCellAction(row); });
    connect(m_tableView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == kStateColumn)
            stateHeaderClicked();
    });
    leftLayout->addWidget(m_tableView, 1);

    m_datePicker = new QDateEdit(left);
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    leftLayout->addWidget(m_datePicker);
    auto* kinds = new QHBoxLayout;
    m_scheduledVideo = new QCheckBox(key(KOV_KEY("VideoPlayback_Scheduled_Video")), left);
    m_manualVideo = new QCheckBox(key(KOV_KEY("VideoPlayback_Manual_Video")), left);
    m_alarmVideo = new QCheckBox(key(KOV_KEY("VideoPlayback_Alarm_Video")), left);
    for (QCheckBox* box : { m_scheduledVideo, m_manualVideo, m_alarmVideo }) {
        box->setChecked(true);
        kinds->addWidget(box);
    }
    leftLayout->addLayout(kinds);
    auto* search = new QHBoxLayout;
    m_findVideos = new QPushButton(key(KOV_KEY("VideoPlayback_Search")), left);
    connect(m_findVideos, &QPushButton::clicked, this, [this] { findVideos(); });
    m_indicator = new QProgressBar(left);
    // An empty range of 0 to 0 turns the bar into a busy indicator without a percentage. It is
    // hidden again in awakeFromNib() until it is needed.
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    m_indicator->setFixedWidth(40);
    search->addWidget(m_findVideos, 1);
    search->addWidget(m_indicator);
    leftLayout->addLayout(search);

    m_seekVideosZone = new YRBackground(left);
    auto* seekLayout = new QHBoxLayout(m_seekVideosZone);
    seekLayout->setContentsMargins(4, 4, 4, 4);
    m_timePicker = new QTimeEdit(m_seekVideosZone);
    m_timePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_seekVideos = new QPushButton(key(KOV_KEY("VideoPlayback_Seek")), m_seekVideosZone);
    connect(m_seekVideos, &QPushButton::clicked, this, [this] { seekDate(); });
    seekLayout->addWidget(m_timePicker, 1);
    seekLayout->addWidget(m_seekVideos);
    leftLayout->addWidget(m_seekVideosZone);

    auto* legends = new QHBoxLayout;
    m_scheduleRecordIndicator = new YRBackground(left);
    m_manualRecordIndicator = new YRBackground(left);
    m_alarmRecordIndicator = new YRBackground(left);
    // Pairs each swatch with the title of its kind of recording; the swatches get their colours
    // later, in awakeFromNib().
    for (auto [swatch, title] :
        { std::pair { m_scheduleRecordIndicator, KOV_KEY("VideoPlayback_Scheduled_Video") },
            std::pair { m_manualRecordIndicator, KOV_KEY("VideoPlayback_Manual_Video") },
            std::pair { m_alarmRecordIndicator, KOV_KEY("VideoPlayback_Alarm_Video") } }) {
        swatch->setFixedSize(14, 14);
        legends->addWidget(swatch);
        legends->addWidget(new QLabel(key(title), left));
    }
    legends->addStretch(1);
    leftLayout->addLayout(legends);
    layout->addWidget(left);

    auto* right = new QVBoxLayout;
    m_placeHolder = new QWidget(m_view);
    m_placeHolder->setMinimumSize(400, 300);
    right->addWidget(m_placeHolder, 1);
    auto* controls = new QHBoxLayout;
    m_playButton = PlaybackButton::make(
        m_view, QStringLiteral("Play Off"), QStringLiteral("Play On"), key(KOV_KEY("VideoPlayback_Play")));
    // The order of this list defines the tags: the button at index i reports tag i + 1, so play is
    // 1 and open file is 6. Inserting or moving a button changes what playbackControl() and
    // controlButton() receive for the ones after it.
    m_controlButtons = { m_playButton,
        PlaybackButton::make(m_view, QStringLiteral("PB Next Frame"), QStringLiteral("PB Next Frame On"),
            key(KOV_KEY("VideoPlayback_Next_Frame"))),
        PlaybackButton::make(m_view, QStringLiteral("PB Stop"), QStringLiteral("PB Stop On"),
            key(KOV_KEY("VideoPlayback_Stop"))),
        PlaybackButton::make(m_view, QStringLiteral("PB Slow"), QStringLiteral("PB Slow On"),
            key(KOV_KEY("VideoPlayback_Slow"))),
        PlaybackButton::make(m_view, QStringLiteral("PB Fast"), QStringLiteral("PB Fast On"),
            key(KOV_KEY("VideoPlayback_Fast"))),
        PlaybackButton::make(m_view, QStringLiteral("PB Open"), QStringLiteral("PB Open On"),
            key(KOV_KEY("VideoPlayback_Open_File"))) };
    for (size_t i = 0; i < m_controlButtons.size(); ++i) {
        const int tag = int(i) + 1;
        connect(m_controlButtons[i], &QAbstractButton::clicked, this, [this, tag] { playbackControl(tag); });
        controls->addWidget(m_controlButtons[i]);
    }
    // Tags count from 1 and the list from 0, hence the minus one.
    m_controlButtons[TagNextFrame - 1]->setShortcut(QKeySequence(QStringLiteral("F")));
    m_speedIndicator = new QLabel(m_view);
    m_speedIndicator->setMinimumWidth(60);
    controls->addSpacing(8);
    controls->addWidget(m_speedIndicator);
    controls->addStretch(1);
    right->addLayout(controls);
    m_scrollView = new QScrollArea(m_view);
    m_timeTableView = new TimeTableView;
    TimeTableViewportWatcher::install(m_scrollView, m_timeTableView);
    // Leaves room for the minimum of four rows: 32 × 4 + 30 + 5 = 163, and 20 more for the scroll
    // area's own frame and bar makes 183.
    m_scrollView->setMinimumHeight(TimeTableView::contentHeight(TimeTableView::kMinRows) + 20);
    right->addWidget(m_scrollView);
    layout->addLayout(right, 1);

    // Outlets connected.
    m_seekVideos->setStyleSheet(
        QStringLiteral("color: %1").arg(m_view->palette().color(QPalette::Highlight).name()));
    m_seekVideosZone->setBackgroundColor(QColor(235, 237, 240));
    m_timeTableView->setBackgroundColor(m_view->palette().color(QPalette::Midlight));
    // Gives the row titles check boxes; clicks on them arrive in selectionDidChangeNotification().
    m_timeTableView->setSelectable(true);
    m_datePicker->setDate(QDate::currentDate());
}

void VideoPlaybackController::awakeFromNib()
{
    m_indicator->hide();
    // The legend takes its colours from the function that also defines the range colours of the
    // time line, so the two cannot drift apart: 0 is scheduled, 1 manual, 2 alarm.
    m_scheduleRecordIndicator->setBackgroundColor(TimeTableView::colorForType(0));
    m_manualRecordIndicator->setBackgroundColor(TimeTableView::colorForType(1));
    m_alarmRecordIndicator->setBackgroundColor(TimeTableView::colorForType(2));
    m_speedIndicator->setText(speedLabel(1));
    // The first call creates the grid and, through it, the player that the observers below are
    // registered for.
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    auto* holder = new QVBoxLayout(m_placeHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(grid.view());

    // On the player's threads; the main queue takes it from there while the screen lives.
    std::weak_ptr<int> life = m_life;
    const VideoPlayer* player = &videoPlayer();
    for (const char* name : { kVideoPlayerWillPlayNotification, kVideoPlayerWillPauseNotification,
             kVideoPlayerDidResumeNotification, kVideoPlayerDidStopNotification,
             kVideoPlayerSpeedDidChangeNotification, kVideoPlayerAllFileAreCompletedNotification }) {
        // The callback copies the name, because the notification is only borrowed for the duration
        // of the call. The queued block touches this object only after life.lock() succeeds; the
        // destructor resets m_life first, so a late block does nothing. That check is enough only
        // as long as the screen is destroyed on the main thread, where the block runs too.
        m_observers.emplace_back(QString::fromLatin1(name), player, [this, life](const Notification& n) {
            const QString name = n.name;
            DispatchQueue::main().async([this, life, name] {
                if (life.lock())
                    handlePlayerNotification(name);
            });
        });
    }
    loadChannels();
    // Set after the channels are loaded, so the first questions of the time line meet a finished
    // screen.
    m_timeTableView->setDelegate(this);
    m_timeTableView->reloadData();
}

// Creates the player on the first call and hands out the same one afterwards.
VideoPlayer& VideoPlaybackController::videoPlayer()
{
    if (!m_videoPlayer)
        m_videoPlayer = std::make_unique<VideoPlayer>();
    return *m_videoPlayer;
}

// Creates the grid on first use and fills it with kCellCount playback cells before the page size
// is set. The player gets the grid as a raw pointer, which is why the destructor has to call
// removeObserver() before the grid is released.
MultyVideoViewsManager& VideoPlaybackController::multyVideoViewsManager()
{
    if (!m_multyVideoViewsManager) {
        m_multyVideoViewsManager = std::make_unique<MultyVideoViewsManager>();
        for (int i = 0; i < kCellCount; ++i)
            m_multyVideoViewsManager->addVideoViewController(
                std::make_unique<VideoViewController>(i, VideoViewTypePlayback));
        videoPlayer().addObserver(m_multyVideoViewsManager.get());
        m_multyVideoViewsManager->setPageSize(4);
        m_multyVideoViewsManager->setDelegate(this);
    }
    return *m_multyVideoViewsManager;
}

// Rebuilds the list and the channel map together, device by device. Ticks and playback details
// from before are dropped: each row starts unticked and each channel with an empty
// ChannelPlaybackInfo.
void VideoPlaybackController::loadChannels()
{
    KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
    m_tableViewContents.clear();
    m_channelMap.clear();
    for (const std::shared_ptr<CDevice>& device : db.fetchDevices()) {
        for (const std::shared_ptr<Channel>& channel : db.fetchChannelsWithDevice(device)) {
            m_tableViewContents.append(ListRow { false, channel });
            m_channelMap.insert(channelKey(channel->uniqueId), ChannelPlaybackInfo {});
        }
    }
    reloadList();
}

// Writes the whole table anew from m_tableViewContents, which holds the true state. This also
// overrides a check box that Qt toggled by itself during the click. The table owns its items and
// deletes the ones being replaced, so creating new ones each time leaks nothing.
void VideoPlaybackController::reloadList()
{
    m_tableView->setRowCount(int(m_tableViewContents.size()));
    for (int row = 0; row < m_tableViewContents.size(); ++row) {
        const ListRow& entry = m_tableViewContents[row];
        auto* state = new QTableWidgetItem;
        state->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        state->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
        m_tableView->setItem(row, kStateColumn, state);
        // The number shown is the row index, so it starts at 0.
        auto* number = new QTableWidgetItem(QString::number(row));
        number->setFlags(Qt::ItemIsEnabled);
        m_tableView->setItem(row, kNumberColumn, number);
        auto* name = new QTableWidgetItem(entry.channel ? entry.channel->name : QString());
        name->setFlags(Qt::ItemIsEnabled);
        m_tableView->setItem(row, kDeviceColumn, name);
    }
    auto* header = new QTableWidgetItem(m_headerChecked ? QStringLiteral("☑") : QStringLiteral("☐"));
    m_tableView->setHorizontalHeaderItem(kStateColumn, header);
}

void VideoPlaybackController::tableviewCellAction(int row)
{
    if (row < 0 || row >= m_tableViewContents.size())
        return;
    m_tableViewContents[row].checked = !m_tableViewContents[row].checked;
    reloadList();
}

// Gives all rows the header's new state instead of flipping each one: with the header unticked and
// only some rows ticked, one click ticks them all.
void VideoPlaybackController::stateHeaderClicked()
{
    const bool before = m_headerChecked;
    m_headerChecked = !m_headerChecked;
    for (ListRow& row : m_tableViewContents)
        row.checked = !before;
    reloadList();
}

// ---------------------------------------------------------------------------------------------------
// Roles

bool VideoPlaybackController::isPlaying() const { return m_videoPlayer && m_videoPlayer->isPlaying(); }

// Tests the pointer instead of calling videoPlayer(), so that merely asking does not create a
// player.
bool VideoPlaybackController::isPausing() const { return m_videoPlayer && m_videoPlayer->isPausing(); }

// Tag 1 is index 0, the play button. A tag of 0, a negative one or one past the last button gives
// null, so callers have to check.
YRButton* VideoPlaybackController::controlButton(int tag) const
{
    return tag >= 1 && tag <= int(m_controlButtons.size()) ? m_controlButtons[size_t(tag - 1)] : nullptr;
}

// Refuses when the grid reports its selected cell as free.
bool VideoPlaybackController::shouldEnterSingleWnd()
{
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    return !grid.isFreeView(grid.selectedViewId());
}

bool VideoPlaybackController::shouldRespondHitTestForView(KOVTabView*)
{
    const AppDelegate* app = AppDelegate::shared();
    return !(app && app->isAppLocked());
}

// Setting *stop to true vetoes the tab change. The veto is given at once; the alert only explains
// it and its answer changes nothing. With a null stop there is no way to veto, so no alert appears
// either.
void VideoPlaybackController::willTab(QObject*, bool* stop)
{
    if (!stop)
        return;
    *stop = false;
    if (isPlaying()) {
        *stop = true;
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Stop_Playback")));
    }
}

// Shows one alert at a time: the flag stays set until the alert is answered, and texts arriving
// meanwhile are dropped, not queued.
void VideoPlaybackController::PLAYBACK_ALERT(const QString& text)
{
    if (m_playbackAlert)
        return;
    m_playbackAlert = true;
    // The answer may come after the screen is gone; the guarded pointer is null by then and the
    // flag is left alone.
    QPointer<VideoPlaybackController> self(this);
    AdminDialogs::shared().alert(m_view ? m_view->window() : nullptr,
        { text, QString(), AdminDialogs::Style::Warning, { key(KOV_KEY("OK")) } }, [self](int) {
            if (self)
                self->m_playbackAlert = false;
        });
}

// Whole factors from 1 up, fractions below: 4 gives ">>4x", and 0.25 gives 1 / 0.25 = 4 and so
// ">>1/4x". Decimals are cut off, so 2.5 reads ">>2x". The test for speed > 0 avoids a division by
// zero.
QString VideoPlaybackController::speedLabel(double speed)
{
    if (speed >= 1)
        return QStringLiteral(">>%1x").arg(int(speed));
    return QStringLiteral(">>1/%1x").arg(speed > 0 ? int(1 / speed) : 0);
}

// ---------------------------------------------------------------------------------------------------
// Time line

unsigned long VideoPlaybackController::numberOfGroupInTimeTable(TimeTableView*)
{
    // The outer vector holds the groups, the inner ones their rows. The methods below check both
    // indexes and answer an unknown one with the neutral value: 0, false or empty.
    return m_timeTableContents.size();
}

unsigned long VideoPlaybackController::numberOfRowAtGroupIdx(unsigned long group, TimeTableView*)
{
    return group < m_timeTableContents.size() ? m_timeTableContents[group].size() : 0;
}

bool VideoPlaybackController::timeTableViewShouldCheckGroupRow(
    TimeTableView*, unsigned long group, unsigned long row)
{
    return group < m_timeTableContents.size() && row < m_timeTableContents[group].size()
        && m_timeTableContents[group][row].checked;
}

QString VideoPlaybackController::timeTableViewTitleForGroupRow(
    TimeTableView*, unsigned long group, unsigned long row)
{
    if (group >= m_timeTableContents.size() || row >= m_timeTableContents[group].size())
        return {};
    const auto& channel = m_timeTableContents[group][row].channel;
    // A row without a channel returns a null text, for which the time line draws no title.
    return channel ? channel->name : QString();
}

QList<_TTV_NODE> VideoPlaybackController::timeTableViewDateRangesForGroupRow(
    TimeTableView*, unsigned long group, unsigned long row)
{
    if (group >= m_timeTableContents.size() || row >= m_timeTableContents[group].size())
        return {};
    return m_timeTableContents[group][row].nodes;
}

bool VideoPlaybackController::shouldHittedTimeTableView(TimeTableView*) { return true; }

// Flips the tick of the clicked row. A missing or non-numeric entry converts to 0, which would
// look like the first group or row; the two ok flags tell that apart from a real 0.
void VideoPlaybackController::selectionDidChangeNotification(const Notification& notification)
{
    bool groupOk = false;
    bool rowOk = false;
    const auto group = notification.userInfo.value(TimeTableView::kGroupKey).toULongLong(&groupOk);
    const auto row = notification.userInfo.value(TimeTableView::kRowKey).toULongLong(&rowOk);
    if (!groupOk || !rowOk || group >= m_timeTableContents.size() || row >= m_timeTableContents[group].size())
        return;
    TimeLineRow& target = m_timeTableContents[group][row];
    if (target.checked) {
        target.checked = false;
    } else {
        // Unticking is always allowed, but a new tick first counts the existing ones. With
        // kMaxPlayedRows already ticked the row stays as it was and the alert appears. Reading
        // front() is valid because the check above proved that at least one group exists.
        int ticked = 0;
        for (const TimeLineRow& r : m_timeTableContents.front())
            ticked += r.checked ? 1 : 0;
        if (ticked >= kMaxPlayedRows)
            PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Support_FourChannel_Playback")));
        else
            target.checked = true;
    }
    // Only a tick may have changed, not the number of rows, so a redraw is enough and the layout
    // step can be skipped.
    m_timeTableView->update();
}

// The click has already moved the cursor, so the new place is read back from the view as a
// fraction of the day; 0.5 means noon.
void VideoPlaybackController::positionDidChangeNotification(const Notification&)
{
    seekToFraction(m_timeTableView->positionOfGroup(0));
}

// Replaces all rows, including their ticks. The row count may change, so the layout step must run
// as well: six rows need 32 × 6 + 35 = 227 points of height, and a plain update() would keep the
// old size.
void VideoPlaybackController::setTimeTableContents(std::vector<std::vector<TimeLineRow>> contents)
{
    m_timeTableContents = std::move(contents);
    m_timeTableView->reloadData();
}
