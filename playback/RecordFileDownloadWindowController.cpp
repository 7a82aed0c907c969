/*
 * Shows recorder files in pages and downloads the ticked ones, one after another, on a worker
 * thread. The main thread owns the list, the ticks and the widgets; the worker starts each file at
 * the gateway and sleeps until the progress handler or a cancel wakes it. These three meet in the
 * current file, the event and the two flags guarded by m_downloadCondMutex. Texts for the table
 * travel back through the main queue. A run lasts from download() to workerEnded(), and until then
 * neither a new list nor a second run is accepted.
 */
#include "playback/RecordFileDownloadWindowController.h"

#include "admin/AdminDialogs.h"
#include "core/SLog/libSLog.h"
#include "core/helpers/WmAdditions.h"
#include "core/model/CDevice.h"
#include "core/widgets/CheckboxHeaderCell.h"
#include "core/widgets/KOVTableView.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* const kDatePattern = "dd/MM/YYYY HH:mm:ss";
constexpr int kStartTries = 4;

QString text(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }

// Two type codes stand for each kind of recording; a code outside these four leaves the type cell
// blank.
QString typeText(int8_t type)
{
    if (type == NVR_RECTYPE_NORMAL_1 || type == NVR_RECTYPE_NORMAL_2)
        return KOVLocalizedString(QStringLiteral("Normal Record"));
    if (type == NVR_RECTYPE_ALARM_1 || type == NVR_RECTYPE_ALARM_2)
        return KOVLocalizedString(QStringLiteral("Alarm Record"));
    return {};
}

QString dateText(uint32_t seconds)
{
    return WmAdditions::stringWithFormatter(
        QDateTime::fromSecsSinceEpoch(qint64(seconds)), QString::fromLatin1(kDatePattern));
}

} // namespace

// The order here is the column order of the table. The titles in buildWindow and the texts in
// fillRow are matched to it by position, so a new column has to be added at the same place in all
// three.
const QStringList& RecordFileDownloadWindowController::columnIdentifiers()
{
    static const QStringList identifiers = { QStringLiteral("checked"), QStringLiteral("num"),
        QStringLiteral("dev"), QStringLiteral("chn"), QStringLiteral("type"), QStringLiteral("st"),
        QStringLiteral("et"), QStringLiteral("size"), QStringLiteral("pro") };
    return identifiers;
}

// Gives -1 for an unknown identifier; cellText then finds no cell and returns an empty string.
int RecordFileDownloadWindowController::columnOf(const QString& identifier)
{
    return int(columnIdentifiers().indexOf(identifier));
}

