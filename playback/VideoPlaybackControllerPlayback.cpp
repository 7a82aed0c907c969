// The local playback screen's day search, opened file, playback and seeks.

#include "playback/VideoPlaybackController.h"

#include "playback/PlaybackButton.h"
#include "playback/TimeTableView.h"

#include "admin/AdminDialogs.h"
#include "core/helpers/KOVVideoFileName.h"
#include "core/helpers/WmAdditions.h"
#include "core/model/Channel.h"
#include "core/settings/KOVRecordSetting.h"
#include "core/widgets/KOVImages.h"
#include "core/widgets/KOVTabView.h"
#include "core/widgets/YRButton.h"
#include "libplay/player/VideoPlayer.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/VideoFileReader.h"
#include "liveview/LiveViewEnvironment.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/VideoState.h"
#include "platform/foundation/Localization.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimeEdit>

#include <algorithm>
#include <cstdio>

namespace {

// Turns the ticked channels, a day and the chosen kinds into rows of files with day fractions, and
// plays the checked rows through one player into the grid's cells. A search or an opened file sets
// m_beginDate and then hands its rows to setTimeTableContents; startPlaying reads those rows, and
// seeks count from m_beginDate. The cells taken by a run are listed in m_runCells and noted as
// ports in m_channelMap, and emptyRunCells resets both. Pause, resume, speed and stop reach the
// screen when the player's notifications arrive at handlePlayerNotification.
QString key(const char* k) { return KOVLocalizedString(QString::fromLatin1(k)); }

constexpr double kDaySeconds = 86400.0;

// Nothing is clamped: 06:00 gives 21600 / 86400 = 0.25, a date before dayStart gives a negative
// value and one past the next midnight more than 1.
double fractionOfDay(const QDateTime& date, const QDateTime& dayStart)
{
    return double(dayStart.msecsTo(date)) / 1000.0 / kDaySeconds;
}

} // namespace

// A folder that cannot be created is only logged and its path is still returned, so findVideos
// tests existence and readability itself.
QString VideoPlaybackController::videoPath() const
{
    const KOVRecordSetting setting(LiveViewEnvironment::current().settingsPath());
    const QString folder = RecordFilePaths::rootFolder(setting.recordingPathName());
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        std::fprintf(stderr, "创建录像路径出错!:%s\n", qUtf8Printable(folder));
    return folder;
}

// Appends to both lists in the same step, so files[i] and nodes[i] stay a pair. Earlier entries
// are kept, which lets findVideos gather several folders into one row.
void VideoPlaybackController::scanChannelFolder(const QString& folder, const QSet<int>& kinds,
    const QDateTime& dayStart, QList<RecordFile>& files, QList<_TTV_NODE>& nodes)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    const QDateTime dayEnd = dayStart.addSecs(qint64(kDaySeconds));
    for (const QString& name : names) {
        int type = 0;
        QDateTime begin;
        QDateTime end;
        // Names moved to a free name ("-1", "-2" before ".kov") are recordings too.
        if (!name.endsWith(KOVVideoFileName::kExtension)
            || !KOVVideoFileName::getVideoType(name, &type, &begin, &end) || !begin.isValid()
            || !end.isValid())
            continue;
        // Both bounds are strict, so a file from 23:50 to 00:10 is listed on neither day. An end
        // at or before the begin is dropped too.
        if (!kinds.contains(type) || end <= begin || begin <= dayStart || end >= dayEnd)
            continue;
        files.append(RecordFile { begin, end, type, dir.filePath(name) });
        // The fractions count from the start of the file's own day: 06:00 to 07:30 becomes 0.25 to
        // 0.3125.
        const QDateTime day0 = WmAdditions::dateByMovingToBeginningOfDay(begin);
        nodes.append(_TTV_NODE { fractionOfDay(begin, day0), fractionOfDay(end, day0), type });
    }
}

