// What plays where: the live streams of the channel states, the cells' states,
// polling groups, page polling and the restore of archived previews.

#include "liveview/VideoMonitoringController.h"

#include "liveview/ChannelState.h"
#include "liveview/LiveViewEnvironment.h"
#include "liveview/LiveViewTimer.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/PollingState.h"
#include "liveview/VideoState.h"

#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/model/Poll.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"

namespace {

// Null, a node of another class and a group of another type all come back as nullptr, so callers
// can hand in any tree node and test one pointer.
std::shared_ptr<Group> pollingGroupOf(const std::shared_ptr<TreeNode>& item)
{
    auto group = std::dynamic_pointer_cast<Group>(item);
    return group && group->type == GroupTypePolling ? group : nullptr;
}

// Children that are not Poll entries are dropped and the rest keep their order.
// PollingState::sequenceNum indexes this list, not group.children: with children Poll, other,
// Poll, index 1 is the third child.
std::vector<std::shared_ptr<Poll>> entriesOf(const Group& group)
{
    std::vector<std::shared_ptr<Poll>> entries;
    for (const auto& child : group.children)
        if (auto poll = std::dynamic_pointer_cast<Poll>(child))
            entries.push_back(std::move(poll));
    return entries;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Streams of one state

void VideoMonitoringController::performPreviewWithViewIdGroupId(
    const std::shared_ptr<Channel>& channel, int viewId, long long groupId)
{
    if (!channel || viewId < 0)
        return;
    // The key joins group and channel, so one channel can have its own preview and be a member of
    // several groups, each with separate state. Callers here pass groupId -1 for the channel's own
    // preview.
    const QString key = memberKey(groupId, channel->uniqueId);
    const auto state = channelState(key);
    if (!state)
        return;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    // The stream type belongs to the cell, not the channel. A channel put on another cell may
    // therefore need a stream it has not opened yet, which is why the checks below ask about this
    // type alone.
    const int streamType = grid.streamTypeOfViewId(viewId);
    state->viewId = viewId;
    // Drops an earlier wish to start later. It is set again below when the channel is offline, or
    // in startStream when no start can be made.
    state->autoPlay = false;
    updateViewState(viewId, state);
    if (!state->isOnline()) {
        // Started when the channel reports online.
        state->autoPlay = true;
        return;
    }
    if (state->isConnected(streamType))
        return;
    // A pending start of this type serves the new cell too: a second one would hold a second
    // reference that no stop gives back.
    if (state->isConnecting(streamType))
        return;
    startStream(key, state, channel, streamType);
}

void VideoMonitoringController::startStream(const QString& key, const std::shared_ptr<ChannelState>& state,
    const std::shared_ptr<Channel>& channel, int streamType)
{
    // The state keeps its own copy of the device and the logicId, because giveBack stops the
    // stream through them without the channel. If the channel's device is gone, the values from an
    // earlier start are used again.
    if (const auto device = channel->device.lock()) {
        state->device = device->copy();
        state->logicId = channel->logicId;
    }
    // The gateway never completes a start without a device or on a channel its device lacks.
    if (!state->device || state->logicId < 0 || state->logicId >= state->device->channelCount
        || !ChannelState::isStreamType(streamType)) {
        state->autoPlay = true;
        updateViewState(state->viewId, state);
        return;
    }
    // Must come before the gateway call: it makes isConnecting() true, which turns away a second
    // start and lets the cell show VideoStateConnecting while the request runs.
    state->startRequested(streamType);
    updateViewState(state->viewId, state);
    // The callback may run after the controller is gone, and self is null then. The state is held
    // by a shared pointer, so it outlives its removal from the map until the callback is done.
    QPointer<VideoMonitoringController> self(this);
    m_env.gateway().startRealTimeVideoFromDevice(state->device.get(), state->logicId, streamType,
        DispatchQueue::main(), [self, key, state, streamType](bool ok) {
            if (self)
                self->completeStart(key, state, streamType, ok);
        });
}

void VideoMonitoringController::completeStart(
    const QString& key, const std::shared_ptr<ChannelState>& state, int streamType, bool ok)
{
    // Done before the map check, so the pending start is closed in the state even if that state
    // has since been replaced or removed.
    const ChannelState::Completion outcome = state->completeStart(streamType, ok);
    // A state no longer in the map (all devices were removed) holds nothing and shows nothing.
    if (m_preViewMap.value(key) != state) {
        if (ok)
            giveBack(*state, streamType);
        return;
    }
    // The start was cancelled while the gateway was still working. If it succeeded anyway, its
    // reference is returned here; a failed start has nothing to return.
    if (outcome == ChannelState::Completion::Cancelled) {
        if (ok)
            giveBack(*state, streamType);
    } else if (outcome == ChannelState::Completion::Opened) {
        onConnectedStateChangeWithViewId(state->viewId);
    }
    // The cell the state is on now: a pending start may have served a later cell.
    updateViewState(state->viewId, state);
}

void VideoMonitoringController::giveBack(const ChannelState& state, int streamType)
{
    if (state.device)
        m_env.gateway().stopRealTimeVideoFromDevice(state.device.get(), state.logicId, streamType);
}

void VideoMonitoringController::unPreViewKey(const QString& key)
{
    const auto state = channelState(key);
    if (!state)
        return;
    // stop() names the stream types that still have to be returned, and each gets one gateway
    // stop. The state itself stays in the map for a later preview.
    for (int streamType : state->stop())
        giveBack(*state, streamType);
}

void VideoMonitoringController::performUnPreView(const std::shared_ptr<Channel>& channel, long long groupId)
{
    if (channel)
        unPreViewKey(memberKey(groupId, channel->uniqueId));
}

void VideoMonitoringController::updateViewState(int viewId, const std::shared_ptr<ChannelState>& state)
{
    // A state that has moved to another cell must not change the one it left, so a viewId that no
    // longer matches is ignored.
    if (!state || state->viewId != viewId)
        return;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    VideoState value = VideoStateNoVideo;
    // A state on no cell has viewId -1 and passes the test above, so the cell's stream type is
    // looked up from 0 upwards only. With play false the value stays VideoStateNoVideo, whatever
    // streams are open.
    if (viewId >= 0 && state->isPlay()) {
        const int streamType = grid.streamTypeOfViewId(viewId);
        // An open stream counts before a pending one. For example, connected with the channel
        // offline gives VideoStateLostConnection, while not connected but requested gives
        // VideoStateConnecting.
        if (state->isConnected(streamType))
            value = state->isOnline() ? VideoStatePlaying : VideoStateLostConnection;
        else
            value = state->isConnecting(streamType) ? VideoStateConnecting : VideoStateConnectFailed;
    }
    grid.setViewState(viewId, value);
}

void VideoMonitoringController::onConnectedStateChangeWithViewId(int viewId)
{
    if (viewId == multyVideoViewsManager().selectedViewId())
        updatePtzUI();
}

// ---------------------------------------------------------------------------------------------------
// Own previews

void VideoMonitoringController::performBeginPreview(const std::shared_ptr<Channel>& channel, int viewId)
{
    if (!channel)
        return;
    const auto state = channelState(ownKey(channel->uniqueId));
    // An offline channel is refused here rather than marked for a later start, and one already
    // playing keeps its cell.
    if (!state || !state->isOnline() || state->isPlay())
        return;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    if (viewId < 0)
        viewId = grid.freeViewId();
    if (viewId < 0)
        return;
    state->viewId = viewId;
    // Set before the start below, since updateViewState shows no video for a state whose play flag
    // is false.
    state->play = true;
    grid.setViewGroupChannel(viewId, nullptr, channel);
    performPreviewWithViewIdGroupId(channel, viewId, -1);
}

void VideoMonitoringController::stopOwnPreview(int channelId)
{
    const QString key = ownKey(channelId);
    const auto state = channelState(key);
    if (!state || !state->isPlay())
        return;
    // Read before the streams are stopped, so the right cell is emptied whatever stop() does to
    // the state.
    const int viewId = state->viewId;
    unPreViewKey(key);
    if (viewId >= 0)
        multyVideoViewsManager().setViewGroupChannel(viewId, nullptr, nullptr);
}

void VideoMonitoringController::performStopPreview(const std::shared_ptr<Channel>& channel)
{
    if (channel)
        stopOwnPreview(channel->uniqueId);
}

void VideoMonitoringController::performPreviewViewId(const std::shared_ptr<TreeNode>& item, int viewId)
{
    if (const auto channel = std::dynamic_pointer_cast<Channel>(item)) {
        multyVideoViewsManager().setViewGroupChannel(viewId, nullptr, channel);
        performPreviewWithViewIdGroupId(channel, viewId, -1);
        return;
    }
    const auto group = pollingGroupOf(item);
    if (!group || !performPreviewGroup(group, viewId))
        return;
    const auto root = outlineViewContents();
    for (const auto& entry : entriesOf(*group))
        if (const auto channel = findChannel(entry->channelId, root))
            performPreviewWithViewIdGroupId(channel, viewId, group->uniqueId);
}

// ---------------------------------------------------------------------------------------------------
// Polling groups

bool VideoMonitoringController::performPreviewGroup(const std::shared_ptr<Group>& group, int viewId)
{
    if (!group)
        return false;
    const auto state = pollingState(group->uniqueId);
    if (!state)
        return false;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    if (viewId < 0)
        viewId = grid.freeViewId();
    if (viewId < 0)
        return false;
    // Checked before the state is touched: a group without entries is refused and its polling
    // state stays as it was.
    const auto entries = entriesOf(*group);
    if (entries.empty())
        return false;
    state->autoPlay = false;
    state->viewId = viewId;
    // The first step adds 1 before it takes the remainder, so -1 makes it begin at entry 0: (-1 +
    // 1) % n = 0.
    state->sequenceNum = -1;
    state->play = true;
    state->group = group;
    // Members are marked as playing before their streams start, because updateViewState would
    // otherwise report no video for them.
    for (const auto& entry : entries)
        if (const auto member = channelState(memberKey(group->uniqueId, entry->channelId)))
            member->play = true;
    // A group that is started again may still have a timer. It has to end before pollingStep
    // schedules a new one, or both would step the group.
    if (state->timer)
        state->timer->invalidate();
    state->timer.reset();
    grid.setViewGroupChannel(viewId, group, nullptr);
    pollingStep(group);
    return true;
}

bool VideoMonitoringController::performBeginPreviewGroup(const std::shared_ptr<Group>& group, int viewId)
{
    if (!group)
        return false;
    const auto state = pollingState(group->uniqueId);
    // Unlike performPreviewGroup, which starts over, this leaves a running group on its cell and
    // at its current entry.
    if (state && state->isPlay())
        return false;
    return performPreviewGroup(group, viewId);
}

void VideoMonitoringController::performBeginPolling(const std::shared_ptr<Group>& group, int viewId)
{
    if (!performBeginPreviewGroup(group, viewId))
        return;
    // The cell is read from the state because viewId may have been -1, in which case
    // performPreviewGroup picked a free one.
    const auto state = pollingState(group->uniqueId);
    const auto root = outlineViewContents();
    // The members found in the tree are all started on the group's cell, not just the one shown
    // first. pollingStep opens no streams; it changes the channel on the cell and relies on these
    // starts.
    for (const auto& entry : entriesOf(*group))
        if (const auto channel = findChannel(entry->channelId, root))
            performPreviewWithViewIdGroupId(channel, state->viewId, group->uniqueId);
}

void VideoMonitoringController::stopPolling(int groupId, const std::shared_ptr<Group>& group)
{
    const auto state = pollingState(groupId);
    if (!state || !state->isPlay())
        return;
    // The entries it was started with: every member's streams go back, its channel in the tree or not.
    const std::shared_ptr<Group> started = state->group ? state->group : group;
    if (started)
        for (const auto& entry : entriesOf(*started))
            unPreViewKey(memberKey(groupId, entry->channelId));
    if (state->timer)
        state->timer->invalidate();
    if (state->viewId >= 0)
        multyVideoViewsManager().setViewGroupChannel(state->viewId, nullptr, nullptr);
    state->timer.reset();
    state->group.reset();
    // Comes last, as the lines above still need the state's viewId to empty the cell.
    state->setNotOnShow();
}

void VideoMonitoringController::performStopPolling(const std::shared_ptr<Group>& group)
{
    if (group)
        stopPolling(group->uniqueId, group);
}

void VideoMonitoringController::pollingAction(LiveViewTimer& timer)
{
    pollingStep(pollingGroupOf(timer.userInfo()));
}

void VideoMonitoringController::pollingStep(const std::shared_ptr<Group>& group)
{
    if (!group)
        return;
    const auto state = pollingState(group->uniqueId);
    // A step that arrives after the group was stopped ends here, without touching the cell or
    // scheduling another.
    if (!state || !state->isPlay())
        return;
    const auto entries = entriesOf(*group);
    const int n = int(entries.size());
    if (n == 0)
        return;
    // Fetched anew at each step, so channels added to or removed from the tree between two steps
    // are taken into account.
    const auto root = outlineViewContents();
    for (int d = 1; d <= n; ++d) {
        const int i = (state->sequenceNum + d) % n;
        state->sequenceNum = i;
        const auto channel = findChannel(entries[size_t(i)]->channelId, root);
        if (!channel)
            continue;
        multyVideoViewsManager().setViewGroupChannel(state->viewId, group, channel);
        updateViewState(state->viewId, channelState(memberKey(group->uniqueId, channel->uniqueId)));
        // Each step schedules the next one with the wait of the entry now shown: entries of 5 and
        // 20 seconds stay for 5 and 20 seconds in turn. The group travels as the timer's userInfo
        // and comes back through pollingAction.
        state->timer = LiveViewTimer::scheduledTimer(
            LiveViewTimer::intervalOfSeconds(entries[size_t(i)]->waitSec),
            [this](LiveViewTimer& t) { pollingAction(t); }, group);
        return;
    }
    // No entry's channel is left: the group stays on its cell without stepping.
    state->timer.reset();
}

// ---------------------------------------------------------------------------------------------------
// Items and the whole tree

void VideoMonitoringController::performBeginPreviewWithItem(const std::shared_ptr<TreeNode>& item, int viewId)
{
    // Nodes that are neither a channel nor a polling group are passed over, which lets previewAll
    // hand in whatever the tree walk meets.
    if (const auto channel = std::dynamic_pointer_cast<Channel>(item))
        performBeginPreview(channel, viewId);
    else if (const auto group = pollingGroupOf(item))
        performBeginPolling(group, viewId);
}

void VideoMonitoringController::performStop(const std::shared_ptr<TreeNode>& item)
{
    if (const auto group = pollingGroupOf(item))
        performStopPolling(group);
    else if (const auto channel = std::dynamic_pointer_cast<Channel>(item))
        performStopPreview(channel);
}

void VideoMonitoringController::previewAll()
{
    // With -1 each item takes a free cell. Once the grid has none left, the remaining items are
    // refused, and those already playing stay where they are.
    walkThroughTree(outlineViewContents(),
        [this](const std::shared_ptr<TreeNode>& item) { performBeginPreviewWithItem(item, -1); });
}

void VideoMonitoringController::stopPreviewAll()
{
    walkThroughTree(
        outlineViewContents(), [this](const std::shared_ptr<TreeNode>& item) { performStop(item); });
    // What is still on show left the tree meanwhile; its streams go back all the same.
    const QStringList keys = m_preViewMap.keys();
    for (const QString& key : keys) {
        const auto state = m_preViewMap.value(key);
        if (!state || !state->isPlay())
            continue;
        long long groupId = 0;
        if (std::dynamic_pointer_cast<PollingState>(state))
            stopPolling(key.mid(1).toInt(), nullptr);
        else if (getGId(&groupId, key) && groupId == -1)
            stopOwnPreview(key.mid(key.indexOf(QStringLiteral("_C")) + 2).toInt());
    }
}

void VideoMonitoringController::performRestorePreviewWithItem(const std::shared_ptr<TreeNode>& item)
{
    if (const auto channel = std::dynamic_pointer_cast<Channel>(item)) {
        const auto state = channelState(ownKey(channel->uniqueId));
        if (!state || !state->isPlay() || state->viewId < 0)
            return;
        multyVideoViewsManager().setViewGroupChannel(state->viewId, nullptr, channel);
        // An offline channel is not lost here, as it would be in performBeginPreview: autoPlay is
        // set and its stream waits for the channel to report online.
        performPreviewWithViewIdGroupId(channel, state->viewId, -1);
        return;
    }
    const auto group = pollingGroupOf(item);
    if (!group)
        return;
    const auto state = pollingState(group->uniqueId);
    if (!state || !state->isPlay() || state->viewId < 0)
        return;
    const int viewId = state->viewId;
    // A refused group, for instance one that has no entries any more, must not stay marked as
    // playing on a cell that nothing fills.
    if (!performPreviewGroup(group, viewId)) {
        state->setNotOnShow();
        return;
    }
    const auto root = outlineViewContents();
    for (const auto& entry : entriesOf(*group))
        if (const auto channel = findChannel(entry->channelId, root))
            performPreviewWithViewIdGroupId(channel, viewId, group->uniqueId);
}

void VideoMonitoringController::pagePollingAction(LiveViewTimer& timer)
{
    (void)timer;
    multyVideoViewsManager().pageDown();
    // The interval is read again for each page, so a changed setting takes effect from the next
    // page turn on.
    m_pagePollingTimer
        = LiveViewTimer::scheduledTimer(LiveViewTimer::intervalOfSeconds(pagePollingInterval()),
            [this](LiveViewTimer& t) { pagePollingAction(t); });
}
