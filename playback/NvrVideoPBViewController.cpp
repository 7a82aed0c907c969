/*
 * Runs the recorder playback screen: a tree of recorders and channels to tick, a video grid,
 * playback buttons and a time line that asks this class for its content. Ticks in the tree are
 * kept in m_olvChannelStates, those on the time line in the rows of m_ttvContents. Playback events
 * come in on another thread and are handed to the main queue, where m_life tells whether the
 * screen still exists. buildView() has to run before awakeFromNib(), which fills the widgets it
 * made, and the destructor leaves the gateway before the widgets go.
 */
#include "playback/NvrVideoPBViewController.h"

#include "playback/NvrPlaybackSpeed.h"
#include "playback/PlaybackButton.h"
#include "playback/RecordFileDownloadWindowController.h"
#include "playback/TimeTableView.h"
#include "playback/TimeTableViewportWatcher.h"

#include "admin/AdminDialogs.h"
#include "core/app/AppDelegate.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/widgets/CheckCellView.h"
#include "core/widgets/KOVImages.h"
#include "core/widgets/KOVTabView.h"
#include "core/widgets/YRBackground.h"
#include "core/widgets/YRButton.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayNotifications.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/VideoViewController.h"
#include "liveview/VideoViewType.h"
#include "liveview/YRSplitView.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Tree items carry their kind and their id under these roles in the title column. Both are needed
// to find a node, as an id alone does not tell a recorder from a channel.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kIdRole = Qt::UserRole + 2;
constexpr int kTitleColumn = 0;
constexpr int kStateColumn = 1;
constexpr int kLeftPanelWidth = 250;
constexpr int kTreeIconSize = 16;

QString key(const char* k) { return KOVLocalizedString(QString::fromLatin1(k)); }

QString stateKey(int channelId) { return QString::number(channelId); }

} // namespace

// A null gateway means the shared centre. The screen holds a reference and still uses it in its
// destructor, so the gateway has to outlive the screen.
NvrVideoPBViewController::NvrVideoPBViewController(DispatchCenter* gateway, QObject* parent)
    : QObject(parent)
    , m_gateway(gateway ? *gateway : DispatchCenter::sharedDispatchCenter())
{
    // Only the interval and the handler are set here; the timer is not started by the constructor.
    m_ttvTimer.setInterval(1000);
    connect(&m_ttvTimer, &QTimer::timeout, this, [this] { updateTimeTableUIAction(); });
    buildView();
    awakeFromNib();
}

NvrVideoPBViewController::~NvrVideoPBViewController()
{
    // Work queued for the screen finds it gone from here on.
    m_life.reset();
    // No frame reaches the screen or its grid any more, and the recorders stop playing.
    uninit();
    // Playing entries are stopped while m_ttvGroupInfos still holds their devices, because the
    // gateway is given a plain pointer.
    for (const PlaybackEntry& entry : m_ttvGroupInfos) {
        if (entry.playing)
            m_gateway.stopPlaybackVideoFromDevice(entry.device.get());
    }
    m_ttvTimer.stop();
    // The notification handler captures this directly, so it is dropped before the members it
    // leads to.
    m_observers.clear();
    // The time line view lives until m_view is deleted below; without a delegate it can no longer
    // ask a half-destroyed screen for rows.
    if (m_timeTableView)
        m_timeTableView->setDelegate(nullptr);
    // Cancels a run and waits for its worker.
    delete m_downloadMVC.data();
    m_multyVideoViewsManager.reset();
    // Takes the child widgets with it. When the view has already gone with its parent window the
    // pointer is null and the delete does nothing.
    delete m_view.data();
    std::fprintf(stderr, "Running in %s,'%s'\n", "NvrVideoPBViewController", "dealloc");
    std::fflush(stderr);
}

QWidget* NvrVideoPBViewController::view() { return m_view.data(); }

// ---------------------------------------------------------------------------------------------------
// Set-up

