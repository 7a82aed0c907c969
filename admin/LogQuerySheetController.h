#pragma once

// The operation-log viewer: the entries of the local operation log whose time lies in a range of
// whole days, chosen with two date pickers (both on today when the viewer opens). The entries are
// read when the table first asks for them and again after each Query; changing a date alone does not
// re-read them. The viewer only reads. The shell makes it by class name ("LogQuerySheetController")
// and runs it application-modally; closing the window ends it. Main thread; the read is synchronous.

#include "core/model/Log.h"

#include <QDialog>
#include <QList>

#include <optional>

class QDateEdit;
class QTableView;
class SheetTableModel;

class LogQuerySheetController : public QDialog {
    Q_OBJECT
public:
    static const QString kClassName;
    // The pattern of the range's bounds, as the log stores its dates.
    static const QString kDatePattern;

    explicit LogQuerySheetController(QWidget* parent = nullptr);
    ~LogQuerySheetController() override;

    // Registers the viewer under its class name for the shell (ClassRegistry<QDialog, QWidget*>).
    static void registerClass();

    // The text the type column shows for a stored type: the login type (stored as "1" or
    // "登录系统") and the four other types of the log through their keys, any other type as stored.
    static QString typeText(const QString& type);

    // The entries of the range, read at first use after opening or after a query.
    const QList<Log>& logs() const;
    // The range's bounds as read by logs(): the begin day at 00:00:00, the end day at 23:59:59.
    QString fromDate() const;
    QString toDate() const;

    // ---- Actions
    // Drops the entries and reloads the table, which reads them anew for the current range.
    void query();

    QDateEdit* begin() const { return m_begin; }
    QDateEdit* end() const { return m_end; }
    QTableView* tableView() const { return m_tableView; }

private:
    void buildWindow();

    mutable std::optional<QList<Log>> m_logs;
    QDateEdit* m_begin = nullptr;
    QDateEdit* m_end = nullptr;
    QTableView* m_tableView = nullptr;
    SheetTableModel* m_model = nullptr;
};