// Every refusal returns before the rows or m_beginDate change, so the previous result stays on
// screen.
void VideoPlaybackController::findVideos()
{
    // A running playback seeks relative to m_beginDate, so the day must not change under it.
    if (isPlaying()) {
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Stop_Playback")));
        return;
    }
    QList<std::shared_ptr<Channel>> channels;
    for (const ListRow& row : m_tableViewContents) {
        if (row.checked && row.channel)
            channels.append(row.channel);
    }
    // These numbers are compared with the type that scanChannelFolder reads from the file name.
    QSet<int> kinds;
    if (m_scheduledVideo->checkState() == Qt::Checked)
        kinds.insert(0);
    if (m_manualVideo->checkState() == Qt::Checked)
        kinds.insert(1);
    if (m_alarmVideo->checkState() == Qt::Checked)
        kinds.insert(2);
    // Noon only names the day before it is moved back to the day's start; unlike midnight, it is
    // not skipped by a clock change.
    const QDateTime day
        = WmAdditions::dateByMovingToBeginningOfDay(QDateTime(m_datePicker->date(), QTime(12, 0)));
    if (channels.isEmpty()) {
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Select_Device")));
        return;
    }
    if (kinds.isEmpty()) {
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Select_Type")));
        return;
    }
    const QString root = videoPath();
    const QDir rootDir(root);
    if (!rootDir.exists() || !QFileInfo(root).isReadable()) {
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Folder_Unreadable")).arg(root));
        return;
    }
    const QStringList folders = rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::vector<TimeLineRow> rows;
    for (const std::shared_ptr<Channel>& channel : channels) {
        TimeLineRow row;
        row.channel = channel;
        // The underscore closes the id: channel 1 looks for "1_" and so does not pick up a folder
        // starting with "12_".
        const QString prefix = QStringLiteral("%1_").arg(channel->uniqueId);
        for (const QString& folder : folders) {
            if (folder.startsWith(prefix))
                scanChannelFolder(rootDir.filePath(folder), kinds, day, row.files, row.nodes);
        }
        // A channel without matching files still gets a row, with empty lists; startPlaying passes
        // over it.
        rows.push_back(std::move(row));
    }
    m_beginDate = day;
    std::vector<std::vector<TimeLineRow>> contents;
    contents.push_back(std::move(rows));
    setTimeTableContents(std::move(contents));
}

// ---------------------------------------------------------------------------------------------------
// Playback

void VideoPlaybackController::playbackControl(int tag)
{
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    VideoPlayer& player = videoPlayer();
    switch (tag) {
    // One button has three meanings. A paused player still counts as playing, so pausing is tested
    // second, and a press then resumes instead of starting a new run.
    case TagPlay:
        if (!player.isPlaying())
            startPlaying();
        else if (player.isPausing())
            player.resume();
        else
            player.pause();
        break;
    case TagNextFrame:
        player.nextFrame();
        break;
    // The cells, images and timer are reset later, by the did-stop notification.
    case TagStop:
        player.stop();
        break;
    case TagSlower:
        player.slow();
        break;
    case TagFaster:
        player.fast();
        break;
    // An opened file replaces the rows and m_beginDate, hence the same refusal as in findVideos.
    case TagOpenFile:
        if (player.isPlaying())
            PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Stop_Playback")));
        else
            openFile();
        break;
    default:
        break;
    }
}

void VideoPlaybackController::startPlaying()
{
    VideoPlayer& player = videoPlayer();
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    // Gives back the cells of an earlier run before new ones are taken.
    emptyRunCells();
    int counted = 0;
    if (!m_timeTableContents.empty()) {
        for (const TimeLineRow& row : m_timeTableContents.front()) {
            if (!row.checked || !row.channel)
                continue;
            // Counted before the files are looked at: two checked rows, one of them empty, give 2
            // although one cell at most is taken. The alert below therefore means that no row was
            // checked, not that no file was found.
            ++counted;
            if (row.files.isEmpty())
                continue;
            QList<VideoFileInfo> infos;
            for (const RecordFile& file : row.files)
                infos.append(VideoFileInfo { file.dateBegin, file.dateEnd, file.filePath });
            // A channel the player refuses takes no cell.
            if (!player.addChannelWithId(row.channel->uniqueId, infos))
                continue;
            const int viewId = grid.freeViewId();
            if (viewId < 0)
                continue;
            grid.setViewGroupChannel(viewId, nullptr, row.channel);
            grid.setViewState(viewId, VideoStatePlaying);
            m_runCells.push_back(viewId);
            // Creates the map entry if the channel has none; -1 stands for no cell, as set by
            // emptyRunCells.
            m_channelMap[channelKey(row.channel->uniqueId)].port = viewId;
        }
    }
    if (counted == 0) {
        PLAYBACK_ALERT(key(KOV_KEY("KOV_Unchecked")));
        return;
    }
    // Takes the first size that holds the counted rows: if the list were 1, 4, three rows would
    // choose 4. With no size large enough the page size stays as it is.
    for (int size : MultyVideoViewsManager::validPageSize()) {
        if (size >= counted) {
            grid.setPageSize(size);
            break;
        }
    }
    // The images and the timer are untouched at this point, so only the cells have to be undone.
    if (!player.play()) {
        emptyRunCells();
        return;
    }
    setPlayImages(true);
    m_ttvTimer.start();
}

// Can be called repeatedly: with no cells taken it only sets the ports to -1 again.
void VideoPlaybackController::emptyRunCells()
{
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    for (int viewId : m_runCells)
        grid.setViewGroupChannel(viewId, nullptr, nullptr);
    m_runCells.clear();
    for (ChannelPlaybackInfo& info : m_channelMap)
        info.port = -1;
}