void NvrVideoPBViewController::buildView()
{
    m_view = new KOVTabView;
    m_view->setObjectName(QStringLiteral("NvrVideoPBViewController"));
    m_view->setDelegate(this);
    auto* layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(8, 8, 8, 8);

    // The tree and the search.
    auto* left = new QWidget(m_view);
    left->setFixedWidth(kLeftPanelWidth);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_outlineView = new QTreeWidget(left);
    m_outlineView->setColumnCount(2);
    m_outlineView->setHeaderHidden(true);
    m_outlineView->setIconSize(QSize(kTreeIconSize, kTreeIconSize));
    m_outlineView->header()->setStretchLastSection(false);
    m_outlineView->header()->setSectionResizeMode(kTitleColumn, QHeaderView::Stretch);
    m_outlineView->header()->setSectionResizeMode(kStateColumn, QHeaderView::Fixed);
    m_outlineView->header()->resizeSection(kStateColumn, 28);
    // With this policy the tree emits a signal instead of handling the menu itself, so the code
    // below can decide whether one appears.
    m_outlineView->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addWidget(m_outlineView, 1);

    m_contextMenu = new QMenu(m_outlineView);
    QAction* tickAll = m_contextMenu->addAction(key(KOV_KEY("VideoPlayback_Check_All")));
    QAction* untickAll = m_contextMenu->addAction(key(KOV_KEY("VideoPlayback_Uncheck_All")));
    connect(tickAll, &QAction::triggered, this, [this] { outlineViewContextMenuAction(MenuTickAll); });
    connect(untickAll, &QAction::triggered, this, [this] { outlineViewContextMenuAction(MenuUntickAll); });
    connect(m_outlineView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right-click on a channel or on empty space opens nothing, because menuNeedsUpdate()
        // returns false for both.
        if (menuNeedsUpdate(m_outlineView->itemAt(pos)))
            m_contextMenu->popup(m_outlineView->viewport()->mapToGlobal(pos));
    });

    m_datePicker = new QDateEdit(left);
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    leftLayout->addWidget(m_datePicker);
    m_normalVideo = new QCheckBox(key(KOV_KEY("VideoPlayback_Normal_Video")), left);
    m_alarmVideo = new QCheckBox(key(KOV_KEY("VideoPlayback_Alarm_Video")), left);
    m_motionDetectingVideo = new QCheckBox(left);
    m_motionDetectingVideo->hide(); // part of the layout, never consulted
    m_normalVideo->setChecked(true);
    m_alarmVideo->setChecked(true);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_normalVideo);
    kinds->addWidget(m_alarmVideo);
    kinds->addWidget(m_motionDetectingVideo);
    leftLayout->addLayout(kinds);

    auto* search = new QHBoxLayout;
    m_searchVideoBtn = new QPushButton(key(KOV_KEY("VideoPlayback_Search")), left);
    connect(m_searchVideoBtn, &QPushButton::clicked, this, [this] { findVideos(); });
    m_searchVideoSpin = new QProgressBar(left);
    // An empty range makes the bar a busy indicator that shows no amount of progress. It is hidden
    // at the end of the set-up.
    m_searchVideoSpin->setRange(0, 0);
    m_searchVideoSpin->setTextVisible(false);
    m_searchVideoSpin->setFixedWidth(60);
    search->addWidget(m_searchVideoBtn, 1);
    search->addWidget(m_searchVideoSpin);
    leftLayout->addLayout(search);

    auto* legends = new QHBoxLayout;
    m_normalRecordIndicator = new YRBackground(left);
    m_alarmRecordIndicator = new YRBackground(left);
    // The squares get their colours in awakeFromNib(), from the time line's own colour table.
    for (auto [indicator, title] : { std::pair { m_normalRecordIndicator, KOV_KEY("Normal Record") },
             std::pair { m_alarmRecordIndicator, KOV_KEY("Alarm Record") } }) {
        indicator->setFixedSize(14, 14);
        legends->addWidget(indicator);
        legends->addWidget(new QLabel(key(title), left));
    }
    legends->addStretch(1);
    leftLayout->addLayout(legends);
    m_downloadBtn = new QPushButton(key(KOV_KEY("VideoPlayback_Download")), left);
    connect(m_downloadBtn, &QPushButton::clicked, this, [this] { downloadAction(); });
    leftLayout->addWidget(m_downloadBtn);
    layout->addWidget(left);

    // The grid, the playback buttons and the time line.
    auto* right = new QVBoxLayout;
    m_placeHolder = new QWidget(m_view);
    m_placeHolder->setMinimumSize(400, 300);
    right->addWidget(m_placeHolder, 1);
    auto* controls = new QHBoxLayout;
    m_playButton = PlaybackButton::make(
        m_view, QStringLiteral("Play Off"), QStringLiteral("Play On"), key(KOV_KEY("VideoPlayback_Play")));
    // The position in this list is the tag passed to playbackControls() and accepted by
    // controlButton(): 0 play, 1 stop, 2 backward, 3 fast, 4 slow. Reordering the buttons changes
    // what they do.
    m_controlButtons = { m_playButton,
        PlaybackButton::make(m_view, QStringLiteral("PB Stop"), QStringLiteral("PB Stop On"),
            key(KOV_KEY("VideoPlayback_Stop"))),
        PlaybackButton::make(m_view, QStringLiteral("PB Backward"), QStringLiteral("PB Backward On"),
            key(KOV_KEY("VideoPlayback_Backward"))),
        PlaybackButton::make(m_view, QStringLiteral("PB Fast"), QStringLiteral("PB Fast On"),
            key(KOV_KEY("VideoPlayback_Fast"))),
        PlaybackButton::make(m_view, QStringLiteral("PB Slow"), QStringLiteral("PB Slow On"),
            key(KOV_KEY("VideoPlayback_Slow"))) };
    for (int tag = 0; tag < int(m_controlButtons.size()); ++tag) {
        connect(m_controlButtons[size_t(tag)], &QAbstractButton::clicked, this,
            [this, tag] { playbackControls(tag); });
        controls->addWidget(m_controlButtons[size_t(tag)]);
    }
    m_ratioTF = new QLabel(m_view);
    m_ratioTF->setMinimumWidth(60);
    controls->addSpacing(8);
    controls->addWidget(m_ratioTF);
    controls->addStretch(1);
    right->addLayout(controls);
    m_timeTableScroll = new QScrollArea(m_view);
    m_timeTableView = new TimeTableView;
    m_timeTableView->setSelectable(true);
    TimeTableViewportWatcher::install(m_timeTableScroll, m_timeTableView);
    m_timeTableScroll->setMinimumHeight(TimeTableView::contentHeight(TimeTableView::kMinRows) + 20);
    right->addWidget(m_timeTableScroll);
    layout->addLayout(right, 1);

    // Outlets connected: the day, the time line and the speed label.
    m_datePicker->setDate(QDate::currentDate());
    m_timeTableView->setBackgroundColor(m_view->palette().color(QPalette::Midlight));
    m_timeTableView->setDelegate(this);
    m_searchVideoSpin->hide();
    m_ratioTF->setText(NvrPlaybackSpeed::label(1));
}

