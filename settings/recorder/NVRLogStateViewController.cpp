/*
 * Turns the operator's choices into one log query and its answer into table rows. loadView builds
 * the controls, and viewDidLoad then fills in their texts, the day and the channel list. A button
 * press goes to searchAction, which takes the time span, channel mask, type mask and page from the
 * controls and m_paging, sends them through lookupWith and stores the entries in m_dataSource.
 * reloadTable then draws each cell through cellText, which decodes the raw parts of an entry.
 * Because rows are read from m_dataSource at drawing time, each change to it has to be followed by
 * reloadTable.
 */
#include "settings/recorder/NVRLogStateViewController.h"

#include "core/SLog/libSLog.h"
#include "core/model/CDevice.h"
#include "platform/foundation/Localization.h"
#include "sdk/include/TarvexNetSDK.h"
#include "settings/recorder/RecorderConfig.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column identifiers from left to right. kTitles follows the same order, and cellText picks the
// part of an entry by these identifiers, so moving a column means changing all three together.
const char* const kColumns[NVRLogStateViewController::kColumnCount]
    = { "NVRLogCell1", "NVRLogCell2", "NVRLogCell3", "NVRLogCell4", "NVRLogCell5", "NVRLogCell6" };
const char* const kTitles[NVRLogStateViewController::kColumnCount] = { KOV_KEY("NVRLogState_Cell_Serial"),
    KOV_KEY("NVRLogState_Cell_Chn"), KOV_KEY("NVRLogState_Cell_Time"), KOV_KEY("NVRLogState_Cell_Username"),
    KOV_KEY("NVRLogState_Cell_IP"), KOV_KEY("NVRLogState_Cell_Log") };
// Channel texts of the bit values 1, 2, 4 .. 256.
const char* const kChannels[]
    = { KOV_KEY("NVRLogState_Chn1"), KOV_KEY("NVRLogState_Chn2"), KOV_KEY("NVRLogState_Chn3"),
          KOV_KEY("NVRLogState_Chn4"), KOV_KEY("NVRLogState_Chn5"), KOV_KEY("NVRLogState_Chn6"),
          KOV_KEY("NVRLogState_Chn7"), KOV_KEY("NVRLogState_Chn8"), KOV_KEY("NVRLogState_Chn9") };
// Log type texts of the bit values 1, 2, 4 .. 4096.
const char* const kTypes[] = { KOV_KEY("NVRLogState_LogType_IO"), KOV_KEY("NVRLogState_LogType_Motion"),
    KOV_KEY("NVRLogState_LogType_Videoloss"), KOV_KEY("NVRLogState_LogType_Diskerror"),
    KOV_KEY("NVRLogState_LogType_Disklost"), KOV_KEY("NVRLogState_LogType_HDDfull"),
    KOV_KEY("NVRLogState_LogType_Formatting"), KOV_KEY("NVRLogState_LogType_Login"),
    KOV_KEY("NVRLogState_LogType_Parametersettings"), KOV_KEY("NVRLogState_LogType_Processrestart"),
    KOV_KEY("NVRLogState_LogType_Systemrestart"), KOV_KEY("NVRLogState_LogType_Backup"),
    KOV_KEY("NVRLogState_LogType_Videooperation") };
// The log type pop-up's items and their masks.
const char* const kLogTypes[]
    = { KOV_KEY("NVRLogState_Alarm"), KOV_KEY("NVRLogState_Operation"), KOV_KEY("NVRLogState_AllLogs") };
// Parallel to kLogTypes: the pop-up's item number is the index here, so both lists must keep one
// order.
const std::int32_t kLogTypeMasks[] = { NVR_LOG_TYPE_ALARM, NVR_LOG_TYPE_OPERATION, NVR_LOG_TYPE_ALL };
// Index of the all-logs entry, which is also the last one; alartValue uses it as upper bound and
// as fallback.
constexpr int kAllLogs = 2;
// The channel mask is a 32-bit integer with one bit for each channel, so no channel above 32 can
// be expressed.
constexpr int kMaskChannels = 32;
// Used both to write the date button's text and to parse it back in timeOfDay, so it must stay a
// format that reads back to the same day.
const char* const kDayFormat = "yyyy-MM-dd";

