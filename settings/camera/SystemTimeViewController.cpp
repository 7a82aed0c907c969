/*
 * Shows a camera's clock, zone, time server and summer-time rule, and writes them back. A fetch
 * reads the time record and the rule together; the record fills the controls and sets m_clockDate,
 * which a one-second timer then advances and redraws. Save does not use m_clockDate: it parses the
 * date title and the popups, takes off the summer-time offset and converts to GMT. Zones are held
 * as seconds west of GMT, the opposite sign to Qt's, so each step into Qt negates them. loadView
 * must have made the controls before the other steps run.
 */
#include "settings/camera/SystemTimeViewController.h"

#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "core/model/CDevice.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Index of the last entry of availableTimeServers, the one that opens the free text field. Adding
// or moving servers there means changing this too.
constexpr int kServerCustom = 5;
// Size of the buffer a rule reply is read into; at most 1023 bytes of it are used as text.
constexpr int kRuleBuffer = 1024;
// Minutes. They are the item data of the offset popup, and the value sent in the record's dst
// field.
constexpr int kDstOffsets[] = { 30, 60, 90, 120 };

QString localized(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }

// The popup's item whose tag (item data) is `tag`, or -1.
int indexOfTag(const QComboBox* popup, int tag) { return popup ? popup->findData(tag) : -1; }

int tagOf(const QComboBox* popup)
{
    // No popup and no selection both give 0, which callers take as AM or as no offset.
    return popup && popup->currentIndex() >= 0 ? popup->currentData().toInt() : 0;
}

// Selects `index` when the popup has it, else no item.
void selectOrNone(QComboBox* popup, int index)
{
    if (popup)
        popup->setCurrentIndex(index >= 0 && index < popup->count() ? index : -1);
}

QString asciiField(const char* field, std::size_t size)
{
    const QString text = SettingViewController::safetyText(field, size);
    return text;
}

// The item of a value counted from 1 (month, occurrence); -1 for none, without
// subtracting from a value the camera gave as low as INT_MIN.
int indexFromOne(int value) { return value >= 1 ? value - 1 : -1; }

// The fixed zone of a record's seconds west of GMT, negated in 64 bits: the camera's
// INT_MIN has no negation in int (its zone, far outside any real one, is not valid).
QTimeZone zoneWest(std::int32_t west)
{
    // For example, -3600 west becomes +3600, the zone one hour east. INT_MIN becomes 2147483648 in
    // 64 bits and is clamped to INT_MAX.
    return QTimeZone(int(std::clamp<qint64>(-qint64(west), std::numeric_limits<int>::min(),
        std::numeric_limits<int>::max())));
}

// The weekday popup: index 0 is Sunday (code 7), 1..6 Monday..Saturday.
int weekdayIndex(int code) { return code == 7 ? 0 : code; }
// Undoes weekdayIndex: 0 gives 7 and 3 gives 3. An index of -1 passes through, and setDstData
// drops it.
int weekdayCode(int index) { return index == 0 ? 7 : index; }

} // namespace

SystemTimeViewController::SystemTimeViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString SystemTimeViewController::description() const { return localized("SystemTime_Time"); }

std::uint64_t SystemTimeViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

// Seconds west of GMT, in the same order as availableTimeZoneNames: the popup's index looks up
// this table, so both lists must keep the same length and order. Index 14, for example, is -3600
// here and "GMT +01:00" there.
const std::vector<int>& SystemTimeViewController::availableTimeZone()
{
    static const std::vector<int> zones = { 43200, 39600, 36000, 32400, 28800, 25200, 21600, 18000, 14400,
        12600, 10800, 7200, 3600, 0, -3600, -7200, -10800, -12600, -14400, -16200, -18000, -19800, -21600,
        -25200, -28800, -32400, -34200, -36000, -39600, -43200 };
    return zones;
}

QStringList SystemTimeViewController::availableTimeZoneNames()
{
    static const char* const names[] = { KOV_KEY("(GMT -12:00) International Date Line West"),
        KOV_KEY("(GMT -11:00) Midway Islands, Samoa Islands"), KOV_KEY("(GMT -10:00) Hawaii"),
        KOV_KEY("(GMT -09:00) Alaska Standard"), KOV_KEY("(GMT -08:00) Pacific Standard(US and Canada)"),
        KOV_KEY("(GMT -07:00) Mountain Standard(US and Canada)"),
        KOV_KEY("(GMT -06:00) Central Standard(US and Canada), Mexico City"),
        KOV_KEY("(GMT -05:00) Eastern Standard(US and Canada), Lima, Bogota"),
        KOV_KEY("(GMT -04:00) Atlantic Standard (Canada), Santiago, La Paz"),
        KOV_KEY("(GMT -03:30) Newfoundland"), KOV_KEY("(GMT -03:00) Brasilia, Buenos Aires, Georgetown"),
        KOV_KEY("(GMT -02:00) South Georgia I."), KOV_KEY("(GMT -01:00) Reykjavik"),
        KOV_KEY("(GMT) Greenwich mean time; London, Lisbon, Casablanca"),
        KOV_KEY("(GMT +01:00) Brussels, Paris, Berlin, Rome, Madrid, Stockholm, Beograd"),
        KOV_KEY("(GMT +02:00) Athens, Jerusalem, Cairo, Helsinki"),
        KOV_KEY("(GMT +03:00) Nairobi, Riyadh, Moscow"), KOV_KEY("(GMT +03:30) Tehran"),
        KOV_KEY("(GMT +04:00) Baku, Tbilisi, Abu Dhabi, Muscat"), KOV_KEY("(GMT +04:30) Kabul"),
        KOV_KEY("(GMT +05:00) Islamabad, Karachi, Tashkent"),
        KOV_KEY("(GMT +05:30) Bombay, Calcutta, Madras, New Delhi"),
        KOV_KEY("(GMT +06:00) Astana, Almaty, Dhaka, Colombo"),
        KOV_KEY("(GMT +07:00) Bangkok, Hanoi, Jakarta"), KOV_KEY("(GMT +08:00) Beijing, Singapore, Taipei"),
        KOV_KEY("(GMT +09:00) Seoul, Yakutsk, Tokyo"), KOV_KEY("(GMT +09:30) Darwin"),
        KOV_KEY("(GMT +10:00) Guam, Melbourne, Sydney, Port Moresby, Vladivostok"),
        KOV_KEY("(GMT +11:00) Magadan, Solomon Islands, New Caledonia"),
        KOV_KEY("(GMT +12:00) Auckland, Wellington, Fiji Islands") };
    QStringList labels;
    for (const char* name : names)
        labels.append(localized(name));
    return labels;
}