void NvrVideoPBViewController::awakeFromNib()
{
    // This first call creates the grid and registers it with the gateway, ahead of the screen's
    // own registration below.
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    auto* holder = new QVBoxLayout(m_placeHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(grid.view());
    // 0 and 2 are the types typeFromTvxNvrRecordType() gives for records 1, 2 and 4, 8. The legend
    // has to change together with that mapping.
    m_normalRecordIndicator->setBackgroundColor(TimeTableView::colorForType(0));
    m_alarmRecordIndicator->setBackgroundColor(TimeTableView::colorForType(2));
    m_gateway.addPBObserver(this);
    // On the library's thread; the main queue takes it from there while the screen lives.
    std::weak_ptr<int> life = m_life;
    m_observers.emplace_back(GatewayNotifications::kPlayback, nullptr, [this, life](const Notification& n) {
        // The two numbers are taken out here, so the queued work carries plain integers and does
        // not need the notification after this handler returns.
        const int deviceId = n.userInfo.value(GatewayNotifications::kDeviceId).toInt();
        const int event = n.userInfo.value(GatewayNotifications::kEventType).toInt();
        DispatchQueue::main().async([this, life, deviceId, event] {
            // The destructor resets m_life first, so an event still waiting in the queue then is
            // dropped instead of reaching a destroyed object.
            if (life.lock())
                handlePlaybackEvent(deviceId, event);
        });
    });
    loadTree();
    // Expanding acts on the items present, so it has to follow loadTree().
    m_outlineView->expandAll();
    updatePlayButton();
}

MultyVideoViewsManager& NvrVideoPBViewController::multyVideoViewsManager()
{
    // Built on first use; the cells get the view ids 0 to kCellCount - 1 in the order they are
    // added.
    if (!m_multyVideoViewsManager) {
        m_multyVideoViewsManager = std::make_unique<MultyVideoViewsManager>();
        for (int i = 0; i < kCellCount; ++i)
            m_multyVideoViewsManager->addVideoViewController(
                std::make_unique<VideoViewController>(i, VideoViewTypePlayback));
        m_gateway.addPBObserver(m_multyVideoViewsManager.get());
        m_multyVideoViewsManager->setPageSize(4);
        // Set last, so that no delegate call reaches the screen while the cells are being added
        // and the page size is set.
        m_multyVideoViewsManager->setDelegate(this);
    }
    return *m_multyVideoViewsManager;
}

void NvrVideoPBViewController::uninit()
{
    // Makes a second call harmless, so the screen can be detached before its destructor runs
    // uninit() again.
    if (m_observersRemoved)
        return;
    m_observersRemoved = true;
    m_gateway.removePBObserver(this);
    if (m_multyVideoViewsManager) {
        // The gateway was given the grid's plain pointer, so this has to happen while the grid
        // still exists.
        m_gateway.removePBObserver(m_multyVideoViewsManager.get());
        m_multyVideoViewsManager->setDelegate(nullptr);
    }
}

QAbstractButton* NvrVideoPBViewController::controlButton(int tag) const
{
    // A tag outside the list gives nullptr, so callers have to check the result.
    return tag >= 0 && tag < int(m_controlButtons.size()) ? m_controlButtons[size_t(tag)] : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The tree

void NvrVideoPBViewController::loadTree()
{
    // The root is made here and not read from the database. Its id -1 is also the tag of cells
    // that stand for no channel.
    m_root = std::make_shared<Group>(-1, QStringLiteral("NVR"), GroupTypeNone, QString());
    KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
    m_recorders = db.fetchDevicesWithType(DeviceTypeNVR);
    auto* rootItem = new QTreeWidgetItem(m_outlineView);
    rootItem->setText(kTitleColumn, m_root->name);
    rootItem->setIcon(kTitleColumn, KOVImages::imageNamed(QStringLiteral("INPUT")));
    rootItem->setData(kTitleColumn, kKindRole, ItemRoot);
    rootItem->setData(kTitleColumn, kIdRole, m_root->uniqueId);
    // Root and recorder rows get a cell too, but hidden, unconnected and tagged -1; a channel's
    // cell is visible and tagged with the channel's id.
    const auto addCheckCell = [this](QTreeWidgetItem* item, int tag, bool visible) {
        auto* cell = new CheckCellView;
        cell->setTag(tag);
        cell->setState(false);
        cell->setHidden(!visible);
        // The cell's own button sends the signal, so the captured cell is alive whenever the
        // handler runs.
        if (visible)
            connect(cell->checkBtn(), &QCheckBox::clicked, this, [this, cell] { checkedTreeItem(cell); });
        // The tree takes ownership of the cell and deletes it with the item.
        m_outlineView->setItemWidget(item, kStateColumn, cell);
    };
    addCheckCell(rootItem, -1, false);
    for (const auto& recorder : std::as_const(m_recorders)) {
        m_root->children.append(recorder);
        auto* recorderItem = new QTreeWidgetItem(rootItem);
        recorderItem->setText(kTitleColumn, recorder->name);
        recorderItem->setIcon(kTitleColumn, KOVImages::imageNamed(QStringLiteral("NVR_Online")));
        recorderItem->setData(kTitleColumn, kKindRole, ItemRecorder);
        recorderItem->setData(kTitleColumn, kIdRole, recorder->uniqueId);
        addCheckCell(recorderItem, -1, false);
        const QList<std::shared_ptr<Channel>> channels = db.fetchChannelsWithDevice(recorder);
        for (const auto& channel : channels) {
            // A channel starts unticked and without a grid cell. The later functions take an id
            // that is missing from this map as no channel of the tree and leave it alone.
            m_olvChannelStates.insert(stateKey(channel->uniqueId), NvrPbChannelState {});
            auto* channelItem = new QTreeWidgetItem(recorderItem);
            // logicId counts from 0 and the label from 1: logicId 0 is shown as CH1. The channel's
            // real name is in the tool tip.
            channelItem->setText(kTitleColumn, QStringLiteral("CH%1").arg(channel->logicId + 1));
            channelItem->setToolTip(kTitleColumn, channel->name);
            channelItem->setIcon(kTitleColumn, KOVImages::imageNamed(QStringLiteral("ChannelConnected")));
            channelItem->setData(kTitleColumn, kKindRole, ItemChannel);
            channelItem->setData(kTitleColumn, kIdRole, channel->uniqueId);
            addCheckCell(channelItem, channel->uniqueId, true);
        }
    }
}

QTreeWidgetItem* NvrVideoPBViewController::itemOfNode(int kind, int uniqueId) const
{
    // Walks the whole tree, hidden and collapsed items included, and stops at the first item whose
    // kind and id both match.
    for (QTreeWidgetItemIterator it(m_outlineView); *it; ++it) {
        if ((*it)->data(kTitleColumn, kKindRole).toInt() == kind
            && (*it)->data(kTitleColumn, kIdRole).toInt() == uniqueId)
            return *it;
    }
    return nullptr;
}

CheckCellView* NvrVideoPBViewController::checkCellOfChannel(int channelId) const
{
    QTreeWidgetItem* item = itemOfNode(ItemChannel, channelId);
    // Gives nullptr when the tree has no such channel, or when the widget in the state column is
    // not a check cell.
    return item ? qobject_cast<CheckCellView*>(m_outlineView->itemWidget(item, kStateColumn)) : nullptr;
}

std::shared_ptr<Channel> NvrVideoPBViewController::channelWithUniqueId(int channelId) const
{
    for (const auto& recorder : m_recorders) {
        for (const auto& node : std::as_const(recorder->children)) {
            // Compares only the nodes below recorders, so a recorder with the same id is not found
            // by mistake. The cast relies on those nodes being channels.
            if (node->uniqueId == channelId)
                return std::static_pointer_cast<Channel>(node);
        }
    }
    return nullptr;
}

void NvrVideoPBViewController::reloadChannelRow(int channelId)
{
    // Copies the stored tick to the cell, so the map has to be changed before this is called. An
    // unknown id shows as unticked.
    if (CheckCellView* cell = checkCellOfChannel(channelId))
        cell->setState(m_olvChannelStates.value(stateKey(channelId)).olvChecked);
}

bool NvrVideoPBViewController::checkable() const
{
    // Tells whether one more channel may be ticked: false once kMaxPlayedChannels are, and also
    // when the tree has no channels.
    int ticked = 0;
    for (const NvrPbChannelState& state : m_olvChannelStates)
        ticked += state.olvChecked ? 1 : 0;
    return ticked < kMaxPlayedChannels && !m_olvChannelStates.isEmpty();
}

void NvrVideoPBViewController::checkedTreeItem(CheckCellView* sender)
{
    if (!sender)
        return;
    // The cell already shows the new state while the map still holds the old one, so checkable()
    // does not count this click yet.
    const bool on = sender->state();
    if (on && !checkable()) {
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Support_FourChannel_Playback")));
        // A refused tick is taken back in the cell alone; the map was not touched.
        sender->setState(false);
        return;
    }
    const int tag = sender->tag();
    if (tag < 0 || !channelWithUniqueId(tag))
        return;
    auto it = m_olvChannelStates.find(stateKey(tag));
    // Stops when the channel has no stored state or when the click changes nothing.
    if (it == m_olvChannelStates.end() || it->olvChecked == on)
        return;
    it->olvChecked = on;
    reloadChannelRow(tag);
}

bool NvrVideoPBViewController::menuNeedsUpdate(QTreeWidgetItem* clicked)
{
    // Kept for outlineViewContextMenuAction(), because popup() returns at once and the choice
    // comes later.
    m_clickedItem = clicked;
    const bool shown = clicked && clicked->data(kTitleColumn, kKindRole).toInt() != ItemChannel;
    for (QAction* action : m_contextMenu->actions())
        action->setVisible(shown);
    return shown;
}

void NvrVideoPBViewController::outlineViewContextMenuAction(int tag)
{
    if (!m_clickedItem)
        return;
    const bool on = tag == MenuTickAll;
    const int kind = m_clickedItem->data(kTitleColumn, kKindRole).toInt();
    const int id = m_clickedItem->data(kTitleColumn, kIdRole).toInt();
    for (const auto& recorder : std::as_const(m_recorders)) {
        // From the root the action reaches the channels of every recorder; from a recorder it
        // reaches that recorder's own channels.
        if (kind != ItemRoot && !(kind == ItemRecorder && recorder->uniqueId == id))
            continue;
        for (const auto& channel : std::as_const(recorder->children)) {
            auto it = m_olvChannelStates.find(stateKey(channel->uniqueId));
            if (it == m_olvChannelStates.end())
                continue;
            it->olvChecked = on;
            reloadChannelRow(channel->uniqueId);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Time line delegate

unsigned long NvrVideoPBViewController::numberOfGroupInTimeTable(TimeTableView*)
{
    return m_ttvContents.size();
}

unsigned long NvrVideoPBViewController::numberOfRowAtGroupIdx(unsigned long group, TimeTableView*)
{
    // The time line may ask with an index that no longer fits the content. This and the other row
    // questions check the bounds and answer with 0, false or an empty value.
    return validGroup(group) ? m_ttvContents[group].rows.size() : 0;
}

bool NvrVideoPBViewController::timeTableViewShouldCheckGroupRow(
    TimeTableView*, unsigned long group, unsigned long row)
{
    return validGroup(group) && row < m_ttvContents[group].rows.size()
        && m_ttvContents[group].rows[row].checked;
}

QString NvrVideoPBViewController::timeTableViewTitleForGroupRow(
    TimeTableView*, unsigned long group, unsigned long row)
{
    if (!validGroup(group) || row >= m_ttvContents[group].rows.size())
        return {};
    const auto& channel = m_ttvContents[group].rows[row].channel;
    return channel ? channel->name : QString();
}

QList<_TTV_NODE> NvrVideoPBViewController::timeTableViewDateRangesForGroupRow(
    TimeTableView*, unsigned long group, unsigned long row)
{
    if (!validGroup(group) || row >= m_ttvContents[group].rows.size())
        return {};
    return m_ttvContents[group].rows[row].ttvNodes;
}

bool NvrVideoPBViewController::shouldHittedTimeTableView(TimeTableView*) { return true; }

void NvrVideoPBViewController::selectionDidChangeNotification(const Notification& notification)
{
    bool groupOk = false;
    bool rowOk = false;
    const auto group = notification.userInfo.value(TimeTableView::kGroupKey).toULongLong(&groupOk);
    const auto row = notification.userInfo.value(TimeTableView::kRowKey).toULongLong(&rowOk);
    // Both indexes must be present, numeric and within the current content; otherwise the click
    // changes nothing.
    if (!groupOk || !rowOk || !validGroup(group) || row >= m_ttvContents[group].rows.size())
        return;
    TimeLineRow& target = m_ttvContents[group].rows[row];
    // Unticking needs no count, as it can only lower the number of ticked rows.
    if (target.checked) {
        target.checked = false;
    } else {
        // The limit holds for the time line as a whole, so rows of all groups are counted. The
        // clicked row is still unticked here and adds nothing.
        int on = 0;
        for (const TimeLineGroup& g : m_ttvContents) {
            for (const TimeLineRow& r : g.rows)
                on += r.checked ? 1 : 0;
        }
        if (on >= kMaxPlayedChannels)
            PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Support_FourChannel_Playback")));
        else
            target.checked = true;
    }
    // Redraws after a refusal as well, so the view shows what the rows now say.
    m_timeTableView->update();
}

void NvrVideoPBViewController::positionDidChangeNotification(const Notification& notification)
{
    bool ok = false;
    const auto group = notification.userInfo.value(TimeTableView::kGroupKey).toULongLong(&ok);
    if (!ok || !validGroup(group))
        return;
    const double p = m_timeTableView->positionOfGroup(group);
    // Moving the cursor has an effect on the recorder only while that group is playing.
    if (!m_playing || group >= m_ttvGroupInfos.size() || !m_ttvGroupInfos[group].playing)
        return;
    PlaybackEntry& entry = m_ttvGroupInfos[group];
    // Set before the seek goes out, so an answer that arrives quickly already finds the entry
    // waiting.
    entry.filling = true;
    // The counter is shared by all groups. If seek 7 is followed by seek 8 on the same group, the
    // timer of 7 finds 8 stored and leaves the newer wait alone.
    const unsigned generation = ++m_seekGeneration;
    entry.seekGeneration = generation;
    // The position is a fraction of a day of 86400 seconds: 0.25 seeks to m_st + 21600, six hours
    // after m_st.
    performSeekGroup(group, m_st + int64_t(p * 86400));
    // A seek the recorder refused sends no "filled": the cursor follows the frames again after the wait.
    QTimer::singleShot(m_fillingTimeout, this, [this, group, generation] {
        // The entries may have been replaced during the wait, so the index is checked again before
        // use.
        if (group < m_ttvGroupInfos.size() && m_ttvGroupInfos[group].seekGeneration == generation)
            m_ttvGroupInfos[group].filling = false;
    });
}

// ---------------------------------------------------------------------------------------------------
// Grid, tab and lock

bool NvrVideoPBViewController::shouldEnterSingleWnd()
{
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    // Enlarging one cell is allowed only when the selected cell is in use.
    return !grid.isFreeView(grid.selectedViewId());
}

bool NvrVideoPBViewController::shouldRespondHitTestForView(KOVTabView*)
{
    const AppDelegate* app = AppDelegate::shared();
    // Clicks are ignored while the program is locked; without an AppDelegate it counts as
    // unlocked.
    return !(app && app->isAppLocked());
}

void NvrVideoPBViewController::willTab(QObject*, bool* stop)
{
    if (!stop)
        return;
    *stop = false;
    // A playback that is still starting blocks the change of tab just like a running one.
    if (m_playing || m_starting) {
        *stop = true;
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Stop_Playback")));
    } else if (m_downloadMVC && m_downloadMVC->isWorkerRunning()) {
        // Leaving would drop the window and cancel the run unasked.
        *stop = true;
        PLAYBACK_ALERT(key(KOV_KEY("RecordFileDownload_Downloading")));
    }
}

// ---------------------------------------------------------------------------------------------------
// Messages and downloads

QWidget* NvrVideoPBViewController::alertWindow() const { return m_view ? m_view->window() : nullptr; }

void NvrVideoPBViewController::PLAYBACK_ALERT(const QString& text)
{
    // One message at a time: a text that comes while another is open is dropped, not queued.
    if (m_playbackAlert)
        return;
    // Raised before the dialog is asked for, so an answer given while alert() is still running
    // clears it and it does not stay set.
    m_playbackAlert = true;
    // The answer can come after the screen has gone; the guarded pointer is null then and nothing
    // is touched.
    QPointer<NvrVideoPBViewController> self(this);
    AdminDialogs::shared().alert(alertWindow(),
        { text, QString(), AdminDialogs::Style::Warning, { key(KOV_KEY("OK")) } }, [self](int) {
            if (self)
                self->m_playbackAlert = false;
        });
}

RecordFileDownloadWindowController& NvrVideoPBViewController::downloadMVC()
{
    // Created when first needed, with m_view as parent. The destructor still deletes it
    // separately, ahead of the view.
    if (!m_downloadMVC) {
        m_downloadMVC = new RecordFileDownloadWindowController(m_gateway, m_view);
        m_downloadMVC->setObjectName(QStringLiteral("RecordFileDownloadWindowController"));
    }
    return *m_downloadMVC;
}

void NvrVideoPBViewController::downloadAction()
{
    // No download is opened while a playback runs or starts; the user is told to stop it first.
    if (m_playing || m_starting) {
        PLAYBACK_ALERT(key(KOV_KEY("VideoPlayback_Stop_Playback")));
        return;
    }
    // During a run the list stays as the worker knows it: the window only comes to the front.
    if (!m_downloadMVC || !m_downloadMVC->isWorkerRunning())
        performDownload();
    RecordFileDownloadWindowController& window = downloadMVC();
    window.show();
    window.raise();
    window.activateWindow();
}

void NvrVideoPBViewController::performDownload()
{
    RecordDownloadItems items;
    for (const TimeLineGroup& group : m_ttvContents) {
        for (const TimeLineRow& row : group.rows) {
            // The channel holds its recorder weakly. A row without a channel, or whose recorder is
            // gone, gives items with a null recorder.
            const std::shared_ptr<const CDevice> recorder
                = row.channel ? row.channel->device.lock() : nullptr;
            // Makes one item for each file found in each row, whether or not the row is ticked on
            // the time line.
            for (const NvrRecordNode& node : row.fileInfos) {
                auto item = std::make_shared<RecordDownloadItem>();
                item->dev = recorder;
                item->node = node;
                items.append(item);
            }
        }
    }
    // Called with an empty list too, so a window left from an earlier search does not keep
    // offering that search's files.
    downloadMVC().setRecordFilesInfo(items);
}

int NvrVideoPBViewController::typeFromTvxNvrRecordType(unsigned type)
{
    // Compares whole values, not single bits: 4 gives 2, but a combination such as 5 falls to 3,
    // as does 0.
    switch (type) {
    case 1:
    case 2:
        return 0;
    case 4:
    case 8:
        return 2;
    default:
        return 3;
    }
}