// The index of the single bit of `value` below `count` bits, -1 for any other value.
int singleBit(std::int64_t value, int count)
{
    // The whole value is compared, not tested bit by bit: 4 gives 2, while 6 (two bits set) and 0
    // give -1. The shift is done in 64 bits to match the value's type.
    for (int i = 0; i < count; ++i) {
        if (value == (std::int64_t(1) << i))
            return i;
    }
    return -1;
}

// Reads a decimal number from a part of an entry, ignoring blanks around it. Empty, non-numeric or
// out-of-range text gives 0, which is no single bit, so stringChn then shows nothing and
// stringAlarm its text for unknown types.
std::int64_t integerPart(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

} // namespace

NVRLogStateViewController::NVRLogStateViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString NVRLogStateViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("NVRLogState_Title"));
}

void NVRLogStateViewController::loadView()
{
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QGridLayout;
    m_chnLab = new QLabel(this);
    m_chnButton = new QComboBox(this);
    m_logTypeLab = new QLabel(this);
    m_logTypeButton = new QComboBox(this);
    m_dateLab = new QLabel(this);
    m_dateButton = new QPushButton(this);
    choices->addWidget(m_chnLab, 0, 0);
    choices->addWidget(m_chnButton, 0, 1);
    choices->addWidget(m_logTypeLab, 0, 2);
    choices->addWidget(m_logTypeButton, 0, 3);
    choices->addWidget(m_dateLab, 0, 4);
    choices->addWidget(m_dateButton, 0, 5);
    m_startTimeLab = new QLabel(this);
    m_endTimeLab = new QLabel(this);
    auto* start = new QHBoxLayout;
    auto* end = new QHBoxLayout;
    // Boxes 0 to 2 are the start's hour, minute and second, and boxes 3 to 5 the end's; timeOfDay
    // relies on this grouping.
    for (int i = 0; i < 6; ++i) {
        m_time[i] = new QComboBox(this);
        // Hours 0..23, minutes and seconds 0..59: item i stands for the value i.
        setControlWithRange(m_time[i], 0, i % 3 == 0 ? 24 : 60);
        (i < 3 ? start : end)->addWidget(m_time[i]);
    }
    choices->addWidget(m_startTimeLab, 1, 0);
    choices->addLayout(start, 1, 1, 1, 2);
    choices->addWidget(m_endTimeLab, 1, 3);
    choices->addLayout(end, 1, 4, 1, 1);
    m_searchButton = new QPushButton(this);
    choices->addWidget(m_searchButton, 1, 5);
    layout->addLayout(choices);

    // The result table and the paging row come from LogPaging; the pointers are kept here so that
    // the texts, the connections and the accessors can reach them.
    const LogPaging::Widgets w = LogPaging::makeWidgets(
        this, layout, kColumnCount, KOVLocalizedString(QStringLiteral("NVRLogState_Go_Page")));
    m_nvrLogStateTV = w.table;
    m_totalLabel = w.total;
    m_preBtn = w.previous;
    m_curPageLab = w.page;
    m_nextBtn = w.next;
    m_nubTextField = w.field;
    m_goBtn = w.go;

    // The paging buttons and Search share one action, and the tag alone tells it whether to move
    // within the result or start again at the beginning.
    connect(m_preBtn, &QPushButton::clicked, this, [this] { searchAction(PreviousTag); });
    connect(m_nextBtn, &QPushButton::clicked, this, [this] { searchAction(NextTag); });
    connect(m_goBtn, &QPushButton::clicked, this, [this] { searchAction(GoToTag); });
    connect(m_searchButton, &QPushButton::clicked, this, [this] { searchAction(SearchTag); });
    connect(m_dateButton, &QPushButton::clicked, this, [this] { selectDate(); });
}

void NVRLogStateViewController::viewDidLoad()
{
    // The texts come before updateClockDateUI, which writes the day on the date button. A search
    // needs that text, because timeOfDay takes the day from it.
    SettingViewController::viewDidLoad();
    setSubView();
    updateClockDateUI();
}

