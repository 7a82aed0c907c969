/*
 * Keeps the position in a device log that is read ten entries at a time, and turns the raw fields
 * of an entry into display text. A pane asks requestOffset where to read, hands the reported count
 * to setTotal, and passes button presses to searchAction, which moves the page within that count.
 * The text helpers and the two table helpers are independent of the paging state.
 */
#include "settings/camera/LogPaging.h"

#include "admin/SettingViewController.h"
#include "core/helpers/IntegerText.h"
#include "platform/foundation/Localization.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <limits>

int LogPaging::requestOffset()
{
    // Page 0 marks a new search and becomes page 1 on the first read. Without this step the offset
    // would be -10.
    if (m_offsetPage == 0)
        m_offsetPage = 1;
    // Page 3 gives 3 * 10 - 10 = 20, the zero-based index of its first entry.
    return m_offsetPage * kPageSize - kPageSize;
}

void LogPaging::setTotal(int totalCnt)
{
    const int total = totalCnt < 0 ? 0 : totalCnt;
    // No further page than one whose entries can all be numbered (the count is the device's).
    constexpr int kMaxPage = std::numeric_limits<int>::max() / kPageSize;
    // 41 entries give 4 full pages and 1 for the rest, so 5. Adding the remainder separately
    // avoids the overflow that rounding up with total + 9 could cause near the int limit.
    m_totalPage = std::min(kMaxPage, total / kPageSize + (total % kPageSize ? 1 : 0));
    // An empty log still has one page, so going to page 1 stays valid.
    if (m_totalPage == 0)
        m_totalPage = 1;
}

void LogPaging::searchAction(int tag, const QString& typed, SettingViewController& pane)
{
    switch (tag) {
    case Previous:
        if (m_offsetPage >= 2)
            --m_offsetPage;
        break;
    case Next:
        if (m_offsetPage < m_totalPage)
            ++m_offsetPage;
        break;
    case GoTo: {
        const int n = IntegerText::intValue(typed);
        // A refused number leaves the current page as it was.
        if (n < 1 || n > m_totalPage)
            pane.alert(KOVLocalizedString(QStringLiteral("KOV_Error")),
                KOVLocalizedString(QString::fromLatin1(m_pageErrorKey)));
        else
            m_offsetPage = n;
        break;
    }
    default:
        break;
    }
}

QStringList LogPaging::fields(const QString& entry)
{
    QStringList parts = entry.split(QStringLiteral("%2B"));
    // Padding lets callers read four fields by index; "a%2Bb" becomes a, b and two empty strings.
    // Further parts are kept.
    while (parts.size() < 4)
        parts.append(QString());
    return parts;
}

QString LogPaging::timeText(const QString& seconds)
{
    const double t = seconds.toDouble();
    const qint64 offset = QDateTime::currentDateTime().offsetFromUtc();
    // The offset is taken off here because toString adds the local zone again. With a constant
    // zone of UTC+2, 7200 seconds become 0 ms and print as 02:00:00. The range test below is
    // negated so that NaN fails it too.
    const double msecs = (t - double(offset)) * 1000.0;
    // A number of the camera's that no qint64 of milliseconds holds (or none at all) is no time.
    if (!(std::abs(msecs) < std::ldexp(1.0, 63)))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(msecs)).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

QString LogPaging::longToIP(std::uint32_t v)
{
    // 0x04030201 has 1 in its lowest byte, so the parts read 1, 2, 3, 4 from the left.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v & 0xffu)
        .arg((v >> 8) & 0xffu)
        .arg((v >> 16) & 0xffu)
        .arg(v >> 24);
}

QString LogPaging::longToIP(const QString& value)
{
    bool ok = false;
    const std::uint32_t v = value.trimmed().toUInt(&ok);
    // Text that is no unsigned 32-bit number shows as four zeros.
    return longToIP(ok ? v : 0u);
}

QString LogPaging::typeText(const QString& type)
{
    static const char* const keys[]
        = { KOV_KEY("LogState_Type_0"), KOV_KEY("LogState_Type_1"), KOV_KEY("LogState_Type_2"),
              KOV_KEY("LogState_Type_3"), KOV_KEY("LogState_Type_4"), KOV_KEY("LogState_Type_5"),
              KOV_KEY("LogState_Type_6"), KOV_KEY("LogState_Type_7"), KOV_KEY("LogState_Type_8") };
    const int n = IntegerText::intValue(type);
    // keys has nine entries, so the range test also keeps the index inside the array.
    return KOVLocalizedString(QString::fromLatin1(n >= 0 && n <= 8 ? keys[n] : KOV_KEY("LogState_Type_9")));
}

LogPaging::Widgets LogPaging::makeWidgets(
    QWidget* parent, QBoxLayout* layout, int columns, const QString& goTitle)
{
    Widgets w;
    w.table = new QTableWidget(0, columns, parent);
    w.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    w.table->verticalHeader()->hide();
    w.table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(w.table);
    auto* bar = new QHBoxLayout;
    w.total = new QLabel(parent);
    w.previous = new QPushButton(parent);
    w.page = new QLabel(parent);
    w.next = new QPushButton(parent);
    w.field = new QLineEdit(parent);
    w.field->setFixedWidth(60);
    w.go = new QPushButton(goTitle, parent);
    for (QWidget* item :
        std::initializer_list<QWidget*> { w.total, w.previous, w.page, w.next, w.field, w.go })
        bar->addWidget(item);
    bar->addStretch();
    layout->addLayout(bar);
    return w;
}

void LogPaging::fillTable(QTableWidget* table, int rows, std::span<const char* const> columns,
    const std::function<QString(const QString& identifier, int row)>& cell)
{
    if (!table)
        return;
    table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        // The table owns the items it is given and deletes the one a new item replaces.
        for (size_t column = 0; column < columns.size(); ++column)
            table->setItem(row, int(column), new QTableWidgetItem(cell(QLatin1String(columns[column]), row)));
    }
    table->resizeColumnsToContents();
}