// The order matters: index 0 is the automatic choice that clickSyncNTP tests for, and the last
// entry is kServerCustom. The text of a listed entry is also what Save sends as the server name.
QStringList SystemTimeViewController::availableTimeServers()
{
    return { localized("Auto"), QStringLiteral("pool.ntp.org"), QStringLiteral("time.nist.gov"),
        QStringLiteral("time.google.com"), QStringLiteral("time.cloudflare.com"), QStringLiteral("...") };
}

void SystemTimeViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    // A popup made with a tag reports the operator's choices to updateClockTimeAction; without one
    // it is not connected here. The activated signal comes from the operator and not from
    // setCurrentIndex, so filling the popups from a record does not set off these actions.
    const auto popup = [this](int tag = -1) {
        auto* box = new QComboBox(this);
        if (tag >= 0)
            connect(box, &QComboBox::activated, this, [this, tag] { updateClockTimeAction(tag); });
        return box;
    };
    const auto caption = [this](const char* key) { return new QLabel(localized(key), this); };

    m_ntpBox = new QCheckBox(localized(KOV_KEY("SystemTime_NTP")), this);
    // toggled also fires when code changes the box, so m_ntpEnable follows it either way.
    connect(m_ntpBox, &QCheckBox::toggled, this, [this](bool on) { m_ntpEnable = on; });
    grid->addWidget(m_ntpBox, row++, 0, 1, 2);
    m_importServerAddrTitle = caption(KOV_KEY("SystemTime_NTP_Server"));
    m_ntpServerBtn = popup();
    setControlWithTitles(m_ntpServerBtn, availableTimeServers());
    connect(m_ntpServerBtn, &QComboBox::activated, this, [this] {
        ntpServerBtnAction();
        clickSyncNTP();
    });
    m_importServerAddr = new QLabel(this);
    grid->addWidget(m_importServerAddrTitle, row, 0);
    grid->addWidget(m_ntpServerBtn, row, 1);
    grid->addWidget(m_importServerAddr, row++, 2);
    m_importServerLab = caption(KOV_KEY("SystemTime_NTP_Address"));
    m_importServerTextField = new QLineEdit(this);
    grid->addWidget(m_importServerLab, row, 0);
    grid->addWidget(m_importServerTextField, row++, 1);

    m_dateFormatBtn = popup(TagDateFormat);
    // The count before each insert becomes the tag, so tags are 0, 1 and 2 and equal the index.
    // stringFromYear, getYear and the record's dateFormat all use these numbers.
    for (const char* key : { KOV_KEY("SystemTime_Format_YMD"), KOV_KEY("SystemTime_Format_DMY"),
             KOV_KEY("SystemTime_Format_MDY") })
        m_dateFormatBtn->addItem(localized(key), m_dateFormatBtn->count());
    grid->addWidget(caption(KOV_KEY("SystemTime_Date_Format")), row, 0);
    grid->addWidget(m_dateFormatBtn, row++, 1);
    m_timeFormatBtn = popup(TagTimeFormat);
    m_timeFormatBtn->addItem(localized(KOV_KEY("SystemTime_Format_12")), 0);
    m_timeFormatBtn->addItem(localized(KOV_KEY("SystemTime_Format_24")), 1);
    grid->addWidget(caption(KOV_KEY("SystemTime_Time_Format")), row, 0);
    grid->addWidget(m_timeFormatBtn, row++, 1);

    m_timeZoneBtn = popup(TagZone);
    setControlWithTitles(m_timeZoneBtn, availableTimeZoneNames());
    grid->addWidget(caption(KOV_KEY("SystemTime_Zone")), row, 0);
    grid->addWidget(m_timeZoneBtn, row++, 1, 1, 3);

    m_date = new QPushButton(this);
    connect(m_date, &QPushButton::clicked, this, [this] { selectDate(); });
    m_hourBtn = popup(TagHour);
    m_minutesBtn = popup(TagMinute);
    m_secondBtn = popup(TagSecond);
    // Save reads these popups by index and not by text, so each list has to start at 0 and have no
    // gaps.
    setControlWithRange(m_hourBtn, 0, 24);
    setControlWithRange(m_minutesBtn, 0, 60);
    setControlWithRange(m_secondBtn, 0, 60);
    m_ampmBtn = popup(TagAmPm);
    // The tags match the half-day number of hour12FromHour24: 0 before noon, 1 from noon on.
    m_ampmBtn->addItem(QStringLiteral("AM"), 0);
    m_ampmBtn->addItem(QStringLiteral("PM"), 1);
    auto* clock = new QHBoxLayout;
    for (QWidget* w : { static_cast<QWidget*>(m_date.data()), static_cast<QWidget*>(m_hourBtn.data()),
             static_cast<QWidget*>(m_minutesBtn.data()), static_cast<QWidget*>(m_secondBtn.data()),
             static_cast<QWidget*>(m_ampmBtn.data()) })
        clock->addWidget(w);
    grid->addWidget(caption(KOV_KEY("SystemTime_Clock")), row, 0);
    grid->addLayout(clock, row++, 1, 1, 3);
    m_syncPCTimeButton = new QPushButton(localized(KOV_KEY("SystemTime_Sync_PC")), this);
    connect(m_syncPCTimeButton, &QPushButton::clicked, this, [this] { syncPCTerminalTime(); });
    grid->addWidget(m_syncPCTimeButton, row++, 1);

    m_useDstBtn = new QCheckBox(localized(KOV_KEY("SystemTime_Use_Dst")), this);
    // clicked, unlike toggled, is silent when code sets the box, so showing a fetched record does
    // not run dstChange.
    connect(m_useDstBtn, &QCheckBox::clicked, this, [this](bool on) {
        setDstEnable(on);
        dstChange();
    });
    m_dstBtn = popup();
    // The tag holds the minutes themselves, so the translated label can change freely without
    // touching what is sent.
    for (int minutes : kDstOffsets)
        m_dstBtn->addItem(localized(KOV_KEY("SystemTime_Dst_Minutes"))
                              .replace(QStringLiteral("%1"), QString::number(minutes)),
            minutes);
    connect(m_dstBtn, &QComboBox::activated, this, [this] { dstChange(); });
    grid->addWidget(m_useDstBtn, row, 0);
    grid->addWidget(m_dstBtn, row++, 1);
    m_fromLab = new QLabel(this);
    m_toLab = new QLabel(this);
    m_dstStartMonth = popup();
    m_dstStartWeek = popup();
    m_dstStartDay = popup();
    m_dstStartHour = popup();
    m_dstEndMonth = popup();
    m_dstEndWeek = popup();
    m_dstEndDay = popup();
    m_dstEndHour = popup();
    auto* start = new QHBoxLayout;
    auto* end = new QHBoxLayout;
    start->addWidget(m_fromLab);
    end->addWidget(m_toLab);
    for (QComboBox* box :
        { m_dstStartMonth.data(), m_dstStartWeek.data(), m_dstStartDay.data(), m_dstStartHour.data() })
        start->addWidget(box);
    for (QComboBox* box :
        { m_dstEndMonth.data(), m_dstEndWeek.data(), m_dstEndDay.data(), m_dstEndHour.data() })
        end->addWidget(box);
    grid->addLayout(start, row++, 0, 1, 4);
    grid->addLayout(end, row++, 0, 1, 4);
    m_syncIPCTimeBtn = new QCheckBox(localized(KOV_KEY("SystemTime_Sync_IPC")), this);
    grid->addWidget(m_syncIPCTimeBtn, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    // The starting state is set last, because these three calls touch controls made at different
    // points above.
    setDstEnable(false);
    ntpServerBtnAction();
    clickSyncNTP();
}

void SystemTimeViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    // The box is hidden for a device of type IPC alone; with no device it stays visible.
    if (m_syncIPCTimeBtn)
        m_syncIPCTimeBtn->setVisible(!device() || device()->type != DeviceTypeIPC);
    // The rule popups.
    QStringList months;
    for (const char* key : { KOV_KEY("KOV_January"), KOV_KEY("KOV_February"), KOV_KEY("KOV_March"),
             KOV_KEY("KOV_April"), KOV_KEY("KOV_May"), KOV_KEY("KOV_June"), KOV_KEY("KOV_July"),
             KOV_KEY("KOV_August"), KOV_KEY("KOV_September"), KOV_KEY("KOV_October"), KOV_KEY("KOV_November"),
             KOV_KEY("KOV_December") })
        months.append(localized(key));
    // Five entries, counted from 1 in the rule: "First" is 1 and "Last" is 5.
    QStringList weeks;
    for (const char* key : { KOV_KEY("KOV_First"), KOV_KEY("KOV_Second"), KOV_KEY("KOV_Third"),
             KOV_KEY("KOV_Fourth"), KOV_KEY("KOV_Last") })
        weeks.append(localized(key));
    // Sunday comes first here but has code 7 in the rule; weekdayIndex and weekdayCode translate
    // between the two.
    QStringList days;
    for (const char* key :
        { KOV_KEY("KOV_Sunday"), KOV_KEY("KOV_Monday"), KOV_KEY("KOV_Tuesday"), KOV_KEY("KOV_Wednesday"),
            KOV_KEY("KOV_Thursday"), KOV_KEY("KOV_Friday"), KOV_KEY("KOV_Saturday") })
        days.append(localized(key));
    QStringList hours;
    for (int h = 0; h < 24; ++h)
        hours.append(QString::number(h));
    for (QComboBox* box : { m_dstStartMonth.data(), m_dstEndMonth.data() })
        setControlWithTitles(box, months);
    for (QComboBox* box : { m_dstStartWeek.data(), m_dstEndWeek.data() })
        setControlWithTitles(box, weeks);
    for (QComboBox* box : { m_dstStartDay.data(), m_dstEndDay.data() })
        setControlWithTitles(box, days);
    for (QComboBox* box : { m_dstStartHour.data(), m_dstEndHour.data() })
        setControlWithTitles(box, hours);
    m_fromLab->setText(localized(KOV_KEY("KOV_From")));
    m_toLab->setText(localized(KOV_KEY("KOV_To")));
    // The rule stays locked until a fetched record, or the operator, turns summer time on.
    setRulePopupsEnabled(false);
}