// The image shows what the next press does, so a running player shows the pause glyph.
void VideoPlaybackController::setPlayImages(bool playing)
{
    const QString normal = playing ? QStringLiteral("Pause Off") : QStringLiteral("Play Off");
    const QString alternate = playing ? QStringLiteral("Pause On") : QStringLiteral("Play On");
    PlaybackButton::setImages(m_playButton, normal, alternate);
}

void VideoPlaybackController::handlePlayerNotification(const QString& name)
{
    VideoPlayer& player = videoPlayer();
    if (name == QLatin1String(kVideoPlayerWillPauseNotification)) {
        setPlayImages(false);
    } else if (name == QLatin1String(kVideoPlayerDidResumeNotification)) {
        setPlayImages(true);
    } else if (name == QLatin1String(kVideoPlayerDidStopNotification)) {
        // A stop notice of an earlier run must not empty the cells of a run started since.
        if (player.isPlaying())
            return;
        emptyRunCells();
        m_indicator->hide();
        setPlayImages(false);
        m_ttvTimer.stop();
    } else if (name == QLatin1String(kVideoPlayerSpeedDidChangeNotification)) {
        // The speed is read from the player now, not taken from the notice, so a late notice still
        // shows the current value.
        m_speedIndicator->setText(speedLabel(player.speed()));
    } else if (name == QLatin1String(kVideoPlayerAllFileAreCompletedNotification)) {
        // One channel running out of files does not end the run; the player is stopped once every
        // state reports its end, and the did-stop branch then tidies up.
        const std::vector<PlayerRunArgcs> states = player.playerRunArgcs();
        if (std::all_of(states.begin(), states.end(), [](const PlayerRunArgcs& s) { return s.endFiles; }))
            player.stop();
    }
}

void VideoPlaybackController::updateCursor()
{
    const VideoPlayer& player = videoPlayer();
    const QDateTime progress = player.progressDate();
    if (!progress.isValid())
        return;
    // While the seek target lies ahead of the progress, the cursor is left alone. After a seek
    // from 09:00 to 10:00 it would otherwise jump back to 09:00.
    const QDateTime seek = player.seekDate();
    if (seek.isValid() && seek > progress)
        return;
    // The day comes from the progress date itself, not from m_beginDate.
    m_timeTableView->setPositionForGroup(
        fractionOfDay(progress, WmAdditions::dateByMovingToBeginningOfDay(progress)), 0);
}

void VideoPlaybackController::seekDate()
{
    const QTime time = m_timePicker->time();
    seekToFraction(double(time.msecsSinceStartOfDay()) / 1000.0 / kDaySeconds);
}

// The cells are cleared before the player gets its new date. Without a search or opened file the
// fraction counts from the start of today; 0.75 adds 64,800,000 ms, which is 18:00.
void VideoPlaybackController::seekToFraction(double fraction)
{
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    for (int viewId : m_runCells)
        grid.clearPort(viewId);
    QDateTime begin = m_beginDate.isValid()
        ? m_beginDate
        : WmAdditions::dateByMovingToBeginningOfDay(QDateTime::currentDateTime());
    videoPlayer().setSeekDate(begin.addMSecs(qint64(fraction * kDaySeconds * 1000.0)));
}

void VideoPlaybackController::openFile()
{
    const QString path = AdminDialogs::shared().chooseFile(m_view ? m_view->window() : nullptr,
        key(KOV_KEY("VideoPlayback_Open_File")), videoPath(), { QStringLiteral("*.kov") }, false);
    // A cancelled choice leaves the present rows and day untouched.
    if (path.isEmpty())
        return;
    VideoFileReader reader(path);
    std::vector<TimeLineRow> rows;
    // Today is the fallback day. A file that cannot be opened, or lacks a valid date or a channel,
    // still replaces the rows, with one group that has none.
    QDateTime day = WmAdditions::dateByMovingToBeginningOfDay(QDateTime::currentDateTime());
    if (reader.open()) {
        const QDateTime begin = reader.begin();
        const QDateTime end = reader.end();
        std::shared_ptr<Channel> channel = reader.channel();
        if (begin.isValid())
            day = WmAdditions::dateByMovingToBeginningOfDay(begin);
        if (begin.isValid() && end.isValid() && channel) {
            TimeLineRow row;
            row.channel = channel;
            // The file entry carries no record type, while the node below takes the reader's. A
            // file from 23:00 to 00:30 gets a node end of 1.0 instead of 1.0208.
            row.files.append(RecordFile { begin, end, std::nullopt, path });
            // A file running past midnight is drawn to the end of the day.
            row.nodes.append(_TTV_NODE {
                fractionOfDay(begin, day), std::min(1.0, fractionOfDay(end, day)), reader.type() });
            rows.push_back(std::move(row));
        }
    }
    m_beginDate = day;
    std::vector<std::vector<TimeLineRow>> contents;
    contents.push_back(std::move(rows));
    setTimeTableContents(std::move(contents));
}
