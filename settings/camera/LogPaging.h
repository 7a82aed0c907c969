#pragma once

// The paging of a device's log, shared by the camera's and the recorder's log
// panes: the current page (from 1) and the page count, the paging actions
// (previous, next, go to a typed page, which alerts "KOV_Error" /
// "LogState_Page_Error", or the owner's text, when the page is not one of the log's), and the reading
// of one entry ("time%2Buser%2Bip%2Btype") into its shown texts. Main thread.

#include "platform/foundation/Localization.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class SettingViewController;

class LogPaging {
public:
    static constexpr int kPageSize = 10;
    enum Action { Previous = 10, Next = 11, GoTo = 12 };

    // `pageErrorKey`: the text of the refused go-to; `totalPage`: the page count before any answer.
    explicit LogPaging(const char* pageErrorKey = KOV_KEY("LogState_Page_Error"), int totalPage = 1)
        : m_pageErrorKey(pageErrorKey)
        , m_totalPage(totalPage)
    {
    }

    int offsetPage() const { return m_offsetPage; }
    int totalPage() const { return m_totalPage; }
    // The first entry of the current page (the first read makes the page 1).
    int requestOffset();
    // After an answer that holds entries: the page count of `totalCnt` (below 0 counts as 0),
    // at most the pages whose entries an int numbers.
    void setTotal(int totalCnt);
    // The serial number of a row of the current page (1 for the first row of page 1).
    int serial(int row) const { return (m_offsetPage - 1) * kPageSize + row + 1; }
    // A new search: the next read asks for page 1 again.
    void resetPage() { m_offsetPage = 0; }

    // Previous, Next or GoTo (with the typed text); a refused go-to alerts on `pane`. The caller
    // reads the (possibly unchanged) page again after every action.
    void searchAction(int tag, const QString& typed, SettingViewController& pane);

    // The four fields of an entry (a field it lacks is empty), split at "%2B".
    static QStringList fields(const QString& entry);
    // "yyyy:MM:dd HH:mm:ss" of the camera's wall-clock seconds, in this computer's zone shifted by
    // its current offset, so the digits are the camera's.
    static QString timeText(const QString& seconds);
    // A dotted address of an unsigned 32-bit value whose lowest byte is the first part.
    static QString longToIP(const QString& value);
    static QString longToIP(std::uint32_t value);
    // The localized text of a log type: "LogState_Type_0" .. "_8", any other "LogState_Type_9".
    static QString typeText(const QString& type);

    // The widgets of a log pane, made with `parent` and added to `layout`: the read-only
    // table of `columns` columns, then the bar of page count, previous, page, next, the
    // page field and the go-to button (titled `goTitle`).
    struct Widgets {
        QTableWidget* table = nullptr;
        QLabel* total = nullptr;
        QPushButton* previous = nullptr;
        QLabel* page = nullptr;
        QPushButton* next = nullptr;
        QLineEdit* field = nullptr;
        QPushButton* go = nullptr;
    };
    static Widgets makeWidgets(QWidget* parent, QBoxLayout* layout, int columns, const QString& goTitle);
    // Refills `table` (none: nothing) with `rows` rows, one cell a column of `columns` (the
    // columns' identifiers) with the text of cell(identifier, row), and fits the columns to
    // their contents.
    static void fillTable(QTableWidget* table, int rows, std::span<const char* const> columns,
        const std::function<QString(const QString& identifier, int row)>& cell);

private:
    const char* m_pageErrorKey;
    int m_offsetPage = 0;
    int m_totalPage = 1;
};