std::vector<QComboBox*> SystemTimeViewController::rulePopups() const
{
    return { m_dstStartMonth, m_dstStartWeek, m_dstStartDay, m_dstStartHour, m_dstEndMonth, m_dstEndWeek,
        m_dstEndDay, m_dstEndHour };
}

void SystemTimeViewController::setRulePopupsEnabled(bool on)
{
    for (QComboBox* box : rulePopups()) {
        // The pointers are null before loadView has made the popups.
        if (box)
            box->setEnabled(on);
    }
}

void SystemTimeViewController::hideEvent(QHideEvent* event)
{
    // The clock stops with the view; the next fetch makes a new one.
    if (m_timeUpdate) {
        m_timeUpdate->stop();
        // Deleting the timer empties the guarded pointer, which is what timeUpdate tests before
        // making a new one.
        delete m_timeUpdate.data();
    }
    SettingViewController::hideEvent(event);
}

void SystemTimeViewController::mousePressEvent(QMouseEvent* event)
{
    SettingViewController::mousePressEvent(event);
    // A press that reaches the pane itself makes the display follow the clock again, so hour,
    // minute or second choices not yet saved are overwritten at the next tick.
    m_shouldUpdateClockTime = true;
}

void SystemTimeViewController::setNtpEnable(bool on)
{
    // Set directly as well, so that the flag holds even before the checkbox exists.
    m_ntpEnable = on;
    if (m_ntpBox)
        m_ntpBox->setChecked(on);
}

// Beyond the look of the pane, the popup's enabled state set here decides in devSysTimeFromUI
// whether an offset is sent, and in push whether the rule goes along.
void SystemTimeViewController::setDstEnable(bool on)
{
    m_dstEnable = on;
    if (m_useDstBtn)
        m_useDstBtn->setChecked(on);
    // The offset popup is enabled exactly while summer time is on.
    if (m_dstBtn)
        m_dstBtn->setEnabled(on);
}

// ---- Fetch

void SystemTimeViewController::fetch()
{
    // The rule's outcome, also when the time read fails.
    auto failed = std::make_shared<FetchAnswer>();
    // Both reads run in one request. The success handler gets the answer by reference; the failure
    // handler gets none, which is why the answer is also kept in the shared object.
    fetchWith<FetchAnswer>(
        [failed](const RequestContext& context) -> std::optional<FetchAnswer> {
            const auto readBoth = [&](FetchAnswer& answer) {
                // A failed time read does not stop the rule from being read; the two outcomes are
                // kept apart, and the returned value is that of the time alone.
                const bool timeRead = CameraConfig::get(context, NET_CFG_SYSTEM_TIME, answer.time);
                // Each request reads the rule into a buffer of its own.
                char buffer[kRuleBuffer] = {};
                NetConfigParam block {};
                block.slot[0] = buffer;
                answer.ruleRead = context.center.getConfig(&block, NET_CFG_DST, &context.device);
                // The length search stops one byte before the end of the buffer, so a reply
                // without a terminator is cut at 1023 bytes instead of being read past the array.
                answer.rule = answer.ruleRead
                    ? QByteArray(buffer, qsizetype(strnlen(buffer, sizeof buffer - 1)))
                    : QByteArray();
                return timeRead;
            };
            FetchAnswer answer;
            bool timeRead = readBoth(answer);
            // A camera whose clock is not valid yet is asked once more, within this fetch.
            if (timeRead && answer.time.year == -1) {
                // Starting afresh keeps nothing of the first attempt, neither its time nor its
                // rule.
                answer = FetchAnswer {};
                timeRead = readBoth(answer);
            }
            // A year of -1 on the second attempt counts as a failed read, so no such date reaches
            // the controls.
            if (!timeRead || answer.time.year == -1) {
                *failed = answer;
                return std::nullopt;
            }
            return answer;
        },
        [this](FetchAnswer& answer) {
            // The record has to set m_clockDate before the timer and the first tick, since both
            // advance that value.
            setDeviceSystemTime(answer.time);
            timeUpdate();
            timeTick(); // the camera's time plus one second at once
            handleRuleAnswer(answer);
        },
        [this, failed] {
            alert(localized("KOV_Failed_Get_Settings"), localized("KOV_TimeOut"));
            // The rule may have been read although the time was not, and is then still shown and
            // kept for Save.
            handleRuleAnswer(*failed);
        });
}

void SystemTimeViewController::handleRuleAnswer(const FetchAnswer& answer)
{
    // Cleared first, so that a failed or refused read cannot leave the rule of an earlier fetch
    // for push to send.
    m_reportedRule.reset();
    if (!answer.ruleRead) {
        alert(localized("KOV_Failed_Get_Settings"), localized("KOV_TimeOut"));
        return;
    }
    // The result is not needed here: a refused reply leaves m_reportedRule empty, and push then
    // sends no rule.
    onGetConfig(answer.rule);
}

