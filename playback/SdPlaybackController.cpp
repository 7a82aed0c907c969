/*
 * Searches a device for the recordings on its SD card, lists their names page by page and plays
 * the chosen one. Searches run on the global queue, while play, stop, pause, resume, seek and the
 * logout go in order through m_streamQueue; both post back to the main queue, where the widgets
 * are changed. Posted tasks hold a QPointer and check m_closing, as the window may close or go
 * before they run. Closing queues a last stop, the logout and then the deletion of the window, so
 * the login handed to the constructor ends with it.
 */
#include "playback/SdPlaybackController.h"

#include "playback/PlaybackButton.h"
#include "playback/SdPlaybackLayer.h"
#include "playback/SdPlaybackStream.h"
#include "playback/SdPlaybackStreamCBImpl.h"
#include "playback/SdPlaybackVideoView.h"

#include "core/helpers/IntegerText.h"
#include "core/helpers/XStringFomatter.h"
#include "core/widgets/KOVImages.h"
#include "core/widgets/YRButton.h"
#include "gateway/DispatchCenter.h"
#include "gateway/TarvexApi.h"
#include "libplay/AVPlay.h"
#include "platform/foundation/Localization.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// These must match the order of the header labels in windowDidLoad and of the texts in
// reloadFileList.
constexpr int kNoColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kMessageMs = 3000;

QString key(const char* k) { return KOVLocalizedString(QString::fromLatin1(k)); }

// The window whose sound is on (main thread); one listens at a time.
QPointer<SdPlaybackController>& listener()
{
    // A QPointer turns null when its window is destroyed, so a listener that has gone is not
    // touched by the next one.
    static QPointer<SdPlaybackController> window;
    return window;
}

} // namespace

// The window takes over the login: windowWillClose logs deviceSdkId out if it is above 0, so the
// caller must not log it out as well.
SdPlaybackController::SdPlaybackController(
    std::shared_ptr<CDevice> device, int64_t deviceSdkId, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_ipcDevice(std::move(device))
    , m_deviceSdkId(deviceSdkId)
{
    setObjectName(QStringLiteral("SdPlaybackController"));
    // Qt must not delete the window on close: the stop and logout queued by windowWillClose still
    // use its stream, and the window deletes itself after them.
    setAttribute(Qt::WA_DeleteOnClose, false);
    windowDidLoad();
    // Still open when the main loop ends: the gateway and the media engine are
    // cleaned up right after, so the stream stops, the login goes and the sound
    // is switched off now; the window goes with the deletions the loop's end sends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // After an earlier close the stop and logout are already queued; a second pass would log
        // the same handle out twice.
        if (!m_closing)
            windowWillClose();
        // The empty task returns only after everything queued before it, so the stop and the
        // logout have finished when this handler ends.
        m_streamQueue.sync([] {});
        // The deletion that windowWillClose posts to the main queue may get no turn once the loop
        // has ended, so it is asked for here too; Qt accepts repeated deleteLater calls.
        deleteLater();
    });
}

SdPlaybackController::~SdPlaybackController()
{
    // Covers a window deleted without a close, for instance by its parent. The deletion posted by
    // windowWillClose then finds its QPointer null and does nothing.
    if (!m_closing)
        windowWillClose();
    // The queue runs the stop and logout still queued, then the stream goes.
}