void NVRLogStateViewController::setSubView()
{
    m_chnLab->setText(KOVLocalizedString(QStringLiteral("NVRLogState_Chn_Lab")));
    m_logTypeLab->setText(KOVLocalizedString(QStringLiteral("NVRLogState_LogType_Lab")));
    m_dateLab->setText(KOVLocalizedString(QStringLiteral("NVRLogState_Date_Lab")));
    m_startTimeLab->setText(KOVLocalizedString(QStringLiteral("NVRLogState_StartTime_Lab")));
    m_endTimeLab->setText(KOVLocalizedString(QStringLiteral("NVRLogState_EndTime_Lab")));
    m_preBtn->setText(KOVLocalizedString(QStringLiteral("NVRLogState_Previous_Page")));
    m_nextBtn->setText(KOVLocalizedString(QStringLiteral("NVRLogState_Next_Page")));
    m_searchButton->setText(KOVLocalizedString(QStringLiteral("NVRLogState_SearchButton")));
    QStringList types;
    for (const char* key : kLogTypes)
        types.append(KOVLocalizedString(QLatin1String(key)));
    setControlWithTitles(m_logTypeButton, types);
    // The pop-up starts on all logs, so a first search filters by type only if the operator asks
    // for it.
    m_logTypeButton->setCurrentIndex(kAllLogs);
    setHeaderView();
    tableViewHeaderTitle();
}

void NVRLogStateViewController::tableViewHeaderTitle()
{
    QStringList titles;
    for (const char* key : kTitles)
        titles.append(KOVLocalizedString(QLatin1String(key)));
    m_nvrLogStateTV->setHorizontalHeaderLabels(titles);
}

// Shows the page count and current page held by m_paging. It has to run again after the paging
// state changes, since the labels don't follow it by themselves.
void NVRLogStateViewController::setHeaderView()
{
    QString total = KOVLocalizedString(QStringLiteral("NVRLogState_Page_Lab"));
    // The translated text carries XXXX where the number goes; a translation without it would show
    // no page count.
    total.replace(QStringLiteral("XXXX"), QString::number(m_paging.totalPage()));
    m_totalLabel->setText(total);
    m_curPageLab->setText(QString::number(m_paging.offsetPage()));
}

// Rebuilds the channel box so that the item number equals the channel number, with item 0 for all
// channels. chnValue depends on this. Without a device the box holds only the item for all.
void NVRLogStateViewController::setChnButtonItem()
{
    m_chnButton->clear();
    const int count = device() ? device()->channelCount : 0;
    if (count >= 0) {
        m_chnButton->addItem(KOVLocalizedString(QStringLiteral("NVRLogState_AllChn")));
        const QString chn = KOVLocalizedString(QStringLiteral("NVRLogState_Chn"));
        // The number is padded to two places with a blank, so channel 1 and channel 12 take the
        // same number of characters.
        for (int i = 1; i <= count; ++i)
            m_chnButton->addItem(chn + QStringLiteral("%1").arg(i, 2));
    }
    if (m_chnButton->count() > 0)
        m_chnButton->setCurrentIndex(0);
}

void NVRLogStateViewController::updateClockDateUI()
{
    // The day is a local date: today's, until the operator picks another.
    if (!m_clockDate.isValid())
        m_clockDate = QDate::currentDate();
    m_dateButton->setText(m_clockDate.toString(QString::fromLatin1(kDayFormat)));
    // This is the only place that fills the channel box, so it serves the first display as well as
    // a newly picked day.
    setChnButtonItem();
}

void NVRLogStateViewController::selectDate()
{
    // Built once and kept as a child of the pane, which deletes it; later presses only move and
    // show it again.
    if (!m_datePopover) {
        m_datePopover = new QFrame(this, Qt::Popup);
        m_datePopover->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(m_datePopover);
        layout->setContentsMargins(2, 2, 2, 2);
        m_datePicker = new QCalendarWidget(m_datePopover);
        m_datePicker->setGridVisible(true);
        layout->addWidget(m_datePicker);
        // Only a click by the operator emits this signal. The setSelectedDate call below doesn't,
        // so opening the calendar can't change the day by itself.
        connect(m_datePicker, &QCalendarWidget::clicked, this, [this](QDate day) {
            m_datePopover->hide();
            setClockDate(day);
        });
    }
    m_datePicker->setSelectedDate(m_clockDate.isValid() ? m_clockDate : QDate::currentDate());
    // The size must be settled before the position, because the limits below are worked out from
    // the pop-up's width and height.
    m_datePopover->adjustSize();
    // Next to the date button, within the pane.
    QPoint at = m_dateButton->mapTo(this, QPoint(0, m_dateButton->height()));
    // Pushes the pop-up left when it would stick out: in a pane 600 wide, a pop-up 250 wide under
    // a button at 500 goes to 350. The inner max keeps the upper limit from falling below 0 when
    // the pane is the smaller one, as std::clamp requires.
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - m_datePopover->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - m_datePopover->height())));
    // A pop-up is a window of its own, so it is placed in screen coordinates, not in those of the
    // pane.
    m_datePopover->move(mapToGlobal(at));
    m_datePopover->show();
}