bool SystemTimeViewController::onGetConfig(const QByteArray& xml)
{
    QString error;
    const auto values = XMLHelper::parserCGIXml(xml, &error);
    // The default of -1 makes a reply without a "result" count as refused.
    if (!values || IntegerText::intValue(values->value(QStringLiteral("result"), QStringLiteral("-1"))) != 0)
        return false;
    std::fprintf(stderr, "system time dst dict = %s\n", xml.constData());
    const auto value
        = [&](const char* key) { return IntegerText::intValue(values->value(QString::fromLatin1(key))); };
    ScheduleDstConfig rule {};
    rule.dstStartMonth = value("dstStartMonth");
    rule.dstStartWhichOne = value("dstStartWhichOne");
    rule.dstStartWhichWeek = value("dstStartWhichWeek");
    rule.dstStartHour = value("dstStartHour");
    rule.dstEndMonth = value("dstEndMonth");
    rule.dstEndWhichOne = value("dstEndWhichOne");
    rule.dstEndWhichWeek = value("dstEndWhichWeek");
    rule.dstEndHour = value("dstEndHour");
    // Months and occurrences count from 1 in the rule and from 0 in the popups: month 3 selects
    // index 2, and month 0 selects nothing. A value the popup cannot show leaves it without a
    // selection, and setDstData then sends the reported value again.
    selectOrNone(m_dstStartMonth, indexFromOne(rule.dstStartMonth));
    selectOrNone(m_dstStartWeek, indexFromOne(rule.dstStartWhichOne));
    selectOrNone(m_dstStartDay, weekdayIndex(rule.dstStartWhichWeek));
    selectOrNone(m_dstStartHour, rule.dstStartHour);
    selectOrNone(m_dstEndMonth, indexFromOne(rule.dstEndMonth));
    selectOrNone(m_dstEndWeek, indexFromOne(rule.dstEndWhichOne));
    selectOrNone(m_dstEndDay, weekdayIndex(rule.dstEndWhichWeek));
    selectOrNone(m_dstEndHour, rule.dstEndHour);
    // Stored after the reply was accepted, with the values as the camera gave them, including
    // those no popup can show.
    m_reportedRule = rule;
    return true;
}

// ---- Showing a record and the clock

void SystemTimeViewController::setDeviceSystemTime(const DevSystemTime& time)
{
    // A copy is kept because the conversion below changes the fields in place, and the caller's
    // record should stay as read.
    m_deviceSystemTime = time;
    if (gmt())
        convertGTMToLocal(m_deviceSystemTime);
    updateDevSystemTimeUI();
}

// Rewrites date and time from GMT to the record's own zone and leaves timeZone alone. With
// timeZone -28800, 20:00 on the 1st becomes 04:00 on the 2nd, which is why the date fields are
// rewritten too. Running it twice on one record would shift it twice.
void SystemTimeViewController::convertGTMToLocal(DevSystemTime& t)
{
    const QDateTime gmtTime(QDate(t.year, t.mon, t.day), QTime(t.hour, t.minute, t.sec), QTimeZone(0));
    const QDateTime local = gmtTime.toTimeZone(zoneWest(t.timeZone));
    t.year = local.date().year();
    t.mon = local.date().month();
    t.day = local.date().day();
    t.hour = local.time().hour();
    t.minute = local.time().minute();
    t.sec = local.time().second();
}

QTimeZone SystemTimeViewController::selectedZone() const
{
    const int index = m_timeZoneBtn ? m_timeZoneBtn->currentIndex() : -1;
    const auto& zones = availableTimeZone();
    // The table counts west and Qt counts east, hence the minus sign. Without a selection the
    // result is UTC.
    return QTimeZone(index >= 0 && size_t(index) < zones.size() ? -zones[size_t(index)] : 0);
}

void SystemTimeViewController::updateDevSystemTimeUI()
{
    const DevSystemTime& t = m_deviceSystemTime;
    const auto& zones = availableTimeZone();
    const auto zone = std::find(zones.begin(), zones.end(), t.timeZone);
    // A zone missing from the table leaves the popup on its present item.
    if (zone != zones.end() && m_timeZoneBtn)
        m_timeZoneBtn->setCurrentIndex(int(zone - zones.begin()));
    const QString server = asciiField(t.ntpServer, sizeof t.ntpServer);
    const int listed = availableTimeServers().indexOf(server);
    if (m_ntpServerBtn) {
        // A server literally named like the last entry is treated as custom too, so its text lands
        // in the field rather than being taken for a listed server.
        if (listed >= 0 && listed != kServerCustom) {
            m_ntpServerBtn->setCurrentIndex(listed);
        } else {
            m_ntpServerBtn->setCurrentIndex(kServerCustom);
            m_importServerTextField->setText(server);
        }
    }
    ntpServerBtnAction();
    setNtpEnable(t.timeSource == 1);
    selectOrNone(m_dateFormatBtn, indexOfTag(m_dateFormatBtn, t.dateFormat));
    selectOrNone(m_timeFormatBtn, indexOfTag(m_timeFormatBtn, t.timeFormat));
    // A newly shown record ends any pause the operator caused by choosing an hour, minute or
    // second.
    m_shouldUpdateClockTime = true;
    // Holds a point in time together with the record's zone; the display converts it to the zone
    // selected in the popup.
    m_clockDate
        = QDateTime(QDate(t.year, t.mon, t.day), QTime(t.hour, t.minute, t.sec), zoneWest(t.timeZone));
    // Must follow the choice of the time format above, because it builds the hour list for that
    // format and the hour is then selected in it.
    alterTimeFmt();
    updateClockDateUI();
    updateClockTimeUI();
    setDstEnable(t.isDst == 1);
    setRulePopupsEnabled(m_dstEnable);
    // An offset that is not in the list keeps the popup's present choice.
    const int offset = indexOfTag(m_dstBtn, t.dst);
    if (offset >= 0)
        m_dstBtn->setCurrentIndex(offset);
}

