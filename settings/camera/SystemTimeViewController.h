#pragma once

// The camera's date and time pane: NTP and its server, the date and time formats, the
// zone (one of 30 fixed offsets), summer time (its offset and its start and end rule)
// and a clock that keeps ticking from the camera's time. Reads DevSystemTime
// (NET_CFG_SYSTEM_TIME) and the rule's XML (NET_CFG_DST) in one request, writes the
// rule (ScheduleDstConfig) and then the time record, whose six fields are the shown
// instant in GMT with the summer-time offset taken off. Base of the recorder's date
// and time pane, which reuses the controls, the clock, devSysTimeFromUI,
// setDeviceSystemTime, timeUpdate and the rule popups. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>

#include <optional>
#include <vector>

class SystemTimeViewController : public SettingViewController {
    Q_OBJECT
public:
    // The tags of the clock block's popups (updateClockTimeAction).
    enum ClockTag {
        TagZone = 0,
        TagTimeFormat = 1,
        TagDateFormat = 2,
        TagHour = 3,
        TagMinute = 4,
        TagSecond = 5,
        TagAmPm = 6
    };

    explicit SystemTimeViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "SystemTime_Time"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // The zone table: seconds west of GMT and the labels (keys of the main table), in order.
    static const std::vector<int>& availableTimeZone();
    static QStringList availableTimeZoneNames();
    // "Auto", four public servers and "..." (an address typed into the custom field).
    static QStringList availableTimeServers();

    // NO here: the recorder pane answers YES (its records carry GMT).
    virtual bool gmt() const { return false; }
    // Stores the record (converted from GMT when gmt()) and shows it in every control.
    virtual void setDeviceSystemTime(const DevSystemTime& time);
    const DevSystemTime& deviceSystemTime() const { return m_deviceSystemTime; }
    // The clock's timer, made on first use (1 s).
    QTimer* timeUpdate();
    // One tick: the clock a second on, redrawn while it follows the ticks.
    void timeTick();
    // The record built from the controls; nothing when the date shown is no valid date.
    virtual std::optional<DevSystemTime> devSysTimeFromUI();
    // The six fields read as GMT, rewritten in the record's own zone.
    static void convertGTMToLocal(DevSystemTime& time);

    // Actions of the layout.
    void ntpServerBtnAction();
    void clickSyncNTP();
    void updateClockTimeAction(int tag);
    void selectDate();
    // The operator's pick in the calendar.
    void pickDate(const QDate& date);
    void syncPCTerminalTime();
    void dstChange();

    // Helpers of the date button's title and the 12-hour clock.
    static QString stringFromYear(long year, long month, long day, long format);
    static void getYear(int* year, int* month, int* day, const QString& text, int format);
    static int hour12FromHour24(int hour24, int* ampm);

    bool ntpEnable() const { return m_ntpEnable; }
    void setNtpEnable(bool on);
    bool dstEnable() const { return m_dstEnable; }
    void setDstEnable(bool on);
    int dst() const { return m_dst; }
    QDateTime clockDate() const { return m_clockDate; }
    bool shouldUpdateClockTime() const { return m_shouldUpdateClockTime; }