void NVRLogStateViewController::setClockDate(const QDate& day)
{
    if (!day.isValid())
        return;
    m_clockDate = day;
    updateClockDateUI();
}

std::int32_t NVRLogStateViewController::chnValue() const
{
    const int item = m_chnButton ? m_chnButton->currentIndex() : 0;
    // The count is limited to 0..32 so that the shift below stays defined. With 8 channels, all
    // channels give (1 << 8) - 1 = 255; with 32 the shift itself would be undefined, so -1, all
    // bits set, is returned directly.
    const int count = std::clamp(device() ? device()->channelCount : 0, 0, kMaskChannels);
    if (item <= 0)
        return count == kMaskChannels ? -1 : std::int32_t((std::uint32_t(1) << count) - 1);
    // Such a channel has no bit in the mask, and shifting that far would be undefined, so no
    // channel is selected.
    if (item > kMaskChannels)
        return 0;
    // Item 3 is channel 3 and gives 1 << 2 = 4. The shift is unsigned so that channel 32 can use
    // the top bit.
    return std::int32_t(std::uint32_t(1) << (item - 1));
}

std::int32_t NVRLogStateViewController::alartValue() const
{
    const int item = m_logTypeButton ? m_logTypeButton->currentIndex() : kAllLogs;
    // A box with no selection reports -1, which counts as all logs here.
    return kLogTypeMasks[item >= 0 && item <= kAllLogs ? item : kAllLogs];
}

QString NVRLogStateViewController::stringChn(std::int64_t value)
{
    const int bit = singleBit(value, int(std::size(kChannels)));
    return bit < 0 ? QString() : KOVLocalizedString(QLatin1String(kChannels[bit]));
}

QString NVRLogStateViewController::stringAlarm(std::int64_t value)
{
    const int bit = singleBit(value, int(std::size(kTypes)));
    return KOVLocalizedString(QLatin1String(bit < 0 ? KOV_KEY("NVRLogState_LogType_Unknow") : kTypes[bit]));
}

QString NVRLogStateViewController::longToIP(const QString& value)
{
    // The cast to 32 bits keeps the low half, so a value the recorder wrote as negative still
    // works: -1 becomes 4294967295.
    return LogPaging::longToIP(std::uint32_t(std::uint64_t(integerPart(value))));
}

std::int64_t NVRLogStateViewController::timeOfDay(int first) const
{
    // `first` is 0 for the start and 3 for the end. The max turns a box without a selection (-1)
    // into 0, since a negative number would make the time invalid. Items 8, 30 and 0 give 08:30:00
    // local time on the chosen day.
    const QDate day = QDate::fromString(m_dateButton->text(), QString::fromLatin1(kDayFormat));
    const QTime time(std::max(m_time[first]->currentIndex(), 0),
        std::max(m_time[first + 1]->currentIndex(), 0), std::max(m_time[first + 2]->currentIndex(), 0));
    return QDateTime(day, time).toSecsSinceEpoch();
}