// Makes and starts the timer on first use; later calls return the one already running, so repeated
// fetches do not make the clock run at double speed.
QTimer* SystemTimeViewController::timeUpdate()
{
    if (!m_timeUpdate) {
        m_timeUpdate = new QTimer(this);
        m_timeUpdate->setInterval(1000);
        connect(m_timeUpdate, &QTimer::timeout, this, [this] { timeTick(); });
        m_timeUpdate->start();
    }
    return m_timeUpdate;
}

void SystemTimeViewController::timeTick()
{
    // Advances even while the display is paused, so the right time is there when following
    // resumes. An invalid time stays invalid, and the display then falls back to the PC's clock.
    if (m_clockDate.isValid())
        m_clockDate = m_clockDate.addSecs(1);
    if (m_shouldUpdateClockTime) {
        updateClockDateUI();
        updateClockTimeUI();
    }
}

void SystemTimeViewController::updateClockDateUI()
{
    const QDateTime at
        = (m_clockDate.isValid() ? m_clockDate : QDateTime::currentDateTime()).toTimeZone(selectedZone());
    // This title is more than a display: devSysTimeFromUI parses it again with the same format
    // index. Without a selected format it is empty, and Save is then refused.
    if (m_date)
        m_date->setText(stringFromYear(at.date().year(), at.date().month(), at.date().day(),
            m_dateFormatBtn ? m_dateFormatBtn->currentIndex() : 0));
}

void SystemTimeViewController::updateClockTimeUI()
{
    const QTime at = (m_clockDate.isValid() ? m_clockDate : QDateTime::currentDateTime())
                         .toTimeZone(selectedZone())
                         .time();
    // The index is the format: 1 for 24 hours, 0 for 12. Without a selection it is -1 and ends in
    // the last branch, which shows hour 0.
    const int format = m_timeFormatBtn ? m_timeFormatBtn->currentIndex() : 1;
    if (format == 1) {
        selectOrNone(m_hourBtn, at.hour());
        m_ampmBtn->hide();
    } else if (format == 0) {
        int ampm = 0;
        // 13:00 selects hour 1 and PM; midnight selects hour 0 and AM, since the short list runs
        // from 0 to 11.
        selectOrNone(m_hourBtn, hour12FromHour24(at.hour(), &ampm));
        selectOrNone(m_ampmBtn, indexOfTag(m_ampmBtn, ampm));
        m_ampmBtn->show();
    } else {
        selectOrNone(m_hourBtn, 0);
    }
    selectOrNone(m_minutesBtn, at.minute());
    selectOrNone(m_secondBtn, at.second());
}

// Rebuilds the hour list for the chosen format and then selects the hour again. Redrawing alone
// would not do after a change: 13:00 has no item of its own in a list of 12 hours.
void SystemTimeViewController::alterTimeFmt()
{
    const int format = m_timeFormatBtn ? m_timeFormatBtn->currentIndex() : 1;
    if (format == 1) {
        setControlWithRange(m_hourBtn, 0, 24);
        m_ampmBtn->hide();
    } else if (format == 0) {
        setControlWithRange(m_hourBtn, 0, 12);
        m_ampmBtn->show();
    }
    updateClockTimeUI();
}

// ---- Actions

void SystemTimeViewController::ntpServerBtnAction()
{
    // The address field is shown for the custom entry alone, the one case in which Save reads it.
    const bool custom = m_ntpServerBtn && m_ntpServerBtn->currentIndex() == kServerCustom;
    m_importServerLab->setVisible(custom);
    m_importServerTextField->setVisible(custom);
}

void SystemTimeViewController::clickSyncNTP()
{
    const bool automatic = m_ntpServerBtn && m_ntpServerBtn->currentIndex() == 0;
    m_importServerAddr->setVisible(!automatic);
    m_importServerAddrTitle->setVisible(!automatic);
}

void SystemTimeViewController::updateClockTimeAction(int tag)
{
    switch (tag) {
    // A new zone does not move m_clockDate, only how it is shown: 12:00 under GMT reads 20:00
    // under GMT +08:00. Redrawing also replaces hour, minute or second choices not yet saved.
    case TagZone:
        updateClockDateUI();
        updateClockTimeUI();
        m_shouldUpdateClockTime = true;
        break;
    case TagTimeFormat:
        alterTimeFmt();
        updateClockTimeUI();
        m_shouldUpdateClockTime = true;
        break;
    case TagDateFormat:
        updateClockDateUI();
        m_shouldUpdateClockTime = true;
        break;
    case TagHour:
    case TagMinute:
    case TagSecond:
    // The choice is not written to m_clockDate; devSysTimeFromUI reads it from the popups when
    // saving.
    case TagAmPm:
        // The display stops following the clock so that the operator's choice stays.
        m_shouldUpdateClockTime = false;
        break;
    default:
        break;
    }
}

void SystemTimeViewController::selectDate()
{
    auto* calendar = new QCalendarWidget(this);
    calendar->setWindowFlag(Qt::Popup);
    // The calendar frees itself when it closes, whether a day was picked or the operator clicked
    // elsewhere.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    // Opens on the day the date button shows, which can differ from the PC's day when the selected
    // zone is another one.
    const QDateTime at
        = (m_clockDate.isValid() ? m_clockDate : QDateTime::currentDateTime()).toTimeZone(selectedZone());
    calendar->setSelectedDate(at.date());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate& picked) {
        pickDate(picked);
        calendar->close();
    });
    calendar->move(m_date->mapToGlobal(QPoint(0, m_date->height())));
    calendar->show();
}

