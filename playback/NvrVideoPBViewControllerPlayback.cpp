/*
 * Turns ticks and a day into a time line, and the time line into running playbacks. A search takes
 * a snapshot of the ticks on the main thread, asks the recorders on a global queue and comes back
 * to replace m_ttvContents and the table that routes frame times. A start builds one entry per
 * time-line group, waits for the recorders the same way and then keeps the entries in
 * m_ttvGroupInfos. Groups, entries and time stamps are matched by index alone, so the searching,
 * starting and playing flags keep a search and a start from overlapping. Frames leave their times
 * in the table, and the cursor tick picks them up.
 */
#include "playback/NvrVideoPBViewController.h"

#include "playback/NvrPlaybackSpeed.h"
#include "playback/TimeTableView.h"

#include "core/helpers/WmAdditions.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/widgets/KOVImages.h"
#include "core/widgets/YRButton.h"
#include "gateway/DispatchCenter.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/VideoState.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>

// Search, playback, commands, events and the cursor timer.

std::atomic<int> NvrVideoPBViewController::s_pendingWork { 0 };

// Routes a frame's channel id to the time-line groups that show it and holds one last time per
// group. The map is filled before the table is published and only read afterwards, so the delivery
// thread needs no lock; only the atomics in last change later.
struct NvrVideoPBViewController::ProgressStamps {
    explicit ProgressStamps(size_t count)
        : groups(count)
        , last(std::make_unique<std::atomic<double>[]>(count))
    {
        // NaN marks a group that has had no frame yet; 0 could not, because it passes as a time
        // stamp in didRecivedData.
        for (size_t i = 0; i < count; ++i)
            last[i].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
    }
    // Read-only once published.
    QHash<int, std::vector<size_t>> groupsOfChannel;
    const size_t groups;
    // Holds exactly groups elements, so an index has to be checked against groups before it is
    // used here.
    std::unique_ptr<std::atomic<double>[]> last;
};

