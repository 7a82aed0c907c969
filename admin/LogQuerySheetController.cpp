/*
 * Shows the log entries of a date range in a table that is filled on demand. The table's model
 * asks for a row count and for cell values through two callbacks, and both go through logs(),
 * which reads the database once and then answers from the kept list. A query drops that list and
 * reloads the model, which starts the next read. The date pickers are read only at the moment of a
 * fetch, so they have to exist before the model is used.
 */
#include "admin/LogQuerySheetController.h"

#include "admin/SheetTableModel.h"
#include "core/app/ClassRegistry.h"
#include "core/db/KOVDatabase.h"
#include "core/helpers/DatePattern.h"
#include "platform/foundation/Localization.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// These identify the columns to the model, which passes them back when it asks for a cell; the
// titles on screen are localized separately.
const QString kNumberColumn = QStringLiteral("col_number");
const QString kDateTimeColumn = QStringLiteral("col_date_time");
const QString kOperatorColumn = QStringLiteral("col_operator");
const QString kTypeColumn = QStringLiteral("col_type");
const QString kEventColumn = QStringLiteral("col_event");

// The window's background: 232, 235, 236 of 255.
const QColor kBackground(232, 235, 236);

} // namespace

const QString LogQuerySheetController::kClassName = QStringLiteral("LogQuerySheetController");
const QString LogQuerySheetController::kDatePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");

LogQuerySheetController::LogQuerySheetController(QWidget* parent)
    : QDialog(parent)
{
    buildWindow();
}

// The child widgets are deleted by the base class destructor, which runs after m_logs is already
// gone.
LogQuerySheetController::~LogQuerySheetController()
{
    // The table's model reads the entries of this object: detach it before they go.
    m_tableView->setModel(nullptr);
}

void LogQuerySheetController::registerClass()
{
    ClassRegistry<QDialog, QWidget*>::shared().registerClass<LogQuerySheetController>(kClassName);
}

QString LogQuerySheetController::typeText(const QString& type)
{
    static const struct {
        const char* stored;
        const char* key;
    } kTypes[] = {
        { "1", KOV_KEY("Logquery_type1") },
        { "登录系统", KOV_KEY("Logquery_type1") },
        { "登出系统", KOV_KEY("Logquery_type_logout") },
        { "用户切换", KOV_KEY("Logquery_type_switch") },
        { "系统加锁", KOV_KEY("Logquery_type_lock") },
        { "系统解锁", KOV_KEY("Logquery_type_unlock") },
    };
    for (const auto& known : kTypes) {
        // The stored texts contain Chinese characters and are decoded as UTF-8; the keys are plain
        // ASCII, for which Latin-1 is enough.
        if (type == QString::fromUtf8(known.stored))
            return KOVLocalizedString(QString::fromLatin1(known.key));
    }
    return type;
}

QString LogQuerySheetController::fromDate() const
{
    // With both pickers on the same day, the range runs from 00:00:00 to 23:59:59 of that day and
    // so covers all of it.
    return DatePattern::format(QDateTime(m_begin->date(), QTime(0, 0, 0)), kDatePattern);
}

QString LogQuerySheetController::toDate() const
{
    return DatePattern::format(QDateTime(m_end->date(), QTime(23, 59, 59)), kDatePattern);
}

const QList<Log>& LogQuerySheetController::logs() const
{
    // An empty result also counts as read, so a range without entries does not go back to the
    // database for every row count. The returned reference holds only until the next query(),
    // which destroys the list.
    if (!m_logs)
        m_logs = KOVDatabase::sharedKOVDatabase().fetchLogsFromDate(fromDate(), toDate());
    return *m_logs;
}

void LogQuerySheetController::query()
{
    // Has to come before the reload: with the old list still in place, the model would be given
    // the old entries again.
    m_logs.reset();
    m_model->reload();
}

void LogQuerySheetController::buildWindow()
{
    setObjectName(kClassName);
    setWindowTitle(KOVLocalizedString(QStringLiteral("Logquery_Title")));
    setWindowModality(Qt::ApplicationModal);
    QPalette background = palette();
    background.setColor(QPalette::Window, kBackground);
    setPalette(background);
    setAutoFillBackground(true);

    const auto picker = [this](const char* name) {
        auto* edit = new QDateEdit(QDate::currentDate(), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return edit;
    };
    // Both pickers are made before the model, because its callbacks reach fromDate() and toDate(),
    // which dereference them.
    m_begin = picker("begin");
    m_end = picker("end");
    auto* queryButton = new QPushButton(KOVLocalizedString(QStringLiteral("Logquery_Query")), this);
    queryButton->setObjectName(QStringLiteral("query"));
    connect(queryButton, &QPushButton::clicked, this, &LogQuerySheetController::query);

    m_tableView = new QTableView(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_model = new SheetTableModel(
        {
            { kNumberColumn, KOVLocalizedString(QStringLiteral("Logquery_Number")) },
            { kDateTimeColumn, KOVLocalizedString(QStringLiteral("Logquery_DateTime")) },
            { kOperatorColumn, KOVLocalizedString(QStringLiteral("Logquery_Operator")) },
            { kTypeColumn, KOVLocalizedString(QStringLiteral("Logquery_Type")) },
            { kEventColumn, KOVLocalizedString(QStringLiteral("Logquery_Event")) },
        },
        [this] { return int(logs().size()); },
        [this](int row, const QString& column) -> QVariant {
            // The row is not checked here: it has to lie below the count given by the callback
            // above, which comes from the same list.
            const Log& log = logs().at(row);
            if (column == kNumberColumn)
                return QString::number(row);
            if (column == kDateTimeColumn)
                return log.date;
            if (column == kOperatorColumn)
                return log.opt;
            if (column == kTypeColumn)
                return typeText(log.type);
            // The event column is the one left over, so an unknown column identifier would show
            // the event text too.
            return log.event;
        },
        this);
    m_tableView->setModel(m_model);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->verticalHeader()->hide();
    // Every row has the same height, so the table never measures rows it does not show.
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->horizontalHeader()->setSectionsClickable(false);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    // The fixed columns take 460 pixels together; at the initial width of 640 the stretched event
    // column gets what remains, somewhat under 180. The widths are set after the model, since the
    // columns do not exist before it.
    m_tableView->setColumnWidth(0, 60);
    m_tableView->setColumnWidth(1, 160);
    m_tableView->setColumnWidth(2, 120);
    m_tableView->setColumnWidth(3, 120);

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("Logquery_Begin")), this));
    range->addWidget(m_begin);
    range->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("Logquery_End")), this));
    range->addWidget(m_end);
    range->addStretch(1);
    range->addWidget(queryButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    // The table takes all the extra height when the window grows, and the range row keeps its own.
    layout->addWidget(m_tableView, 1);
    resize(640, 440);
}