void SystemTimeViewController::pickDate(const QDate& picked)
{
    // The picked day at the clock's time of day, in the selected zone.
    const QTimeZone zone = selectedZone();
    const QDateTime at
        = (m_clockDate.isValid() ? m_clockDate : QDateTime::currentDateTime()).toTimeZone(zone);
    // The clock itself moves to the new day, so later ticks go on from there instead of bringing
    // the old date back.
    m_clockDate = QDateTime(picked, at.time(), zone);
    updateClockDateUI();
    updateClockTimeUI();
}

void SystemTimeViewController::syncPCTerminalTime()
{
    setRulePopupsEnabled(false);
    const QDateTime now = QDateTime::currentDateTime();
    const auto& zones = availableTimeZone();
    // Qt's offset counts east and includes any summer time now in force on the PC. A PC at +01:00
    // with one hour of summer time reports 7200, so -7200 is looked up and "GMT +02:00" is
    // selected.
    const auto zone = std::find(zones.begin(), zones.end(), -now.offsetFromUtc());
    // An offset the table lacks, such as +05:45, leaves the selected zone alone; the time is then
    // shown in that zone.
    if (zone != zones.end() && int(zone - zones.begin()) < m_timeZoneBtn->count())
        m_timeZoneBtn->setCurrentIndex(int(zone - zones.begin()));
    m_clockDate = now;
    updateClockTimeUI();
    updateClockDateUI();
    // The PC's summer hour is already part of the zone chosen above; leaving the offset on would
    // make Save subtract it as well.
    setDstEnable(false);
}

void SystemTimeViewController::dstChange()
{
    if (m_dstEnable) {
        // In minutes, from the popup's tag.
        m_dst = tagOf(m_dstBtn);
        setRulePopupsEnabled(true);
    } else {
        m_dst = 0;
        setRulePopupsEnabled(false);
    }
}

// ---- Building and saving

QString SystemTimeViewController::stringFromYear(long year, long month, long day, long format)
{
    // Numbers are not padded: the fifth of March 2024 gives "2024-3-5", "5/3/2024" or "3/5/2024"
    // for formats 0, 1 and 2. Separators and order must match getYear, which takes the text apart
    // again. Any other format gives an empty string.
    switch (format) {
    case 0:
        return QString::asprintf("%ld-%ld-%ld", year, month, day);
    case 1:
        return QString::asprintf("%ld/%ld/%ld", day, month, year);
    case 2:
        return QString::asprintf("%ld/%ld/%ld", month, day, year);
    default:
        return {};
    }
}

// Undoes stringFromYear. Missing parts stay 0, which makes an invalid QDate, so the caller notices
// a title that is empty or too short.
void SystemTimeViewController::getYear(int* year, int* month, int* day, const QString& text, int format)
{
    *year = *month = *day = 0;
    const QStringList parts = text.split(format == 0 ? QLatin1Char('-') : QLatin1Char('/'));
    // order[i] says which output the i-th part of the text fills. For format 2, "3/5/2024" puts 3
    // in month, 5 in day and 2024 in year.
    int* order[3] = { year, month, day };
    if (format == 1) {
        order[0] = day;
        order[2] = year;
    } else if (format == 2) {
        order[0] = month;
        order[1] = day;
        order[2] = year;
    }
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        *order[i] = IntegerText::intValue(parts[i]);
}

int SystemTimeViewController::hour12FromHour24(int hour24, int* ampm)
{
    // 0 for hours 0 to 11 and 1 for 12 to 23. Noon is therefore hour 0 with PM, and
    // devSysTimeFromUI gets 12 back by adding 12.
    if (ampm)
        *ampm = hour24 / 12;
    return hour24 % 12;
}

