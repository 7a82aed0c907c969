#pragma once

// The recorder's log search: a channel (or all), a kind of log (alarm, operation, all),
// a local day and a start and end time on it; each Search or paging press asks the
// recorder (NVR_CFG_LOG_QUERY, NvrLogQuery) for one page of ten entries, listed in six
// columns (number, channel, time, user, address, event). Paging and the page-error
// alert are LogPaging's. Nothing is read until the operator searches. The page asked
// for is worked out on the main thread when the query starts; an answer older than the
// latest query is dropped. Main thread.

#include "admin/SettingViewController.h"
#include "settings/camera/LogPaging.h"

#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <cstdint>
#include <vector>

class NVRLogStateViewController : public SettingViewController {
    Q_OBJECT
public:
    // The tags of the paging and search buttons.
    enum Tag {
        PreviousTag = LogPaging::Previous,
        NextTag = LogPaging::Next,
        GoToTag = LogPaging::GoTo,
        SearchTag = 13
    };
    static constexpr int kColumnCount = 6;

    explicit NVRLogStateViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "NVRLogState_Title"

    // The paging and search buttons' action, by tag.
    void searchAction(int tag);
    // The date button's action: the calendar pop-up, made on first use.
    void selectDate();
    // A day picked in the calendar: shown on the date button; the channel choice goes back to all.
    void setClockDate(const QDate& day);
    QDate clockDate() const { return m_clockDate; }

    // The masks of the current pop-up choices.
    std::int32_t chnValue() const;
    std::int32_t alartValue() const;
    // The channel text of a channel bit value (1 .. 256), empty for any other value.
    static QString stringChn(std::int64_t value);
    // The event text of a log type bit value.
    static QString stringAlarm(std::int64_t value);
    // The dotted address of part 4 of an entry, taken modulo 2^32.
    static QString longToIP(const QString& value);

    const LogPaging& paging() const { return m_paging; }
    const std::vector<QStringList>& dataSource() const { return m_dataSource; }
    int numberOfRows() const { return int(m_dataSource.size()); }
    // The text of a cell, by column identifier ("NVRLogCell1" .. "NVRLogCell6").
    QString cellText(const QString& identifier, int row) const;

    QComboBox* chnButton() const { return m_chnButton; }
    QComboBox* logTypeButton() const { return m_logTypeButton; }
    QComboBox* startHHButton() const { return m_time[0]; }
    QComboBox* startMMButton() const { return m_time[1]; }
    QComboBox* startSSButton() const { return m_time[2]; }
    QComboBox* endHHButton() const { return m_time[3]; }
    QComboBox* endMMButton() const { return m_time[4]; }
    QComboBox* endSSButton() const { return m_time[5]; }
    QPushButton* dateButton() const { return m_dateButton; }
    QLabel* totalLabel() const { return m_totalLabel; }
    QLabel* curPageLab() const { return m_curPageLab; }
    QPushButton* preBtn() const { return m_preBtn; }
    QPushButton* nextBtn() const { return m_nextBtn; }
    QPushButton* goBtn() const { return m_goBtn; }
    QPushButton* searchButton() const { return m_searchButton; }
    QLineEdit* nubTextField() const { return m_nubTextField; }
    QTableWidget* nvrLogStateTV() const { return m_nvrLogStateTV; }
    QCalendarWidget* datePicker() const { return m_datePicker; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    struct Page {
        bool listed = false; // "result" 0 and "totalCnt" not 0
        int totalCnt = 0;
        std::vector<QStringList> entries;
    };

    void setSubView();
    void setHeaderView();
    void tableViewHeaderTitle();
    void setChnButtonItem();
    void updateClockDateUI();
    void reloadTable();
    // Seconds since 1970 of the chosen day's local time of the three pop-ups from `first`.
    std::int64_t timeOfDay(int first) const;

    LogPaging m_paging { KOV_KEY("NVRLogState_Page_Error"), 0 };
    std::vector<QStringList> m_dataSource;
    QDate m_clockDate;
    QPointer<QLabel> m_chnLab;
    QPointer<QLabel> m_logTypeLab;
    QPointer<QLabel> m_dateLab;
    QPointer<QLabel> m_startTimeLab;
    QPointer<QLabel> m_endTimeLab;
    QPointer<QComboBox> m_chnButton;
    QPointer<QComboBox> m_logTypeButton;
    QPointer<QComboBox> m_time[6];
    QPointer<QPushButton> m_dateButton;
    QPointer<QLabel> m_totalLabel;
    QPointer<QLabel> m_curPageLab;
    QPointer<QPushButton> m_preBtn;
    QPointer<QPushButton> m_nextBtn;
    QPointer<QPushButton> m_goBtn;
    QPointer<QPushButton> m_searchButton;
    QPointer<QLineEdit> m_nubTextField;
    QPointer<QTableWidget> m_nvrLogStateTV;
    QPointer<QFrame> m_datePopover;
    QPointer<QCalendarWidget> m_datePicker;
};