RecordFileDownloadWindowController::RecordFileDownloadWindowController(
    DispatchCenter& gateway, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_gateway(gateway)
{
    // The widgets come first, since progress notifications end in updates of the table and
    // reloadData needs the model.
    buildWindow();
    // On the library's thread; the lock and the main queue take it from there.
    m_progressObserver = NotificationObserver(GatewayNotifications::kRecordFileDownloadProgress, nullptr,
        [this](const Notification& n) { handleDispatchCenterNotification(n); });
    reloadData();
}

RecordFileDownloadWindowController::~RecordFileDownloadWindowController()
{
    std::fprintf(stderr, "Running in %s,'%s'\n", "RecordFileDownloadWindowController", "dealloc");
    std::fflush(stderr);
    // Nothing the worker or the handler posts reaches the window from now on.
    m_life.reset();
    // The test is on m_workerRunning, not m_download, which is already false after a cancel. The
    // worker waits for a file's end without a time limit, so joining it without this wake-up could
    // block for good.
    if (m_workerRunning)
        cancelDownload();
    // Destroying a std::thread that is still joinable would end the program.
    if (m_worker.joinable())
        m_worker.join();
    m_progressObserver.reset();
}

void RecordFileDownloadWindowController::buildWindow()
{
    setWindowTitle(text(KOV_KEY("RecordFileDownload_Title")));
    resize(980, 640);
    auto* layout = new QVBoxLayout(this);

    m_tableView = new KOVTableView(this);
    m_model = new QStandardItemModel(0, int(columnIdentifiers().size()), this);
    static const char* const titles[]
        = { "", KOV_KEY("RecordFileDownload_Num"), KOV_KEY("RecordFileDownload_Device"),
              KOV_KEY("RecordFileDownload_Channel"), KOV_KEY("RecordFileDownload_Type"),
              KOV_KEY("RecordFileDownload_Start"), KOV_KEY("RecordFileDownload_End"),
              KOV_KEY("RecordFileDownload_Size"), KOV_KEY("RecordFileDownload_Progress") };
    // Starts at 1 because column 0 carries the header checkbox and gets an item without text
    // below.
    for (int c = 1; c < int(std::size(titles)); ++c)
        m_model->setHorizontalHeaderItem(c, new QStandardItem(text(titles[c])));
    m_model->setHorizontalHeaderItem(0, new QStandardItem());
    m_header = new CheckboxHeaderCell(Qt::Horizontal, m_tableView);
    m_tableView->setHorizontalHeader(m_header);
    m_tableView->setModel(m_model);
    m_header->setCheckboxSection(columnOf(QStringLiteral("checked")));
    // A QHeaderView made by hand is not clickable by default, and without this sectionClicked
    // would not be emitted and the tick-all box would do nothing.
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setExtendedDelegate(this);
    m_tableView->setColumnWidth(0, 28);
    m_tableView->setColumnWidth(columnOf(QStringLiteral("num")), 48);
    m_tableView->setColumnWidth(columnOf(QStringLiteral("dev")), 140);
    m_tableView->setColumnWidth(columnOf(QStringLiteral("chn")), 60);
    m_tableView->setColumnWidth(columnOf(QStringLiteral("st")), 150);
    m_tableView->setColumnWidth(columnOf(QStringLiteral("et")), 150);
    connect(m_header, &QHeaderView::sectionClicked, this,
        [this](int section) { tableViewDidClickTableColumn(section); });
    layout->addWidget(m_tableView, 1);

    auto* pages = new QHBoxLayout;
    m_lastPageBtn = new QPushButton(text(KOV_KEY("RecordFileDownload_LastPage")), this);
    m_nextPageBtn = new QPushButton(text(KOV_KEY("RecordFileDownload_NextPage")), this);
    m_curPageTF = new QLineEdit(this);
    m_curPageTF->setFixedWidth(56);
    m_curPageTF->setValidator(new QIntValidator(0, 999999, m_curPageTF));
    auto* of = new QLabel(QStringLiteral("/"), this);
    m_pageCntTF = new QLabel(this);
    auto* jumpBtn = new QPushButton(text(KOV_KEY("RecordFileDownload_Jump")), this);
    connect(m_lastPageBtn, &QPushButton::clicked, this, [this] { lastPage(); });
    connect(m_nextPageBtn, &QPushButton::clicked, this, [this] { nextPage(); });
    connect(jumpBtn, &QPushButton::clicked, this, [this] { jump(); });
    connect(m_curPageTF, &QLineEdit::returnPressed, this, [this] { jump(); });
    pages->addWidget(m_lastPageBtn);
    pages->addWidget(m_curPageTF);
    pages->addWidget(of);
    pages->addWidget(m_pageCntTF);
    pages->addWidget(m_nextPageBtn);
    pages->addWidget(jumpBtn);
    pages->addStretch(1);
    layout->addLayout(pages);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(text(KOV_KEY("RecordFileDownload_Folder")), this));
    m_destPathTF = new QLabel(this);
    m_destPathTF->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(m_destPathTF, 1);
    m_downloadBtn = new QPushButton(this);
    m_downloadBtn->setMinimumWidth(110);
    connect(m_downloadBtn, &QPushButton::clicked, this, [this] { download(); });
    bottom->addWidget(m_downloadBtn);
    layout->addLayout(bottom);
    updateDownloadButton();
}

// ---------------------------------------------------------------------------------------------------
// The list and its pages