void SdPlaybackController::windowDidLoad()
{
    setWindowTitle(m_ipcDevice ? m_ipcDevice->name : QString());
    resize(980, 600);
    auto* layout = new QHBoxLayout(this);

    auto* left = new QWidget(this);
    left->setFixedWidth(330);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* catalog = new QHBoxLayout;
    m_catalogLab = new QLabel(key(KOV_KEY("SDPlayback_SDCardLab")), left);
    m_catalogButton = new QComboBox(left);
    m_catalogButton->addItem(key(KOV_KEY("SDPlayback_SDCard")));
    catalog->addWidget(m_catalogLab);
    catalog->addWidget(m_catalogButton, 1);
    leftLayout->addLayout(catalog);
    m_searchDate = new QDateEdit(QDate::currentDate(), left);
    m_searchDate->setCalendarPopup(true);
    m_searchDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    leftLayout->addWidget(m_searchDate);
    auto* times = new QHBoxLayout;
    m_fromTime = new QTimeEdit(QTime(0, 0, 0), left);
    m_toTime = new QTimeEdit(QTime(23, 59, 59), left);
    for (QTimeEdit* edit : { m_fromTime, m_toTime }) {
        edit->setLocale(QLocale(QStringLiteral("en_GB")));
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        times->addWidget(edit);
    }
    leftLayout->addLayout(times);
    auto* search = new QHBoxLayout;
    m_searchTypeButton = new QComboBox(left);
    // The search type travels as item data, which onSearch reads back, so neither the order nor
    // the translation of the entries matters.
    m_searchTypeButton->addItem(key(KOV_KEY("SDPlayback_Type_All")), int(SearchAll));
    m_searchTypeButton->addItem(key(KOV_KEY("scheduled")), int(SearchScheduled));
    m_searchTypeButton->addItem(key(KOV_KEY("alarm")), int(SearchAlarm));
    m_searchButton = new QPushButton(key(KOV_KEY("VideoPlayback_Search")), left);
    connect(m_searchButton, &QPushButton::clicked, this, [this] { onSearch(); });
    m_indicator = new QProgressBar(left);
    // A range of 0 to 0 makes Qt show a busy animation, as the length of a search is not known
    // beforehand.
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    m_indicator->setFixedWidth(40);
    m_indicator->hide();
    search->addWidget(m_searchTypeButton, 1);
    search->addWidget(m_searchButton);
    search->addWidget(m_indicator);
    leftLayout->addLayout(search);

    m_filesTableView = new QTableWidget(0, 3, left);
    m_filesTableView->setHorizontalHeaderLabels({ QStringLiteral("#"), key(KOV_KEY("SDPlayback_Name_Column")),
        key(KOV_KEY("SDPlayback_Type_Column")) });
    m_filesTableView->verticalHeader()->hide();
    m_filesTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_filesTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_filesTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // A row is turned into a file index by its position alone, so the table has to keep the order
    // of m_filesArray; the headers therefore take no clicks.
    m_filesTableView->horizontalHeader()->setSectionsClickable(false);
    m_filesTableView->horizontalHeader()->resizeSection(kNoColumn, 40);
    m_filesTableView->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    connect(
        m_filesTableView, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { doubleClick(row); });
    leftLayout->addWidget(m_filesTableView, 1);

    auto* pages = new QHBoxLayout;
    m_prevButton = new QPushButton(QStringLiteral("<"), left);
    m_nextButton = new QPushButton(QStringLiteral(">"), left);
    m_curPageTf = new QLineEdit(left);
    auto* formatter = new XStringFomatter(m_curPageTf);
    formatter->setRegex(QStringLiteral("^[0-9]*$"));
    formatter->setMaxLength(4);
    m_curPageTf->setValidator(formatter);
    m_curPageTf->setFixedWidth(48);
    m_totalPagesTf = new QLabel(left);
    m_gotoButton = new QPushButton(key(KOV_KEY("SDPlayback_Goto")), left);
    connect(m_prevButton, &QPushButton::clicked, this, [this] { onPrevPage(); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { onNextPage(); });
    connect(m_gotoButton, &QPushButton::clicked, this, [this] { onGotoPage(); });
    pages->addWidget(m_prevButton);
    pages->addWidget(m_curPageTf);
    pages->addWidget(new QLabel(QStringLiteral("/"), left));
    pages->addWidget(m_totalPagesTf);
    pages->addWidget(m_nextButton);
    pages->addWidget(m_gotoButton);
    leftLayout->addLayout(pages);
    m_msgTf = new QLabel(left);
    m_msgTf->setWordWrap(true);
    leftLayout->addWidget(m_msgTf);
    layout->addWidget(left);

    auto* right = new QVBoxLayout;
    m_videoView = new SdPlaybackVideoView(this);
    m_videoView->setMinimumSize(480, 270);
    m_glLayer = new SdPlaybackLayer(m_videoView);
    m_videoView->setLayer(m_glLayer);
    right->addWidget(m_videoView, 1);
    auto* controls = new QHBoxLayout;
    m_playButton = PlaybackButton::make(this, QStringLiteral("Play Off"), QStringLiteral("Play On"));
    auto* stopButton = PlaybackButton::make(this, QStringLiteral("PB Stop"), QStringLiteral("PB Stop On"));
    m_audioButton = PlaybackButton::make(this, QStringLiteral("audio_off"), QStringLiteral("audio_on1"));
    stopButton->setObjectName(QStringLiteral("stopButton"));
    connect(m_playButton, &QAbstractButton::clicked, this, [this] { onPlay(); });
    connect(stopButton, &QAbstractButton::clicked, this, [this] { onStop(); });
    connect(m_audioButton, &QAbstractButton::clicked, this, [this] { onAudio(); });
    m_progressSlider = new QSlider(Qt::Horizontal, this);
    m_progressSlider->setEnabled(false);
    m_progressSlider->setValue(0);
    // Seeking waits for the release, so a drag gives one seek instead of one per step, and the
    // setValue calls that follow playback cause none.
    connect(m_progressSlider, &QSlider::sliderReleased, this, [this] { onSliderAction(); });
    controls->addWidget(m_playButton);
    controls->addWidget(stopButton);
    controls->addWidget(m_audioButton);
    controls->addWidget(m_progressSlider, 1);
    right->addLayout(controls);
    layout->addLayout(right, 1);

    // The stream gets a plain pointer to the callback, and the callback gets the layer, so they
    // are made in this order and the callback must live as long as the stream can call it.
    m_callback = std::make_unique<SdPlaybackStreamCBImpl>(this, m_glLayer);
    m_stream = std::make_unique<SdPlaybackStream>(m_deviceSdkId, m_callback.get());
    reloadFileList();
}

// ---------------------------------------------------------------------------------------------------
// Search

uint32_t SdPlaybackController::getSearchTime(const QDate& date, const QTime& time)
{
    // The picked date and time are read as UTC without any shift by the local zone: 2024-01-01
    // 00:00:00 gives 1704067200 and 23:59:59 the same day 1704153599. A conversion from local time
    // would move the searched span by the zone's offset.
    return uint32_t(QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch());
}

// Collects the names over as many requests as needed, each starting where the last one stopped.
// With a total of 7 and 3 names per reply, the start indexes are 0, 3 and 6. It runs off the main
// thread and so touches no widget.
SdPlaybackController::SearchResult SdPlaybackController::searchFiles(
    int64_t handle, uint32_t start, uint32_t end, int type)
{
    SearchResult result;
    const auto getConfig = TarvexApi::current().netGetConfig;
    if (handle <= 0 || !getConfig)
        return result;
    SdRecordSearchParam param {};
    param.startTime = start;
    param.endTime = end;
    param.type = type;
    param.startIndex = 0;
    for (;;) {
        // Each request gets a new zeroed list, so names from an earlier reply cannot be read
        // again.
        auto list = std::make_unique<SdRecordList>();
        std::memset(list.get(), 0, sizeof *list);
        NetConfigParam block {};
        // Slot 0 carries the request and slot 1 receives the reply; both must stay alive during
        // the call.
        block.slot[0] = &param;
        block.slot[1] = list.get();
        // A failure halfway also drops the names already gathered: the result is either the whole
        // search or a failure, not a partial list.
        if (!getConfig(TVX_HANDLE(handle), NET_CFG_SD_RECORD_SEARCH, &block) || list->total < 0)
            return SearchResult {};
        // The count comes from the reply, so it is clamped to the size of the names array before
        // it steers the loop.
        const int count = std::clamp(list->count, 0, SD_RECORD_PAGE_MAX);
        for (int i = 0; i < count && result.names.size() < kMaxSearchNames; ++i) {
            const char* name = list->names[i];
            // A name that fills its whole field has no closing zero, so the length is bounded by
            // the field.
            result.names.append(QString::fromLatin1(name, int(strnlen(name, SD_RECORD_NAME_LEN))));
        }
        // Done at the total, at the cap, or when a reply brings no names before it.
        if (result.names.size() >= list->total || result.names.size() >= kMaxSearchNames || count == 0)
            break;
        param.startIndex = int32_t(result.names.size());
    }
    // Set only here, so a search that finds nothing still counts as a success and empties the
    // list, unlike a failed one.
    result.ok = true;
    return result;
}

// Paging is locked together with the search button because searchFinished replaces the list and
// goes back to the first page. The table itself stays usable, so files can still be played during
// a search.
void SdPlaybackController::enableUiOnSearch(bool enable)
{
    for (QWidget* w :
        std::initializer_list<QWidget*> { m_searchButton, m_prevButton, m_nextButton, m_gotoButton })
        w->setEnabled(enable);
    m_indicator->setVisible(!enable);
    m_searching = !enable;
}

void SdPlaybackController::onSearch()
{
    if (m_searching || m_closing)
        return;
    enableUiOnSearch(false);
    // The widgets are read here on the main thread; the worker gets copies of the values only.
    const uint32_t start = getSearchTime(m_searchDate->date(), m_fromTime->time());
    const uint32_t end = getSearchTime(m_searchDate->date(), m_toTime->time());
    const int type = m_searchTypeButton->currentData().toInt();
    const int64_t handle = m_deviceSdkId;
    // The pointer is merely carried through the worker and is tested and used on the main thread,
    // where the window is deleted. Using the global queue keeps a slow search from holding up the
    // stream's tasks.
    QPointer<SdPlaybackController> self(this);
    DispatchQueue::global().async([self, handle, start, end, type] {
        SearchResult result = searchFiles(handle, start, end, type);
        DispatchQueue::main().async([self, result] {
            if (self && !self->m_closing)
                self->searchFinished(result);
        });
    });
}

void SdPlaybackController::searchFinished(const SearchResult& result)
{
    enableUiOnSearch(true);
    // After a failure the earlier list and page stay on show and can still be played.
    if (!result.ok) {
        m_msgTf->setText(key(KOV_KEY("failed to search record file")));
        return;
    }
    m_filesArray = result.names;
    // The new list may be shorter than the old one, so the page is reset before the rows are
    // worked out.
    m_curPage = 0;
    reloadFileList();
}

// ---------------------------------------------------------------------------------------------------
// Pages

QString SdPlaybackController::displayName(const QString& path)
{
    // "/sd/rec/alarm_01.mp4" gives "alarm_01.mp4"; a path without a slash is returned whole.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

bool SdPlaybackController::isAlarmName(const QString& path)
{
    // Only the last part of the path counts, so a folder called "alarm" does not mark its files,
    // and "Alarm" with a capital does not match.
    return displayName(path).contains(QStringLiteral("alarm"), Qt::CaseSensitive);
}

int SdPlaybackController::rowCount() const { return m_filesTableView->rowCount(); }

QString SdPlaybackController::cellText(int row, int column) const
{
    const QTableWidgetItem* item = m_filesTableView->item(row, column);
    return item ? item->text() : QString();
}

void SdPlaybackController::reloadFileList()
{
    m_filesTableView->clearSelection();
    // The last page may be partly filled: if kPageRows were 20, 45 files would leave 45 - 40 = 5
    // rows on page index 2. A page past the end gives a negative number, which becomes 0 rows.
    const int rows = std::clamp(int(m_filesArray.size()) - m_curPage * kPageRows, 0, kPageRows);
    m_filesTableView->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const int i = r + m_curPage * kPageRows;
        const QString& name = m_filesArray[i];
        const QString texts[3] = { QString::number(i + 1), displayName(name),
            isAlarmName(name) ? key(KOV_KEY("alarm")) : key(KOV_KEY("scheduled")) };
        for (int c = 0; c < 3; ++c) {
            // The table owns the item once it is set and deletes the one it replaces.
            auto* item = new QTableWidgetItem(texts[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_filesTableView->setItem(r, c, item);
        }
    }
    // With the first row selected, onPlay has a file to start without a click in the list.
    if (rows > 0)
        m_filesTableView->selectRow(0);
    // m_curPage counts from 0, the field from 1.
    m_curPageTf->setText(QString::number(m_curPage + 1));
    m_totalPagesTf->setText(QString::number(pageCount()));
}

void SdPlaybackController::onPrevPage()
{
    if (m_curPage > 0) {
        --m_curPage;
        reloadFileList();
    }
}

void SdPlaybackController::onNextPage()
{
    if (m_curPage + 1 < pageCount()) {
        ++m_curPage;
        reloadFileList();
    }
}

void SdPlaybackController::onGotoPage()
{
    // The field counts from 1: "3" gives page index 2, and "0" gives -1, which is raised to 0. A
    // page past the total shown leaves the current page as it is.
    const int page = std::max(0, IntegerText::intValue(m_curPageTf->text()) - 1);
    if (page >= IntegerText::intValue(m_totalPagesTf->text())) {
        alert(key(KOV_KEY("KOV_Error")), key(KOV_KEY("LogState_Page_Error")));
        return;
    }
    m_curPage = page;
    reloadFileList();
}

// Shows only the text, not the title, and clears it after kMessageMs. Each alert raises the
// generation, so an older timer leaves a newer text alone: with alerts at 0 s and 2 s, the timer
// at 3 s does nothing and the one at 5 s clears.
void SdPlaybackController::alert(const QString&, const QString& info)
{
    m_msgTf->setText(info);
    const unsigned generation = ++m_messageGeneration;
    QPointer<SdPlaybackController> self(this);
    QTimer::singleShot(kMessageMs, this, [self, generation] {
        if (self && self->m_messageGeneration == generation)
            self->m_msgTf->clear();
    });
}

// ---------------------------------------------------------------------------------------------------
// Playback

void SdPlaybackController::onStreamQueue(std::function<void()> task) { m_streamQueue.async(std::move(task)); }

// The images show what a click will do, so `pause` is true while a file plays.
void SdPlaybackController::setPlayImages(bool pause)
{
    if (pause)
        PlaybackButton::setImages(m_playButton, QStringLiteral("Pause Off"), QStringLiteral("Pause On"));
    else
        PlaybackButton::setImages(m_playButton, QStringLiteral("Play Off"), QStringLiteral("Play On"));
}

void SdPlaybackController::setAudioImages(bool on)
{
    if (on)
        PlaybackButton::setImages(m_audioButton, QStringLiteral("audio_on"), QStringLiteral("audio_off1"));
    else
        PlaybackButton::setImages(m_audioButton, QStringLiteral("audio_off"), QStringLiteral("audio_on1"));
}

// Switches to the file in the given row. m_threadQuit is 1 while a switch is under way, and a
// further double-click then only records its name: if B and then C are clicked while A is being
// opened, C is opened next and B is not.
void SdPlaybackController::doubleClick(int row)
{
    if (m_closing)
        return;
    const int index = row + m_curPage * kPageRows;
    // A row outside the list gives an empty name, which starts nothing, either here or when a
    // recorded click is taken up.
    const QString name = row >= 0 && index < m_filesArray.size() ? m_filesArray[index] : QString();
    if (m_threadQuit.load() == 1) {
        // Played once the switch under way has returned.
        m_currentRow = row;
        m_currentName = name;
        return;
    }
    if (row < 0 || name.isEmpty())
        return;
    m_threadQuit = 1;
    m_currentRow = row;
    m_currentName = name;
    m_indicator->show();
    QPointer<SdPlaybackController> self(this);
    // Stop and play share one task, so no pause or seek can slip in between. The task may use
    // `this` because closing deletes the window only from behind it in the queue.
    m_streamQueue.async([this, self, name] {
        stopOnQueue();
        playName(name);
        m_threadQuit = 0;
        DispatchQueue::main().async([self, name] {
            if (!self || self->m_closing)
                return;
            // A running search uses the same indicator, which has to stay visible until that
            // search ends.
            if (!self->m_searching)
                self->m_indicator->hide();
            if (!self->m_currentName.isEmpty() && self->m_currentName != name) {
                // Another file was double-clicked meanwhile: play the one clicked last.
                const QString last = self->m_currentName;
                // Marked busy again before queuing, so a double-click during this second switch
                // does not start one of its own.
                self->m_threadQuit = 1;
                self->m_indicator->show();
                QPointer<SdPlaybackController> again = self;
                // The plain pointer is taken on the main thread just after the check; the stream
                // queue works with it, while `again` is tested only back on the main thread.
                self->m_streamQueue.async([raw = self.data(), again, last] {
                    raw->stopOnQueue();
                    raw->playName(last);
                    raw->m_threadQuit = 0;
                    DispatchQueue::main().async([again] {
                        if (again && !again->m_closing)
                            again->m_indicator->hide();
                    });
                });
            }
        });
    });
}

// On the stream queue.
void SdPlaybackController::playName(const QString& name)
{
    // The button changes before the outcome is known; if onPlayResult reports a failure, its
    // onStop leads to stoppedUi, which changes it back.
    QPointer<SdPlaybackController> self(this);
    DispatchQueue::main().async([self] {
        if (self && !self->m_closing)
            self->setPlayImages(true);
    });
    char buffer[SD_RECORD_NAME_LEN] {};
    const QByteArray ascii = name.toLatin1();
    // The name must leave room for the closing zero and be plain ASCII. Otherwise the buffer stays
    // empty, since a path cut short could name another file.
    bool copyable = ascii.size() < SD_RECORD_NAME_LEN;
    for (char c : ascii)
        copyable = copyable && (static_cast<unsigned char>(c) < 0x80);
    if (copyable)
        std::memcpy(buffer, ascii.constData(), size_t(ascii.size()));
    const int ret = m_stream->play(buffer);
    std::fprintf(stderr, "SD playback path = %s\nSD playback ret = %d\n", buffer, ret);
}

// On the stream queue.
void SdPlaybackController::stopOnQueue()
{
    std::fprintf(stderr, "SD playback onStop status = %d\n", m_stream->state());
    m_stream->stopPlay();
    // The reset is posted before playName posts its own change, so after a switch of files the
    // play button ends up showing Pause.
    QPointer<SdPlaybackController> self(this);
    DispatchQueue::main().async([self] {
        if (self && !self->m_closing)
            self->stoppedUi();
    });
}

void SdPlaybackController::stoppedUi()
{
    // The picture is cleared only after the stream has stopped, so no old frame stays on show.
    m_glLayer->clear();
    m_progressSlider->setEnabled(false);
    m_progressSlider->setValue(0);
    setPlayImages(false);
    setAudioImages(false);
    stopListening();
}

// Acts only if this window has the sound. All windows use the same audio port, so without the
// check stopping a silent window would mute the one being heard.
void SdPlaybackController::stopListening()
{
    if (m_listening) {
        AVPLAY_Listen(SD_PLAYBACK_AUDIO_PORT, false);
        m_listening = false;
        if (listener() == this)
            listener() = nullptr;
    }
}

void SdPlaybackController::onStop()
{
    if (m_closing)
        return;
    m_streamQueue.async([this] { stopOnQueue(); });
}

void SdPlaybackController::onPlay()
{
    if (m_closing)
        return;
    // The controls change at once, while the stream call waits its turn in the queue. Any state
    // other than paused or playing starts the selected file.
    const int state = m_stream->state();
    if (state == SdPlayStatePaused) {
        setPlayImages(true);
        m_progressSlider->setEnabled(true);
        m_streamQueue.async([this] { m_stream->resume(); });
    } else if (state == SdPlayStatePlaying) {
        setPlayImages(false);
        m_progressSlider->setEnabled(false);
        m_streamQueue.async([this] { m_stream->pause(); });
    } else {
        const QList<QTableWidgetItem*> selected = m_filesTableView->selectedItems();
        if (selected.isEmpty())
            return;
        const int index = selected.front()->row() + m_curPage * kPageRows;
        if (index < 0 || index >= m_filesArray.size())
            return;
        const QString name = m_filesArray[index];
        m_streamQueue.async([this, name] { playName(name); });
    }
}

void SdPlaybackController::onAudio()
{
    if (m_closing || m_stream->state() != SdPlayStatePlaying)
        return;
    if (m_listening) {
        m_streamQueue.async([this] { m_stream->stopListen(); });
        stopListening();
        setAudioImages(false);
    } else {
        // One window listens at a time: the earlier listener stops and shows its button off.
        if (SdPlaybackController* earlier = listener(); earlier && earlier != this) {
            // The earlier window's stream is told on its own queue, in order with its other tasks.
            // The port is not switched off, as it is turned on for this window right after, so the
            // flag is cleared here instead of through stopListening.
            earlier->m_streamQueue.async([earlier] { earlier->m_stream->stopListen(); });
            earlier->m_listening = false;
            earlier->setAudioImages(false);
        }
        AVPLAY_Listen(SD_PLAYBACK_AUDIO_PORT, true);
        m_listening = true;
        listener() = this;
        m_streamQueue.async([this] { m_stream->listen(); });
        setAudioImages(true);
    }
}

void SdPlaybackController::onSliderAction()
{
    if (m_closing)
        return;
    const int value = m_progressSlider->value();
    std::fprintf(stderr, "onSliderAction %f\n", double(value));
    // The slider's value is a frame number, as its range comes from totalFrames. The lower bound
    // matters for the cast: -1 would become 4294967295.
    m_streamQueue.async([this, value] { m_stream->seek(unsigned(std::max(0, value))); });
}

void SdPlaybackController::onPlayResult(int result)
{
    if (m_closing)
        return;
    if (result != 0) {
        // The stop resets picture, slider and buttons but not the message label, so the text set
        // next stays readable.
        onStop();
        m_msgTf->setText(key(KOV_KEY("fialed to play record file")));
        return;
    }
    m_progressSlider->setEnabled(true);
    // A negative total would give a reversed range, so it is taken as 0.
    m_progressSlider->setRange(0, std::max(0, m_stream->totalFrames()));
    m_progressSlider->setValue(0);
}

void SdPlaybackController::onVideoData()
{
    if (m_closing)
        return;
    m_glLayer->update();
    // During a drag the handle is left to the operator; otherwise each new frame would pull it
    // away. The cap keeps a large count from turning negative: 3000000000 is shown as 2147483647.
    if (!m_progressSlider->isSliderDown())
        m_progressSlider->setValue(int(std::min<uint32_t>(m_stream->frameCount(), INT32_MAX)));
}

// ---------------------------------------------------------------------------------------------------
// Close

void SdPlaybackController::closeEvent(QCloseEvent* event)
{
    if (!m_closing)
        windowWillClose();
    event->accept();
}

// Must run only once, which the callers ensure by testing m_closing. Setting that flag first makes
// button handlers and tasks already posted to the main queue return without effect.
void SdPlaybackController::windowWillClose()
{
    m_closing = true;
    stopListening();
    // Copies for the queued task: the shared pointer keeps the device alive until the logout has
    // returned.
    const std::shared_ptr<CDevice> device = m_ipcDevice;
    const int64_t handle = m_deviceSdkId;
    QPointer<SdPlaybackController> self(this);
    // Behind what is queued: the stream stops, the login goes, then the window.
    m_streamQueue.async([this, self, device, handle] {
        // The stream is stopped before the login it was created with goes away. A handle of 0 or
        // less means there is no login to end.
        m_stream->stopPlay();
        if (handle > 0)
            DispatchCenter::logoutDeviceSync(device.get(), handle);
        DispatchQueue::main().async([self] {
            if (!self)
                return;
            // The layer's data is released on the main thread once the stream has stopped, and
            // only then is the window deleted.
            self->m_glLayer->freeData();
            self->deleteLater();
        });
    });
}