void NVRLogStateViewController::searchAction(int tag)
{
    // The times first: a span that is no span changes nothing, the page included.
    const std::int64_t start = timeOfDay(0);
    const std::int64_t end = timeOfDay(3);
    // Equal times are refused as well, and only the log records it. Returning here leaves the
    // paging, the table and a query already under way as they are.
    if (start >= end) {
        SLog_Log(1, __FILE__, __LINE__, "log search: start %lld not before end %lld", (long long)start,
            (long long)end);
        return;
    }
    // A new search starts at the beginning and drops a page number typed earlier; the other tags
    // let m_paging work out the move, using the typed text.
    if (tag == SearchTag) {
        m_nubTextField->clear();
        m_paging.resetPage();
    } else {
        m_paging.searchAction(tag, m_nubTextField->text(), *this);
    }
    NvrLogQuery query {};
    // m_paging counts in entries while the recorder wants a page number: with ten entries a page,
    // offset 20 asks for page 2.
    query.page = m_paging.requestOffset() / LogPaging::kPageSize;
    query.perPage = LogPaging::kPageSize;
    query.channelMask = chnValue();
    query.typeMask = alartValue();
    query.start = start;
    query.end = end;
    SLog_Log(0, __FILE__, __LINE__, "log search: page %d, channels %d, types %d", query.page,
        query.channelMask, query.typeMask);
    lookupWith<Page>(
        [query](const RequestContext& context) -> std::optional<Page> {
            // The work captures only the finished query, by value, and touches no control;
            // everything the operator chose was read before this point.
            const auto reply
                = RecorderConfig::exchangeWith(context, NVR_CFG_LOG_QUERY, query, RecorderConfig::kLongReply);
            // No reply at all is kept apart from a reply that lists nothing: the first leads to
            // the alert, the second to an empty table.
            if (!reply)
                return std::nullopt;
            Page page;
            page.totalCnt = reply->intValue(QStringLiteral("totalCnt"));
            // A refusal or an empty result leaves `listed` false, so the table is emptied while
            // m_paging is given no new total.
            if (reply->result() != 0 || page.totalCnt == 0)
                return page;
            page.listed = true;
            // The count is the recorder's word: no more than a page is read.
            const int count = std::clamp(reply->intValue(QStringLiteral("curCnt")), 0, LogPaging::kPageSize);
            // Entries arrive under the keys log0, log1 and so on. An absent key is skipped and the
            // following entries move up, so the table has no gaps.
            for (int i = 0; i < count; ++i) {
                const QString key = QStringLiteral("log%1").arg(i);
                if (reply->contains(key))
                    page.entries.push_back(reply->text(key).split(QLatin1Char('+')));
            }
            return page;
        },
        [this](Page& page) {
            // The total goes in before setHeaderView, which shows the page count m_paging derives
            // from it.
            if (page.listed)
                m_paging.setTotal(page.totalCnt);
            m_dataSource = std::move(page.entries);
            reloadTable();
            setHeaderView();
        },
        [this] {
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
            // The old rows go too, since they would otherwise look like the answer to the query
            // that failed.
            m_dataSource.clear();
            reloadTable();
        });
}

QString NVRLogStateViewController::cellText(const QString& identifier, int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    const QStringList& parts = m_dataSource[size_t(row)];
    // An entry may have fewer parts than expected. A missing part gives an empty cell: after
    // "1+1700000000" the user, address and event cells stay blank. Part 2 has no column.
    const auto part = [&parts](int i) -> std::optional<QString> {
        if (i >= parts.size())
            return std::nullopt;
        return parts[i];
    };
    // The row number comes from m_paging, not from the entry, so that it can take the current page
    // into account.
    if (identifier == QLatin1String(kColumns[0]))
        return QString::number(m_paging.serial(row));
    if (identifier == QLatin1String(kColumns[1]))
        return part(0) ? stringChn(integerPart(*part(0))) : QString();
    // Shown in local time, the same zone in which timeOfDay builds the span that was searched.
    if (identifier == QLatin1String(kColumns[2]))
        return part(1) ? QDateTime::fromSecsSinceEpoch(integerPart(*part(1)))
                             .toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))
                       : QString();
    if (identifier == QLatin1String(kColumns[3]))
        return part(3).value_or(QString());
    if (identifier == QLatin1String(kColumns[4]))
        return part(4) ? longToIP(*part(4)) : QString();
    // An event that is present but isn't a single known bit shows the text for unknown types,
    // whereas an absent one shows nothing.
    if (identifier == QLatin1String(kColumns[5]))
        return part(5) ? stringAlarm(integerPart(*part(5))) : QString();
    return {};
}

void NVRLogStateViewController::reloadTable()
{
    LogPaging::fillTable(m_nvrLogStateTV, numberOfRows(), kColumns,
        [this](const QString& identifier, int row) { return cellText(identifier, row); });
}