bool RecordFileDownloadWindowController::setRecordFilesInfo(const RecordDownloadItems& items)
{
    // The worker holds the ticked items of its run; the list stays until it has ended.
    if (m_download || m_workerRunning)
        return false;
    // Newest recording first; the stable sort keeps files with the same start time in the order
    // they came. Only pointers are sorted, so the caller's items are the ones ticked and updated
    // later.
    m_recordFilesInfo = items;
    std::stable_sort(m_recordFilesInfo.begin(), m_recordFilesInfo.end(),
        [](const auto& a, const auto& b) { return a->node.start > b->node.start; });
    // Rounds up to whole pages: if kPageSize were 20, 41 files would give (41 + 19) / 20 = 3
    // pages, 40 files 2, and an empty list 0.
    m_pageCnt = (uint64_t(m_recordFilesInfo.size()) + kPageSize - 1) / kPageSize;
    m_pageCntTF->setText(QString::number(m_pageCnt));
    // Page 0 is refused only when there are no pages, that is, for an empty list.
    if (!setCurPage(0)) {
        // No page at all: an empty page, not the rows of the last list.
        m_curPage = 0;
        m_curPageFileInfos.clear();
        m_curPageTF->setText(QStringLiteral("0"));
        if (m_header->getState())
            m_header->onClick();
        reloadData();
    }
    return true;
}

// Takes a page index from 0 and shows it from 1. An index past the end returns false and changes
// nothing, which nextPage relies on at the last page. m_curPage must be set before the reload,
// because fillRow computes the row numbers from it.
bool RecordFileDownloadWindowController::setCurPage(uint64_t page)
{
    if (page >= m_pageCnt)
        return false;
    m_curPage = page;
    // The last page may be short, so its length is cut to the files that are left. The page list
    // shares its items with the full list, so ticks survive paging.
    const auto first = qsizetype(page * kPageSize);
    m_curPageFileInfos
        = m_recordFilesInfo.mid(first, std::min<qsizetype>(kPageSize, m_recordFilesInfo.size() - first));
    m_curPageTF->setText(QString::number(page + 1));
    // The header box speaks for the shown page only, so a ticked one is clicked off on a page
    // change; the files' own ticks are left alone.
    if (m_header->getState())
        m_header->onClick();
    reloadData();
    return true;
}

void RecordFileDownloadWindowController::lastPage()
{
    // The page number is unsigned, so 0 - 1 would wrap to a huge value.
    if (m_curPage > 0)
        setCurPage(m_curPage - 1);
}

void RecordFileDownloadWindowController::nextPage() { setCurPage(m_curPage + 1); }

void RecordFileDownloadWindowController::jump()
{
    bool ok = false;
    const qlonglong page = m_curPageTF->text().trimmed().toLongLong(&ok);
    // The validator lets through 0 and numbers beyond the last page, so the range is checked here;
    // a typed 3 becomes index 2. A refused entry stays in the field and the page does not change.
    if (ok && page >= 1 && uint64_t(page) <= m_pageCnt)
        setCurPage(uint64_t(page - 1));
}

// Fits the row count to the page first, so rows left from a longer page go away, then replaces the
// cells of each remaining row.
void RecordFileDownloadWindowController::reloadData()
{
    m_model->setRowCount(int(m_curPageFileInfos.size()));
    for (int row = 0; row < m_curPageFileInfos.size(); ++row)
        fillRow(row, *m_curPageFileInfos[row]);
}

void RecordFileDownloadWindowController::reloadRow(int row)
{
    if (row >= 0 && row < m_curPageFileInfos.size())
        fillRow(row, *m_curPageFileInfos[row]);
}

