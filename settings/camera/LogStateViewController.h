#pragma once

// The camera's system log (read only, Refresh): ten entries a page (NET_CFG_SYSTEM_LOG
// by offset and count) with serial, time, user, address and kind, paged back and forth
// or to a typed page (LogPaging). The page asked for is worked out on the main thread
// when the read starts; an answer older than the latest read is dropped. Main thread.

#include "admin/SettingViewController.h"
#include "settings/camera/LogPaging.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <vector>

class LogStateViewController : public SettingViewController {
    Q_OBJECT
public:
    explicit LogStateViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "LogState_Title"
    std::uint64_t option() const override; // Refresh
    void fetch() override;

    // The paging buttons' action, by the sender's tag (10 previous, 11 next, 12 go to).
    void searchAction(int tag);
    // The page-count and page texts and the column titles.
    void setHeaderView();

    const LogPaging& paging() const { return m_paging; }
    const std::vector<QStringList>& dataSource() const { return m_dataSource; }
    int numberOfRows() const { return int(m_dataSource.size()); }
    // The text of a cell, by column identifier ("LogCell1" .. "LogCell5"); empty for another.
    QString cellText(const QString& identifier, int row) const;

    QTableWidget* logStateTV() const { return m_logStateTV; }
    QLabel* totalLabel() const { return m_totalLabel; }
    QLabel* curPageLab() const { return m_curPageLab; }
    QPushButton* perBtn() const { return m_perBtn; }
    QPushButton* nextBtn() const { return m_nextBtn; }
    QPushButton* goBtn() const { return m_goBtn; }
    QLineEdit* nubTextField() const { return m_nubTextField; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    struct Page {
        int totalCnt = 0;
        std::vector<QStringList> entries;
    };
    void reloadTable();

    LogPaging m_paging;
    std::vector<QStringList> m_dataSource;
    QPointer<QTableWidget> m_logStateTV;
    QPointer<QLabel> m_totalLabel;
    QPointer<QLabel> m_curPageLab;
    QPointer<QPushButton> m_perBtn;
    QPointer<QPushButton> m_nextBtn;
    QPointer<QPushButton> m_goBtn;
    QPointer<QLineEdit> m_nubTextField;
};