std::optional<DevSystemTime> SystemTimeViewController::devSysTimeFromUI()
{
    DevSystemTime t {};
    const auto& zones = availableTimeZone();
    const int zoneIndex = m_timeZoneBtn ? m_timeZoneBtn->currentIndex() : -1;
    // Without a selected zone the one from the last record shown is sent again.
    const int west = zoneIndex >= 0 && size_t(zoneIndex) < zones.size() ? zones[size_t(zoneIndex)]
                                                                        : m_deviceSystemTime.timeZone;
    t.timeZone = west;
    int y = 0;
    int m = 0;
    int d = 0;
    const int dateFormat = m_dateFormatBtn ? m_dateFormatBtn->currentIndex() : 0;
    getYear(&y, &m, &d, m_date ? m_date->text() : QString(), dateFormat);
    const QDate day(y, m, d);
    if (!day.isValid())
        return std::nullopt; // a date title that names no day is never sent
    const int timeFormat = m_timeFormatBtn ? m_timeFormatBtn->currentIndex() : 1;
    // A popup without a selection has index -1 and counts as 0, which keeps the time valid.
    int h = std::max(0, m_hourBtn->currentIndex());
    // PM with index 1 gives 13, and PM with index 0 gives 12.
    if (timeFormat == 0 && tagOf(m_ampmBtn) != 0)
        h += 12;
    const QTime time(h, std::max(0, m_minutesBtn->currentIndex()), std::max(0, m_secondBtn->currentIndex()));
    // The shift is the summer-time offset being sent, not the one read.
    const bool dstOn = m_dstBtn && m_dstBtn->isEnabled();
    const int offset = dstOn ? tagOf(m_dstBtn) : 0;
    const QDateTime shown(day, time, QTimeZone(-west));
    // The offset is taken off first, then the zone. 00:30 on the 2nd at GMT +01:00 with 60 minutes
    // of summer time becomes 23:30 and then 22:30 GMT on the 1st. For that reason every date and
    // time field below comes from this value and not from the controls.
    const QDateTime sent = shown.addSecs(-60 * qint64(offset)).toUTC();
    t.year = sent.date().year();
    t.mon = sent.date().month();
    t.day = sent.date().day();
    t.hour = sent.time().hour();
    t.minute = sent.time().minute();
    t.sec = sent.time().second();
    t.timeSource = m_ntpEnable ? 1 : 0;
    const int serverIndex = m_ntpServerBtn ? m_ntpServerBtn->currentIndex() : 0;
    const QString server
        = serverIndex == kServerCustom ? m_importServerTextField->text() : m_ntpServerBtn->currentText();
    const QByteArray ascii = server.toLatin1();
    // Strictly shorter than the field, so at least one zero byte of the cleared record remains
    // behind the name as its terminator.
    bool isAscii = server.size() < qsizetype(sizeof t.ntpServer);
    for (QChar c : server)
        isAscii = isAscii && c.unicode() < 0x80;
    // For plain ASCII the converted text has as many bytes as the name has characters, so the
    // length check above holds for this copy. A name that fails the check leaves the field empty.
    if (isAscii)
        std::memcpy(t.ntpServer, ascii.constData(), size_t(ascii.size()));
    t.dateFormat = dateFormat;
    t.timeFormat = timeFormat;
    t.isDst = m_dstEnable ? 1 : 0;
    // 0 while the offset popup is disabled, so the record never carries an offset that was not
    // taken off the time above.
    t.dst = offset;
    return t;
}

ScheduleDstConfig SystemTimeViewController::setDstData() const
{
    const ScheduleDstConfig reported = m_reportedRule.value_or(ScheduleDstConfig {});
    // The value made from the index is worked out even when nothing is selected, as -1 + 1 = 0 for
    // a month, but is then dropped for the reported one. A value the pane could not show thus goes
    // back to the camera unchanged.
    const auto pick = [](const QComboBox* box, int fromIndex, int reportedValue) {
        return box && box->currentIndex() >= 0 ? fromIndex : reportedValue;
    };
    ScheduleDstConfig r {};
    // Adding 1 undoes indexFromOne: index 2 is sent as month 3. Hours count from 0 on both sides
    // and need no such step.
    r.dstStartMonth = pick(m_dstStartMonth, m_dstStartMonth->currentIndex() + 1, reported.dstStartMonth);
    r.dstStartWhichOne = pick(m_dstStartWeek, m_dstStartWeek->currentIndex() + 1, reported.dstStartWhichOne);
    r.dstStartWhichWeek
        = pick(m_dstStartDay, weekdayCode(m_dstStartDay->currentIndex()), reported.dstStartWhichWeek);
    r.dstStartHour = pick(m_dstStartHour, m_dstStartHour->currentIndex(), reported.dstStartHour);
    r.dstEndMonth = pick(m_dstEndMonth, m_dstEndMonth->currentIndex() + 1, reported.dstEndMonth);
    r.dstEndWhichOne = pick(m_dstEndWeek, m_dstEndWeek->currentIndex() + 1, reported.dstEndWhichOne);
    r.dstEndWhichWeek = pick(m_dstEndDay, weekdayCode(m_dstEndDay->currentIndex()), reported.dstEndWhichWeek);
    r.dstEndHour = pick(m_dstEndHour, m_dstEndHour->currentIndex(), reported.dstEndHour);
    r.hasStartDst = 0;
    return r;
}

void SystemTimeViewController::push()
{
    // The controls are read before the request starts; the request works on copies, so changes
    // made on the pane meanwhile do not reach it.
    const auto time = devSysTimeFromUI();
    if (!time) {
        alert(localized("KOV_Failed_Set_Settings"), localized(KOV_KEY("SystemTime_Date_Error")));
        return;
    }
    // The rule goes only while summer time is on and when the last fetch read one.
    std::optional<ScheduleDstConfig> rule;
    // Without a rule from the last fetch there would be nothing to fill unselected popups with,
    // and zeros would be sent in their place.
    if (m_dstBtn && m_dstBtn->isEnabled() && m_reportedRule)
        rule = setDstData();
    std::fprintf(stderr, "sysTime dst = %d, dst time = %d\n", time->isDst, time->dst);
    const DevSystemTime record = *time;
    pushWith<bool>(
        [rule, record](const RequestContext& context) -> std::optional<bool> {
            // The rule goes before the time. If it fails, the camera keeps its old time record; if
            // the time fails afterwards, the new rule is already on the camera.
            if (rule) {
                ScheduleDstConfig sent = *rule;
                const bool ok = CameraConfig::set(context, NET_CFG_DST, sent);
                std::fprintf(stderr, ok ? "push DstData success\n" : "push DstData fail\n");
                if (!ok)
                    return std::nullopt; // the time record is not sent
            }
            DevSystemTime sent = record;
            const bool ok = CameraConfig::set(context, NET_CFG_SYSTEM_TIME, sent);
            std::fprintf(stderr, ok ? "push success\n" : "push fail\n");
            if (!ok)
                return std::nullopt;
            return true;
        },
        {});
}