    QComboBox* timeZoneBtn() const { return m_timeZoneBtn; }
    QComboBox* ntpServerBtn() const { return m_ntpServerBtn; }
    QLabel* importServerLab() const { return m_importServerLab; }
    QLineEdit* importServerTextField() const { return m_importServerTextField; }
    QLabel* importServerAddr() const { return m_importServerAddr; }
    QLabel* importServerAddrTitle() const { return m_importServerAddrTitle; }
    QCheckBox* ntpBox() const { return m_ntpBox; }
    QComboBox* dateFormatBtn() const { return m_dateFormatBtn; }
    QComboBox* timeFormatBtn() const { return m_timeFormatBtn; }
    QPushButton* date() const { return m_date; }
    QComboBox* hourBtn() const { return m_hourBtn; }
    QComboBox* minutesBtn() const { return m_minutesBtn; }
    QComboBox* secondBtn() const { return m_secondBtn; }
    QComboBox* ampmBtn() const { return m_ampmBtn; }
    QCheckBox* useDstBtn() const { return m_useDstBtn; }
    QComboBox* dstBtn() const { return m_dstBtn; }
    QComboBox* dstStartMonth() const { return m_dstStartMonth; }
    QComboBox* dstStartWeek() const { return m_dstStartWeek; }
    QComboBox* dstStartDay() const { return m_dstStartDay; }
    QComboBox* dstStartHour() const { return m_dstStartHour; }
    QComboBox* dstEndMonth() const { return m_dstEndMonth; }
    QComboBox* dstEndWeek() const { return m_dstEndWeek; }
    QComboBox* dstEndDay() const { return m_dstEndDay; }
    QComboBox* dstEndHour() const { return m_dstEndHour; }
    QLabel* fromLab() const { return m_fromLab; }
    QLabel* toLab() const { return m_toLab; }
    QCheckBox* syncIPCTimeBtn() const { return m_syncIPCTimeBtn; }
    QPushButton* syncPCTimeButton() const { return m_syncPCTimeButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool pushNeedsFetch() const override { return true; }

    // The rule record from the popups; a popup without a selected item gives the value read.
    ScheduleDstConfig setDstData() const;
    // Shows a rule answer (an XML text); false when it is no rule (unparsable, result not 0).
    bool onGetConfig(const QByteArray& xml);
    std::vector<QComboBox*> rulePopups() const;

private:
    struct FetchAnswer {
        DevSystemTime time {};
        bool ruleRead = false;
        QByteArray rule;
    };
    QTimeZone selectedZone() const;
    void updateClockDateUI();
    void updateClockTimeUI();
    void updateDevSystemTimeUI();
    void alterTimeFmt();
    void setRulePopupsEnabled(bool on);
    void handleRuleAnswer(const FetchAnswer& answer);

    DevSystemTime m_deviceSystemTime {};
    QDateTime m_clockDate;
    bool m_shouldUpdateClockTime = true;
    bool m_ntpEnable = false;
    bool m_dstEnable = false;
    int m_dst = 0;
    QPointer<QTimer> m_timeUpdate;
    // The rule as the last fetch read it; nothing when that fetch did not read one.
    std::optional<ScheduleDstConfig> m_reportedRule;

    QPointer<QComboBox> m_timeZoneBtn;
    QPointer<QComboBox> m_ntpServerBtn;
    QPointer<QLabel> m_importServerLab;
    QPointer<QLineEdit> m_importServerTextField;
    QPointer<QLabel> m_importServerAddr;
    QPointer<QLabel> m_importServerAddrTitle;
    QPointer<QCheckBox> m_ntpBox;
    QPointer<QComboBox> m_dateFormatBtn;
    QPointer<QComboBox> m_timeFormatBtn;
    QPointer<QPushButton> m_date;
    QPointer<QComboBox> m_hourBtn;
    QPointer<QComboBox> m_minutesBtn;
    QPointer<QComboBox> m_secondBtn;
    QPointer<QComboBox> m_ampmBtn;
    QPointer<QCheckBox> m_useDstBtn;
    QPointer<QComboBox> m_dstBtn;
    QPointer<QComboBox> m_dstStartMonth;
    QPointer<QComboBox> m_dstStartWeek;
    QPointer<QComboBox> m_dstStartDay;
    QPointer<QComboBox> m_dstStartHour;
    QPointer<QComboBox> m_dstEndMonth;
    QPointer<QComboBox> m_dstEndWeek;
    QPointer<QComboBox> m_dstEndDay;
    QPointer<QComboBox> m_dstEndHour;
    QPointer<QLabel> m_fromLab;
    QPointer<QLabel> m_toLab;
    QPointer<QCheckBox> m_syncIPCTimeBtn;
    QPointer<QPushButton> m_syncPCTimeButton;
};