namespace {

QString key(const char* k) { return KOVLocalizedString(QString::fromLatin1(k)); }

constexpr double kSecondsPerDay = 86400;

// The searches of one request, run on a global queue: one group per recorder with a ticked channel.
std::vector<NvrVideoPBViewController::TimeLineGroup> searchRecorders(DispatchCenter& gateway,
    const std::vector<std::shared_ptr<CDevice>>& devices,
    const std::vector<std::vector<std::shared_ptr<Channel>>>& ticked, const std::vector<uint32_t>& masks,
    int kinds, int64_t st, int64_t et)
{
    using Group = NvrVideoPBViewController::TimeLineGroup;
    using Row = NvrVideoPBViewController::TimeLineRow;
    std::vector<Group> groups;
    for (size_t d = 0; d < devices.size(); ++d) {
        // A recorder without a ticked channel has nothing to find.
        if (ticked[d].empty())
            continue;
        // The raw pointer stays valid during the blocking calls because the devices vector holds
        // shared ownership.
        const CDevice* device = devices[d].get();
        Group group { devices[d], {} };
        for (const auto& channel : ticked[d])
            group.rows.push_back(Row { channel, true, {}, {} });
        // Must come before the getRecordNodeInfo calls for this device, which read the results of
        // this search by index.
        const int found = gateway.searchRecordFilesWithStartTime(st, et, kinds, int(masks[d]), device);
        // A negative result counts as nothing found, so the recorder still gets its group, with
        // empty rows.
        const int count = std::clamp(found, 0, NvrVideoPBViewController::kMaxSearchResults);
        for (int i = 0; i < count; ++i) {
            NvrRecordNode node {};
            if (!gateway.getRecordNodeInfo(&node, i, device))
                continue;
            if (node.channel < 0 || int(node.channel) >= device->channelCount)
                continue;
            // Only ticked channels have a row, so a result for another channel of the recorder is
            // dropped here.
            const auto row = std::find_if(group.rows.begin(), group.rows.end(),
                [&](const Row& r) { return r.channel->logicId == int(node.channel); });
            if (row == group.rows.end())
                continue;
            // Clips the bar to the searched day. A recording from 23:50 the day before to 00:10
            // starts at st, position 0, and ends at 600 / 86400, about 0.007. Unclipped, its start
            // would be measured from the previous midnight and land near the right end.
            const auto begin = uint32_t(std::max<int64_t>(node.start, st));
            const auto end = uint32_t(std::min<int64_t>(node.end, et));
            // The cast through uint8_t keeps the low byte only, so a negative type does not widen
            // to a huge unsigned value.
            row->ttvNodes.append(_TTV_NODE { NvrVideoPBViewController::positionFromTimeInterval(begin),
                NvrVideoPBViewController::positionFromTimeInterval(end),
                NvrVideoPBViewController::typeFromTvxNvrRecordType(unsigned(uint8_t(node.type))) });
            // Keeps the node with its own unclipped times. Both lists are appended together, so
            // index i means the same recording in each.
            row->fileInfos.push_back(node);
        }
        std::stable_sort(group.rows.begin(), group.rows.end(),
            [](const Row& a, const Row& b) { return a.channel->logicId < b.channel->logicId; });
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace

// Measures from the midnight of the day that the time itself falls in, not from the searched day:
// 06:00 gives 21600 / 86400 = 0.25 whatever the date.
double NvrVideoPBViewController::positionFromTimeInterval(uint32_t time)
{
    const QDateTime date = QDateTime::fromSecsSinceEpoch(qint64(time));
    return double(qint64(time) - WmAdditions::dateByMovingToBeginningOfDay(date).toSecsSinceEpoch())
        / kSecondsPerDay;
}

double NvrVideoPBViewController::positionFromTimeStamp(double time)
{
    // The whole second is needed only to find the day; the subtraction below uses the full value,
    // so the cursor keeps the fraction of a second.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(qint64(std::floor(time)));
    return (time - double(WmAdditions::dateByMovingToBeginningOfDay(date).toSecsSinceEpoch()))
        / kSecondsPerDay;
}

// ---------------------------------------------------------------------------------------------------
// Search

void NvrVideoPBViewController::setSearching(bool searching)
{
    m_searching = searching;
    m_searchVideoSpin->setVisible(searching);
    m_searchVideoBtn->setEnabled(!searching);
    updatePlayButton();
}

void NvrVideoPBViewController::findVideos()
{
    if (m_searching)
        return;
    // A search replaces m_ttvContents, while running or starting entries refer to its groups by
    // index, so playback has to be stopped first.
    if (m_playing || m_starting) {
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Stop_Playback")));
        return;
    }
    int kinds = 0;
    if (m_normalVideo->isChecked() && m_alarmVideo->isChecked())
        kinds = NVR_RECTYPE_ALL;
    else if (m_alarmVideo->isChecked())
        kinds = NVR_RECTYPE_ALARM;
    else if (m_normalVideo->isChecked())
        kinds = NVR_RECTYPE_NORMAL;
    if (kinds == 0) {
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Select_Type")));
        return;
    }
    // Noon lies within the chosen day even where a clock change removes midnight, which makes it a
    // sound point to derive both ends of the day from.
    const QDateTime day(m_datePicker->date(), QTime(12, 0));
    const int64_t st = WmAdditions::dateByMovingToBeginningOfDay(day).toSecsSinceEpoch();
    const int64_t et = WmAdditions::dateByMovingToEndOfDay(day).toSecsSinceEpoch();

    // The recorders and their ticks as they stand now; only indexes a 32-bit mask has a bit for.
    std::vector<std::shared_ptr<CDevice>> devices;
    std::vector<std::vector<std::shared_ptr<Channel>>> ticked;
    std::vector<uint32_t> masks;
    bool anyTicked = false;
    for (const auto& recorder : std::as_const(m_recorders)) {
        std::vector<std::shared_ptr<Channel>> channels;
        uint32_t mask = 0;
        for (const auto& node : std::as_const(recorder->children)) {
            const auto channel = std::static_pointer_cast<Channel>(node);
            if (!m_olvChannelStates.value(QString::number(channel->uniqueId)).olvChecked)
                continue;
            // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined, so such
            // an index must not reach the mask below.
            if (channel->logicId < 0 || channel->logicId > kMaxChannelIndex)
                continue;
            channels.push_back(channel);
            // Channels 0 and 2 give 1 | 4 = 5. The unsigned 1u matters for index 31, the top bit.
            mask |= 1u << channel->logicId;
        }
        anyTicked = anyTicked || !channels.empty();
        // Recorders without ticks are added too, so devices, ticked and masks stay parallel;
        // searchRecorders skips them.
        devices.push_back(recorder);
        ticked.push_back(std::move(channels));
        masks.push_back(mask);
    }
    setSearching(true);
    ++s_pendingWork;
    std::weak_ptr<int> life = m_life;
    // The gateway is captured by itself because the worker may run after the screen has gone, when
    // m_gateway can no longer be read through this.
    DispatchCenter* gateway = &m_gateway;
    DispatchQueue::global().async([this, life, gateway, devices, ticked, masks, kinds, st, et, anyTicked] {
        auto groups = searchRecorders(*gateway, devices, ticked, masks, kinds, st, et);
        DispatchQueue::main().async([this, life, groups = std::move(groups), anyTicked, st, et]() mutable {
            // The check and the call both run on the main thread, where the screen is also
            // released, so it cannot go between them. The raw this is used only after the lock
            // succeeds.
            if (life.lock())
                searchFinished(std::move(groups), anyTicked, st, et);
            --s_pendingWork;
        });
    });
}

void NvrVideoPBViewController::searchFinished(
    std::vector<TimeLineGroup> groups, bool anyTicked, int64_t st, int64_t et)
{
    setSearching(false);
    // Without a tick the worker has asked no recorder, and the earlier time line with its st and
    // et stays as it was.
    if (!anyTicked) {
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Select_Device")));
        return;
    }
    // Playback later uses these bounds, not the date picker, so changing the date after a search
    // does not shift what is played.
    m_st = st;
    m_et = et;
    m_ttvContents = std::move(groups);
    // Has to follow the assignment above, since the table is sized and filled from the new groups.
    publishProgressRouting();
    m_timeTableView->reloadData();
}

void NvrVideoPBViewController::publishProgressRouting()
{
    // A fresh table is built and swapped in whole. A frame being handled meanwhile still holds the
    // old one through its shared pointer, so its store lands in memory that is alive but no longer
    // read for the cursor.
    auto stamps = std::make_shared<ProgressStamps>(m_ttvContents.size());
    for (size_t g = 0; g < m_ttvContents.size(); ++g) {
        for (const TimeLineRow& row : m_ttvContents[g].rows) {
            std::vector<size_t>& groups = stamps->groupsOfChannel[row.channel->uniqueId];
            // Groups are visited in ascending order, so comparing with the last element is enough
            // to list a group once even if a channel had two rows in it.
            if (groups.empty() || groups.back() != g)
                groups.push_back(g);
        }
    }
    // The release store pairs with the acquire loads in didRecivedData and
    // updateTimeTableUIAction, so a thread that sees the new pointer also sees the filled map and
    // the NaN values.
    m_progress.store(std::move(stamps), std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------------
// Playback

void NvrVideoPBViewController::playbackControls(int tag)
{
    switch (tag) {
    case TagPlay:
        performPlay();
        break;
    case TagStop:
        performStop();
        break;
    case TagBackward:
        performBack();
        break;
    case TagFast:
        performFast();
        break;
    case TagSlow:
        performSlow();
        break;
    default:
        break;
    }
}

void NvrVideoPBViewController::updatePlayButton()
{
    // The button shows the action a press would take: pause while pictures run, play when stopped
    // or paused. It is disabled while a search or a start is on its way, matching the early return
    // in performPlay.
    const bool pause = m_playing && !m_pausing;
    m_playButton->setImage(
        KOVImages::imageNamed(pause ? QStringLiteral("Pause Off") : QStringLiteral("Play Off")));
    m_playButton->setAlternateImage(
        KOVImages::imageNamed(pause ? QStringLiteral("Pause On") : QStringLiteral("Play On")));
    m_playButton->setEnabled(!m_starting && !m_searching);
}

void NvrVideoPBViewController::setRatio(float ratio)
{
    m_ratio = ratio;
    m_ratioTF->setText(NvrPlaybackSpeed::label(ratio));
}

void NvrVideoPBViewController::performPlay()
{
    // The time line's groups may not change under a start, nor a start begin twice.
    if (m_starting || m_searching)
        return;
    // While playing, the same button toggles pause. m_pausing flips after the command is chosen,
    // because the choice depends on the state before the press.
    if (m_playing) {
        sendCmd(m_pausing ? NVR_PB_CMD_RESUME : NVR_PB_CMD_PAUSE, 0);
        m_pausing = !m_pausing;
        updatePlayButton();
        return;
    }
    if (m_ttvContents.empty()) {
        PLAYBACK_ALERT(key(KOV_KEY("Unchecked Record")));
        return;
    }
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    std::vector<PlaybackEntry> entries;
    std::vector<int> channelsOfEntry;
    for (const TimeLineGroup& group : m_ttvContents) {
        PlaybackEntry entry;
        entry.device = group.device;
        int channels = 0;
        for (const TimeLineRow& row : group.rows) {
            const int index = row.channel->logicId;
            // Cells and mask bits are given only to rows that are checked and have recordings; a
            // group where none qualifies keeps mask 0.
            if (!row.checked || row.fileInfos.empty() || index < 0 || index > kMaxChannelIndex)
                continue;
            ++channels;
            entry.mask |= 1u << index;
            const int cell = grid.freeViewId();
            if (cell < 0)
                continue; // still asked of the recorder
            grid.setViewGroupChannel(cell, nullptr, row.channel);
            grid.setViewState(cell, VideoStateConnecting);
            m_olvChannelStates[QString::number(row.channel->uniqueId)].viewId = cell;
        }
        // Groups with mask 0 get an entry as well, which keeps entry i on group i. Dropping them
        // would send seeks, events and cursor times to the wrong group.
        entries.push_back(std::move(entry));
        channelsOfEntry.push_back(channels);
    }
    // No cell has been taken when every mask is 0, so there is nothing to give back before
    // returning.
    if (std::none_of(entries.begin(), entries.end(), [](const PlaybackEntry& e) { return e.mask != 0; })) {
        PLAYBACK_ALERT(key(KOV_KEY("Unchecked Record")));
        return;
    }
    m_starting = true;
    updatePlayButton();
    // The starts wait for the recorders: on a global queue, and back here with their results.
    std::vector<std::pair<std::shared_ptr<CDevice>, uint32_t>> requests;
    for (const PlaybackEntry& e : entries)
        requests.emplace_back(e.device, e.mask);
    ++s_pendingWork;
    std::weak_ptr<int> life = m_life;
    DispatchCenter* gateway = &m_gateway;
    const auto st = uint32_t(m_st);
    const auto et = uint32_t(m_et);
    DispatchQueue::global().async([this, life, gateway, requests, entries, channelsOfEntry, st, et] {
        std::vector<bool> started;
        // The recorders are asked one after another, and a group without a channel yields false
        // without a gateway call, so started has one result per entry.
        for (const auto& [device, mask] : requests)
            started.push_back(
                mask != 0 && gateway->startPlaybackVideoFromDevice(device.get(), int(mask), st, et));
        DispatchQueue::main().async([this, life, gateway, requests, entries, channelsOfEntry, started] {
            // Lowers the counter on both ways out of this block, after the stops or startsFinished
            // have run, so a count of 0 means that work is finished.
            struct Done {
                ~Done() { --s_pendingWork; }
            } done;
            if (!life.lock()) {
                // The screen went meanwhile: nothing may keep playing for it.
                for (size_t i = 0; i < started.size(); ++i) {
                    if (started[i])
                        gateway->stopPlaybackVideoFromDevice(requests[i].first.get());
                }
                return;
            }
            // Counts the channels of started groups only, including those that found no free cell.
            // With two channels refused and one started, played is 1.
            int played = 0;
            for (size_t i = 0; i < started.size(); ++i)
                played += started[i] ? channelsOfEntry[i] : 0;
            startsFinished(entries, started, played);
        });
    });
}

void NvrVideoPBViewController::startsFinished(
    std::vector<PlaybackEntry> entries, const std::vector<bool>& started, int playedChannels)
{
    m_starting = false;
    bool refused = false;
    bool any = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A group with nothing to play was never asked, so its false result must not count as a
        // refusal.
        if (!entries[i].mask)
            continue;
        entries[i].playing = started[i];
        any = any || started[i];
        refused = refused || !started[i];
    }
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    // A refused group gives its cells back; the others show their pictures from now on.
    for (size_t g = 0; g < entries.size() && g < m_ttvContents.size(); ++g) {
        for (const TimeLineRow& row : m_ttvContents[g].rows) {
            NvrPbChannelState& state = m_olvChannelStates[QString::number(row.channel->uniqueId)];
            if (state.viewId < 0)
                continue;
            if (entries[g].playing) {
                grid.setViewState(state.viewId, VideoStatePlaying);
            } else {
                grid.setViewGroupChannel(state.viewId, nullptr, nullptr);
                state.viewId = -1;
            }
        }
    }
    // One refusal does not cancel the rest: the message is shown and the groups that did start go
    // on playing.
    if (refused)
        PLAYBACK_ALERT(key(KOV_KEY("KOV_TimeOut")));
    // With no group started, m_ttvGroupInfos and the cursor timer are left alone and the screen
    // stays stopped.
    if (!any) {
        updatePlayButton();
        return;
    }
    // A single played channel gets the whole grid; more than one uses the four-cell page.
    grid.setPageSize(playedChannels == 1 ? 1 : 4);
    m_playing = true;
    setRatio(1);
    m_pausing = false;
    m_ttvGroupInfos = std::move(entries);
    m_ttvTimer.start();
    updatePlayButton();
}

void NvrVideoPBViewController::freeCellsOfGroup(unsigned long group)
{
    if (!validGroup(group))
        return;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    // Goes through the rows whatever their check mark says, because a row may have been given its
    // cell before it was unchecked. Clearing viewId makes a second call harmless.
    for (const TimeLineRow& row : m_ttvContents[group].rows) {
        NvrPbChannelState& state = m_olvChannelStates[QString::number(row.channel->uniqueId)];
        if (state.viewId >= 0) {
            grid.setViewGroupChannel(state.viewId, nullptr, nullptr);
            state.viewId = -1;
        }
    }
}

void NvrVideoPBViewController::performStop()
{
    if (!m_playing)
        return;
    for (size_t i = 0; i < m_ttvGroupInfos.size(); ++i) {
        PlaybackEntry& entry = m_ttvGroupInfos[i];
        if (!entry.playing)
            continue;
        // Cleared before the gateway call, so a notice handled afterwards finds no playing entry
        // and is ignored. The entries themselves stay in the vector until the next successful
        // start.
        entry.playing = false;
        freeCellsOfGroup(i);
        m_gateway.stopPlaybackVideoFromDevice(entry.device.get());
    }
    m_playing = false;
    m_ttvTimer.stop();
    updatePlayButton();
}

void NvrVideoPBViewController::sendCmd(int command, int value)
{
    // Skips groups that were refused, had nothing to play or have been stopped.
    for (const PlaybackEntry& entry : m_ttvGroupInfos) {
        if (entry.playing)
            m_gateway.sendPlaybackCmd(command, value, entry.device.get());
    }
}

// Moves one recorder only; the other groups keep their own position.
void NvrVideoPBViewController::performSeekGroup(unsigned long group, int64_t time)
{
    if (group < m_ttvGroupInfos.size())
        m_gateway.sendPlaybackCmd(NVR_PB_CMD_SEEK, int(time), m_ttvGroupInfos[group].device.get());
}

void NvrVideoPBViewController::performBack() { changeSpeed(int(NvrPlaybackSpeed::Button::Backward)); }

void NvrVideoPBViewController::performFast() { changeSpeed(int(NvrPlaybackSpeed::Button::Fast)); }

void NvrVideoPBViewController::performSlow() { changeSpeed(int(NvrPlaybackSpeed::Button::Slow)); }

void NvrVideoPBViewController::changeSpeed(int button)
{
    if (!m_playing)
        return;
    // The new ratio, its label and the command come from the same step, so the speed shown matches
    // what is sent to the recorders.
    const auto step = NvrPlaybackSpeed::next(m_ratio, NvrPlaybackSpeed::Button(button));
    setRatio(step.ratio);
    sendCmd(step.command, step.value);
}

// ---------------------------------------------------------------------------------------------------
// Events and progress

void NvrVideoPBViewController::handlePlaybackEvent(int deviceId, int eventType)
{
    // Matches playing entries only, so a late notice from a stopped playback changes nothing.
    const auto entry
        = std::find_if(m_ttvGroupInfos.begin(), m_ttvGroupInfos.end(), [deviceId](const PlaybackEntry& e) {
              return e.playing && e.device && e.device->uniqueId == deviceId;
          });
    if (entry == m_ttvGroupInfos.end())
        return;
    switch (eventType) {
    case NVR_PB_EVENT_END:
        entry->isFileEnd = true;
        // Playback stops as a whole only when the last running group ends. With two recorders
        // playing, the first end just sets its flag; groups that never started do not hold the
        // stop back.
        if (std::all_of(m_ttvGroupInfos.begin(), m_ttvGroupInfos.end(),
                [](const PlaybackEntry& e) { return !e.playing || e.isFileEnd; }))
            performStop();
        break;
    case NVR_PB_EVENT_RESUMED:
        // The group is delivering again, so its earlier end no longer counts towards stopping
        // everything.
        entry->isFileEnd = false;
        break;
    case NVR_PB_EVENT_FILLED:
        // Lets the cursor tick move this group again.
        entry->filling = false;
        break;
    default:
        break;
    }
}

void NvrVideoPBViewController::didRecivedData(void*, int, int type, double timeStamp, int channelId, int)
{
    if (type == NET_FRAME_AUDIO)
        return;
    // A time stamp that is no time does not move the cursor.
    if (!std::isfinite(timeStamp) || timeStamp < 0)
        return;
    const std::shared_ptr<ProgressStamps> stamps = m_progress.load(std::memory_order_acquire);
    if (!stamps)
        return;
    // constFind keeps the shared hash from detaching, so the lookup changes nothing that another
    // thread may be reading.
    const auto it = stamps->groupsOfChannel.constFind(channelId);
    if (it == stamps->groupsOfChannel.constEnd())
        return;
    // A channel listed in several groups moves the cursor of each. Relaxed order is enough, since
    // each value stands alone and the tick needs just a recent one.
    for (size_t group : *it)
        stamps->last[group].store(timeStamp, std::memory_order_relaxed);
}

void NvrVideoPBViewController::updateTimeTableUIAction()
{
    const std::shared_ptr<ProgressStamps> stamps = m_progress.load(std::memory_order_acquire);
    for (size_t i = 0; i < m_ttvGroupInfos.size(); ++i) {
        const PlaybackEntry& entry = m_ttvGroupInfos[i];
        // During a seek, frames from before the jump may still arrive, and following them would
        // pull the cursor back from where the operator put it.
        if (!entry.playing || entry.filling)
            continue;
        // The table and the entries are replaced at different times, so the index is checked
        // against the table's own size.
        const double last = stamps && i < stamps->groups ? stamps->last[i].load(std::memory_order_relaxed)
                                                         : std::numeric_limits<double>::quiet_NaN();
        // A group still without a frame shows its cursor at the start of the day.
        m_timeTableView->setPositionForGroup(std::isnan(last) ? 0.0 : positionFromTimeStamp(last), i);
    }
}
