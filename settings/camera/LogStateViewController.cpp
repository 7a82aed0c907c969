/*
 * Shows a camera's log one page at a time in a read-only table. Pressing a paging button changes
 * the page in m_paging and calls fetch, which empties the table, reads the entries at the new
 * offset and refills the rows from m_dataSource. The table has no data of its own: reloadTable
 * asks cellText for the text, and cellText combines the stored fields with the page number. The
 * header and page texts are set after an answer with entries, once the page count is known.
 */
#include "settings/camera/LogStateViewController.h"

#include "platform/foundation/Localization.h"
#include "sdk/include/TarvexNetSDK.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/DeviceText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// These identifiers pair by position with kTitles, and cellText compares against them by index. A
// new column needs an entry in both arrays, a higher kColumnCount and a branch in cellText.
const char* const kColumns[] = { "LogCell1", "LogCell2", "LogCell3", "LogCell4", "LogCell5" };
const char* const kTitles[] = { KOV_KEY("LogState_Cell_Serial"), KOV_KEY("LogState_Cell_Time"),
    KOV_KEY("LogState_Cell_Username"), KOV_KEY("LogState_Cell_IP"), KOV_KEY("LogState_Cell_Log") };
constexpr int kColumnCount = 5;

} // namespace

LogStateViewController::LogStateViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString LogStateViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("LogState_Title"));
}

std::uint64_t LogStateViewController::option() const { return SVCOptionRefresh; }

void LogStateViewController::loadView()
{
    auto* layout = new QVBoxLayout(this);
    const LogPaging::Widgets w = LogPaging::makeWidgets(
        this, layout, kColumnCount, KOVLocalizedString(QStringLiteral("LogState_Go_Page")));
    m_logStateTV = w.table;
    m_totalLabel = w.total;
    m_perBtn = w.previous;
    m_curPageLab = w.page;
    m_nextBtn = w.next;
    m_nubTextField = w.field;
    m_goBtn = w.go;
    connect(m_perBtn, &QPushButton::clicked, this, [this] { searchAction(LogPaging::Previous); });
    connect(m_nextBtn, &QPushButton::clicked, this, [this] { searchAction(LogPaging::Next); });
    connect(m_goBtn, &QPushButton::clicked, this, [this] { searchAction(LogPaging::GoTo); });
    std::fprintf(stderr, "Log state viewDidLoad\n");
}

void LogStateViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    m_perBtn->setText(KOVLocalizedString(QStringLiteral("LogState_Previous_Page")));
    m_nextBtn->setText(KOVLocalizedString(QStringLiteral("LogState_Next_Page")));
    // The paging controls stay hidden until an answer reports at least two pages.
    m_perBtn->hide();
    m_nextBtn->hide();
    m_curPageLab->hide();
}

void LogStateViewController::fetch()
{
    std::fprintf(stderr, "Session fetch\n");
    // No stale row stays while the page loads.
    m_dataSource.clear();
    // The row count comes from m_dataSource, so the list has to be cleared before this call for
    // the table to end up empty.
    reloadTable();
    // The page is worked out here, on the main thread, when the read starts.
    const int offset = m_paging.requestOffset();
    // The request part captures only the offset, by value, and reaches the device through its
    // context. The pane's members are touched only in the second function, which takes the
    // finished page.
    fetchWith<Page>(
        [offset](const RequestContext& context) -> std::optional<Page> {
            LogSearchParam query { offset, LogPaging::kPageSize };
            auto answer = std::make_unique<LogResult>();
            // The first pointer is the query and the second the record to fill. The block holds
            // just the address of this array, so the query, the answer and the array must live
            // until getConfig returns.
            void* pair[2] = { &query, answer.get() };
            NetConfigParam block {};
            block.slot[0] = pair;
            if (!context.center.getConfig(&block, NET_CFG_SYSTEM_LOG, &context.device))
                return std::nullopt;
            Page page;
            page.totalCnt = answer->totalCnt;
            // The device's count is capped before it is used as an index. A negative count runs
            // the loop zero times.
            const int count = std::min(answer->curCnt, LOG_RESULT_MAX);
            for (int i = 0; i < count; ++i) {
                const QString entry = DeviceText::fromUtf8(answer->log[i]);
                std::fprintf(stderr, "logStr = %s\n", entry.toUtf8().constData());
                page.entries.push_back(LogPaging::fields(entry));
            }
            return page;
        },
        [this](Page& page) {
            m_dataSource = std::move(page.entries);
            reloadTable();
            if (m_dataSource.empty())
                return; // the page texts and the paging controls keep their state
            // The count must be stored before the test for two pages and before setHeaderView,
            // which both use totalPage. With 11 entries it is 2 and the paging buttons appear.
            m_paging.setTotal(page.totalCnt);
            if (m_paging.totalPage() >= 2) {
                m_perBtn->show();
                m_nextBtn->show();
                m_curPageLab->show();
            }
            setHeaderView();
        });
}

void LogStateViewController::searchAction(int tag)
{
    // The button is looked up only for the trace line below; the paging itself goes by the tag.
    const QPushButton* sender = tag == LogPaging::Previous ? m_perBtn.data()
        : tag == LogPaging::Next                           ? m_nextBtn.data()
                                                           : m_goBtn.data();
    std::fprintf(
        stderr, "search sender = %d, title = %s\n", tag, sender ? sender->text().toUtf8().constData() : "");
    m_paging.searchAction(tag, m_nubTextField ? m_nubTextField->text() : QString(), *this);
    std::fprintf(stderr, "offsetPage = %d\n", m_paging.offsetPage());
    // The read also follows a refused or impossible move, so the current page is then loaded
    // again.
    fetch();
}

void LogStateViewController::setHeaderView()
{
    QString total = KOVLocalizedString(QStringLiteral("LogState_Page_Lab"));
    // The localized text carries XXXX where the page count goes.
    total.replace(QStringLiteral("XXXX"), QString::number(m_paging.totalPage()));
    m_totalLabel->setText(total);
    m_curPageLab->setText(QString::number(m_paging.offsetPage()));
    QStringList titles;
    for (int i = 0; i < kColumnCount; ++i)
        titles.append(KOVLocalizedString(QString::fromLatin1(kTitles[std::min(i, 4)])));
    m_logStateTV->setHorizontalHeaderLabels(titles);
}

QString LogStateViewController::cellText(const QString& identifier, int row) const
{
    // A row outside the stored page gives an empty text, which also keeps the index below in
    // range.
    if (row < 0 || row >= numberOfRows())
        return {};
    const QStringList& fields = m_dataSource[size_t(row)];
    // The serial is computed from the page and the row: row 2 of page 3 gives 2 * 10 + 2 + 1 = 23.
    // The other columns come from the entry's fields, so column n shows field n - 1 when counted
    // from 0.
    if (identifier == QLatin1String(kColumns[0]))
        return QString::number(m_paging.serial(row));
    if (identifier == QLatin1String(kColumns[1]))
        return LogPaging::timeText(fields.value(0));
    if (identifier == QLatin1String(kColumns[2]))
        return fields.value(1);
    if (identifier == QLatin1String(kColumns[3]))
        return LogPaging::longToIP(fields.value(2));
    if (identifier == QLatin1String(kColumns[4]))
        return LogPaging::typeText(fields.value(3));
    return {};
}

void LogStateViewController::reloadTable()
{
    LogPaging::fillTable(m_logStateTV, numberOfRows(), kColumns,
        [this](const QString& identifier, int row) { return cellText(identifier, row); });
}