// Builds fresh cells for one row; setItem hands them to the model, which deletes the ones they
// replace. Row numbers run on across pages: with 20 files a page, row 0 of page index 2 shows 0 +
// 2 * 20 + 1 = 41. Channels are counted from 0 in the record and shown from 1, and a size of
// 2621440 bytes reads 2.50MB.
void RecordFileDownloadWindowController::fillRow(int row, const RecordDownloadItem& item)
{
    const NvrRecordNode& node = item.node;
    const QString texts[] = {
        QString(),
        QString::number(uint64_t(row) + m_curPage * kPageSize + 1),
        item.dev ? item.dev->name : QString(),
        QString::number(int(node.channel) + 1),
        typeText(node.type),
        dateText(node.start),
        dateText(node.end),
        QString::asprintf("%.2fMB", double(node.size) / 1048576.0),
        item.pro,
    };
    for (int column = 0; column < int(std::size(texts)); ++column) {
        auto* cell = new QStandardItem(texts[column]);
        cell->setEditable(false);
        cell->setSelectable(false);
        // The box is only drawn: the item is not user-checkable, so Qt does not flip it on a
        // click. The tick lives in the RecordDownloadItem and is changed by tableviewCellAction.
        if (column == 0)
            cell->setData(item.checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        m_model->setItem(row, column, cell);
    }
}

// Reads back what the table shows; the tick column has no text and is given as "1" or "0".
QString RecordFileDownloadWindowController::cellText(int row, const QString& identifier) const
{
    const QStandardItem* cell = m_model->item(row, columnOf(identifier));
    if (!cell)
        return {};
    if (identifier == QLatin1String("checked"))
        return cell->data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("1")
                                                                     : QStringLiteral("0");
    return cell->text();
}

void RecordFileDownloadWindowController::tableViewDidClickedRow(KOVTableView*, int row)
{
    tableviewCellAction(row);
}

// Flips the tick in the item first and then redraws the row from it. A row outside the page is
// ignored. During a run this does not alter what is downloaded, as the worker has its own list.
void RecordFileDownloadWindowController::tableviewCellAction(int row)
{
    if (row < 0 || row >= m_curPageFileInfos.size())
        return;
    RecordDownloadItem& item = *m_curPageFileInfos[row];
    item.checked = !item.checked;
    reloadRow(row);
}

void RecordFileDownloadWindowController::tableViewDidClickTableColumn(int column)
{
    if (column != columnOf(QStringLiteral("checked")))
        return;
    // The header is clicked before its state is read, so the new state is what goes to the files.
    // Files on other pages keep their ticks.
    m_header->onClick();
    const bool state = m_header->getState();
    for (const auto& item : std::as_const(m_curPageFileInfos))
        item->checked = state;
    reloadData();
}

// ---------------------------------------------------------------------------------------------------
// Runs

void RecordFileDownloadWindowController::updateDownloadButton()
{
    // Three states: idle shows Download, enabled; a run shows Cancel, enabled; a cancelled run
    // whose worker has not ended shows Download, disabled.
    m_downloadBtn->setText(text(m_download ? KOV_KEY("Cancel") : KOV_KEY("Download")));
    // From a cancel until the worker has ended, no new run.
    m_downloadBtn->setEnabled(m_download || !m_workerRunning);
}

void RecordFileDownloadWindowController::setDownload(bool download)
{
    m_download = download;
    updateDownloadButton();
}

// Serves as both start and cancel, depending on m_download. A start gathers the ticked files of
// all pages, asks for a folder, marks the files as waiting and launches the worker; with no ticked
// file or no folder it stops before any run state is changed.
void RecordFileDownloadWindowController::download()
{
    if (m_download) {
        cancelDownload();
        return;
    }
    if (m_workerRunning)
        return;
    RecordDownloadItems ticked;
    for (const auto& item : std::as_const(m_recordFilesInfo)) {
        // Clears the text of every file, ticked or not, so results of the previous run do not
        // stand beside those of the new one.
        item->pro.clear();
        if (item->checked)
            ticked.append(item);
    }
    reloadData();
    if (ticked.isEmpty()) {
        AdminDialogs::shared().alert(this,
            { text(KOV_KEY("RecordFileDownload_NoFile_Selected")), QString(), AdminDialogs::Style::Warning,
                { text(KOV_KEY("OK")) } });
        return;
    }
    const QString folder
        = AdminDialogs::shared().chooseFolder(this, text(KOV_KEY("RecordFileDownload_ChooseFolder")),
            m_destPath.isEmpty() ? Paths::movies() : m_destPath);
    if (folder.isEmpty())
        return;
    // The folder is kept with a trailing slash, "/a/b" becoming "/a/b/", and is offered as the
    // starting point next time.
    m_destPath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    m_destPathTF->setText(m_destPath);
    for (const auto& item : std::as_const(ticked))
        item->pro = text(KOV_KEY("NVR_RECORD_DOWNLOAD_WAIT"));
    reloadData();
    // Assigning a new thread over a joinable one would end the program.
    if (m_worker.joinable())
        m_worker.join(); // ended already: its last act was to tell the main queue
    m_workerRunning = true;
    setDownload(true);
    {
        // Reset before the worker runs, so a cancel pressed at once is not lost.
        std::lock_guard lock(m_downloadCondMutex);
        m_cancel = false;
        m_trigged = false;
    }
    // The worker gets copies of the list and the path; the items themselves are shared, so its
    // texts reach the rows on screen.
    m_worker = std::thread([this, ticked, destPath = m_destPath] { downloadRoutine(ticked, destPath); });
}

// Only asks the worker to stop and returns at once; the button stays disabled until workerEnded.
// The event overwrites a Done or Failed the worker has not yet taken, so the cancel wins.
void RecordFileDownloadWindowController::cancelDownload()
{
    {
        std::lock_guard lock(m_downloadCondMutex);
        m_trigged = true;
        m_downloadEvent = RecordDownloadEventCancelled;
    }
    m_downloadCond.notify_all();
    setDownload(false);
}

// Runs on the worker thread and handles the files in list order. A refused start or a failed file
// ends the whole run, while a cancel lets the loop go on so that each remaining file gets its
// cancel text without being started.
void RecordFileDownloadWindowController::downloadRoutine(RecordDownloadItems items, QString destPath)
{
    SLog_Log(0, __FILE__, __LINE__, "downloadRoutine");
    // Lives for the whole run, because the gateway is given a pointer into it for each file.
    const QByteArray path = destPath.toUtf8();
    // Reads shared fields, so it may be called only with m_downloadCondMutex held, as wait_for
    // does.
    const auto cancelPending
        = [this] { return m_trigged && m_downloadEvent == RecordDownloadEventCancelled; };
    for (int index = 0; index < items.size(); ++index) {
        const std::shared_ptr<RecordDownloadItem>& item = items[index];
        bool cancelled = false;
        {
            std::lock_guard lock(m_downloadCondMutex);
            // Set before the download is started, since progress may be reported before the start
            // call returns and the handler needs to know which file it belongs to.
            m_curDownloadFile = item;
            cancelled = m_cancel;
        }
        SLog_Log(0, __FILE__, __LINE__, "downloadRoutine index=%d %08x cancel=%d", index,
            unsigned(item->node.fileId), int(cancelled));
        if (cancelled) {
            updateDownloadProgress(text(KOV_KEY("Cancel")), item);
            continue;
        }
        const CDevice* device = item->dev.get();
        m_gateway.setDownloadPath(path.constData(), device);
        bool started = false;
        bool cancelledWhileRetrying = false;
        // Each refused start is followed by a pause, the last one too: four refusals take four
        // times m_retryWait before the time-out text appears, and a cancel is still noticed in the
        // fourth pause.
        for (int attempt = 0; attempt < kStartTries && !started; ++attempt) {
            started = m_gateway.downloadRecordFile(item->node, 1, device);
            if (started)
                break;
            // The pause after a refused start ends early for a cancel.
            std::unique_lock lock(m_downloadCondMutex);
            if (m_downloadCond.wait_for(lock, m_retryWait, cancelPending)) {
                cancelledWhileRetrying = true;
                // The trigger is used up here; m_cancel carries the cancel on to the files that
                // follow.
                m_trigged = false;
                m_cancel = true;
                break;
            }
        }
        if (cancelledWhileRetrying) {
            updateDownloadProgress(text(KOV_KEY("Cancel")), item);
            continue;
        }
        if (!started) {
            updateDownloadProgress(text(KOV_KEY("KOV_TimeOut")), item);
            break;
        }
        RecordDownloadEvent event = RecordDownloadEventCancelled;
        {
            std::unique_lock lock(m_downloadCondMutex);
            // The condition is tested before sleeping, so an end reported between the start and
            // this wait is not missed. There is no time limit: only the handler or cancelDownload
            // lets the worker go on.
            m_downloadCond.wait(lock, [this] { return m_trigged; });
            event = m_downloadEvent;
            m_trigged = false;
            if (event == RecordDownloadEventCancelled)
                m_cancel = true;
        }
        // The gateway is called without the lock: the progress handler takes it on the library's thread.
        if (event == RecordDownloadEventCancelled) {
            m_gateway.downloadCancel(device);
            updateDownloadProgress(text(KOV_KEY("Cancel")), item);
            SLog_Log(0, __FILE__, __LINE__, "截获取消事件");
        } else if (event == RecordDownloadEventFailed) {
            SLog_Log(0, __FILE__, __LINE__, "截获异常事件");
            break;
        } else {
            SLog_Log(0, __FILE__, __LINE__, "截获下载完成事件");
        }
    }
    {
        // From here on a late progress report finds no file to write to.
        std::lock_guard lock(m_downloadCondMutex);
        m_curDownloadFile.reset();
    }
    std::weak_ptr<int> life = m_life;
    // The end is handled on the main thread because it touches widgets and joins this thread,
    // which cannot join itself.
    DispatchQueue::main().async([this, life] {
        if (life.lock())
            workerEnded();
    });
}

// The join is short, as posting this call was the worker's last step. Since download() refuses to
// start while m_workerRunning is set, the call cannot belong to an earlier run than the current
// one.
void RecordFileDownloadWindowController::workerEnded()
{
    if (m_worker.joinable())
        m_worker.join();
    m_workerRunning = false;
    setDownload(false);
}

// Turns a progress value into a text for the current file and, at its end, into an event for the
// worker. For example, 42.7 shows "42%", 100.5 is cut to 100 and counts as done, and -3 or NaN
// becomes -1 and counts as failed.
void RecordFileDownloadWindowController::handleDispatchCenterNotification(const Notification& notification)
{
    const double progress = notification.userInfo.value(GatewayNotifications::kProgress).toDouble();
    // Truncated to a whole percent; a value that is no number, or outside 0 .. 100, is a failure.
    const bool inRange = progress > -1.0 && progress < 101.0;
    const int p = inRange ? int(progress) : -1;
    QString shown;
    std::shared_ptr<RecordDownloadItem> item;
    bool signal = false;
    {
        std::lock_guard lock(m_downloadCondMutex);
        // A cancel not yet taken by the worker stays what the file's end is.
        const bool cancelPending = m_trigged && m_downloadEvent == RecordDownloadEventCancelled;
        if (p > 100 || p < 0) {
            shown = text(KOV_KEY("Failed"));
            if (!cancelPending)
                m_downloadEvent = RecordDownloadEventFailed;
            m_trigged = signal = true;
        } else if (p == 100) {
            shown = text(KOV_KEY("Done"));
            if (!cancelPending)
                m_downloadEvent = RecordDownloadEventDone;
            m_trigged = signal = true;
        } else {
            shown = QStringLiteral("%1%").arg(p);
        }
        // Once the worker has taken a cancel, later reports get no file and so cannot replace its
        // cancel text.
        if (!m_cancel)
            item = m_curDownloadFile;
    }
    // Notified after the lock is released, so the woken worker does not have to wait for it at
    // once.
    if (signal)
        m_downloadCond.notify_all();
    if (item)
        updateDownloadProgress(shown, item);
}

// May be called from any thread: the item's text is written only in the posted block, on the main
// thread. A file on another page is not found in the current one, but its text is kept and appears
// when that page is opened.
void RecordFileDownloadWindowController::updateDownloadProgress(
    const QString& shown, const std::shared_ptr<RecordDownloadItem>& item)
{
    std::weak_ptr<int> life = m_life;
    DispatchQueue::main().async([this, life, shown, item] {
        if (!life.lock())
            return;
        item->pro = shown;
        const auto row = m_curPageFileInfos.indexOf(item);
        if (row >= 0)
            reloadRow(int(row));
    });
}

// ---------------------------------------------------------------------------------------------------
// Closing

void RecordFileDownloadWindowController::exitAction()
{
    // A cancelled run that is still winding down does not prevent hiding, because m_download is
    // already false. During an active run the alert only informs; it stops nothing.
    if (!m_download) {
        hide();
        return;
    }
    AdminDialogs::shared().alert(this,
        { text(KOV_KEY("RecordFileDownload_Downloading")),
            text(KOV_KEY("RecordFileDownload_Stop_Downloading")), AdminDialogs::Style::Warning,
            { text(KOV_KEY("OK")) } });
}

void RecordFileDownloadWindowController::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open while a run is active; the user has to cancel it or
    // let it end first.
    if (m_download) {
        event->ignore();
        exitAction();
        return;
    }
    QWidget::closeEvent(event);
}
