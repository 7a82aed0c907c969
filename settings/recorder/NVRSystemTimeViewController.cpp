/*
 * Turns the recorder's reply into the values the pane shows, and the pane back into the one record
 * a save sends. fetch() reads and converts the reply, then fills the pop-ups and the clock; push()
 * checks the rule, builds the record with nvrSysTimeFromUI() and, once it is written, calls
 * fetch() again. Both directions share m_unlisted: values a pop-up cannot show are put there on a
 * read and given back on a save, until the operator's pick removes them. The conversions on the
 * way in and out are counterparts and have to change together.
 */
#include "settings/recorder/NVRSystemTimeViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/recorder/RecorderConfig.h"

#include <QDateTime>

#include <cstring>

namespace {

QString localized(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }

// The weekday pop-up: index 0 is Sunday (7), 1..6 Monday..Saturday.
int weekdayIndex(int weekday) { return weekday == 7 ? 0 : (weekday >= 1 && weekday <= 6 ? weekday : -1); }
// Undoes weekdayIndex(): item 0 gives 7, item 3 gives 3. With nothing selected, -1 comes through
// as -1.
int weekdayOf(int index) { return index == 0 ? 7 : index; }

} // namespace

NVRSystemTimeViewController::NVRSystemTimeViewController(const QString& nibName, QWidget* parent)
    : SystemTimeViewController(nibName, parent)
{
}

void NVRSystemTimeViewController::viewDidLoad()
{
    SystemTimeViewController::viewDidLoad();
    // The operator's pick replaces a value read that the pop-up lacked.
    std::vector<QComboBox*> popups = rulePopups();
    // The date format is not part of the rule but keeps unlisted values in the same map.
    popups.push_back(dateFormatBtn());
    // activated fires for the operator's picks and not for setCurrentIndex(), so filling the
    // pop-ups from a read does not drop a kept value.
    for (QComboBox* popup : popups) {
        if (popup)
            connect(popup, &QComboBox::activated, this, [this, popup] { m_unlisted.erase(popup); });
    }
}

void NVRSystemTimeViewController::selectOrKeep(QComboBox* popup, int index, int value)
{
    if (!popup)
        return;
    // Index -1, which weekdayIndex(0) gives, fails this test too, so the value is kept and the
    // selection is not cleared.
    if (index >= 0 && index < popup->count()) {
        popup->setCurrentIndex(index);
        // A value kept from an earlier read would otherwise win over this selection in valueOf().
        m_unlisted.erase(popup);
    } else {
        m_unlisted[popup] = value;
    }
}

int NVRSystemTimeViewController::valueOf(const QComboBox* popup, int fromIndex) const
{
    const auto unlisted = m_unlisted.find(popup);
    // A null pop-up is never a key of the map, so it yields fromIndex.
    return unlisted != m_unlisted.end() ? unlisted->second : fromIndex;
}

void NVRSystemTimeViewController::enableSummerTime(bool on)
{
    for (QComboBox* popup : rulePopups()) {
        if (popup)
            popup->setEnabled(on);
    }
}

// Each call passes the item index and the raw value: month 3 selects item 2, while month 0 gives
// index -1 and is kept as 0. Hours need no shift, since item 0 is hour 0.
void NVRSystemTimeViewController::updateSummerTime(const _SUMMER_TIME_& rule)
{
    selectOrKeep(dstStartMonth(), rule.startMonth - 1, rule.startMonth);
    selectOrKeep(dstStartWeek(), rule.startWeek - 1, rule.startWeek);
    selectOrKeep(dstStartDay(), weekdayIndex(rule.startWeekday), rule.startWeekday);
    selectOrKeep(dstStartHour(), rule.startHour, rule.startHour);
    selectOrKeep(dstEndMonth(), rule.endMonth - 1, rule.endMonth);
    selectOrKeep(dstEndWeek(), rule.endWeek - 1, rule.endWeek);
    selectOrKeep(dstEndDay(), weekdayIndex(rule.endWeekday), rule.endWeekday);
    selectOrKeep(dstEndHour(), rule.endHour, rule.endHour);
}

_SUMMER_TIME_ NVRSystemTimeViewController::getSummerTimeFromUI() const
{
    _SUMMER_TIME_ rule {};
    // With the switch off, the pop-ups and the values kept for them are ignored.
    if (!useDstBtn() || !useDstBtn()->isChecked()) {
        rule.endMonth = 1;
        return rule;
    }
    // A missing pop-up counts as -1, like one with no selection; the + 1 below then makes its
    // month or week 0.
    const auto index = [](const QComboBox* popup) { return popup ? popup->currentIndex() : -1; };
    rule.startMonth = valueOf(dstStartMonth(), index(dstStartMonth()) + 1);
    rule.startWeek = valueOf(dstStartWeek(), index(dstStartWeek()) + 1);
    rule.startWeekday = valueOf(dstStartDay(), weekdayOf(index(dstStartDay())));
    rule.startHour = valueOf(dstStartHour(), index(dstStartHour()));
    rule.endMonth = valueOf(dstEndMonth(), index(dstEndMonth()) + 1);
    rule.endWeek = valueOf(dstEndWeek(), index(dstEndWeek()) + 1);
    rule.endWeekday = valueOf(dstEndDay(), weekdayOf(index(dstEndDay())));
    rule.endHour = valueOf(dstEndHour(), index(dstEndHour()));
    return rule;
}

bool NVRSystemTimeViewController::dstCheck() const
{
    if (!useDstBtn() || !useDstBtn()->isChecked())
        return true;
    // Compares the values a save would send, kept ones included: 3 to 10 passes, 3 to 3 does not,
    // whatever the weeks and days.
    const _SUMMER_TIME_ rule = getSummerTimeFromUI();
    return rule.startMonth != rule.endMonth;
}

std::optional<NvrSystemTimeSet> NVRSystemTimeViewController::nvrSysTimeFromUI()
{
    const std::optional<DevSystemTime> time = devSysTimeFromUI();
    if (!time)
        return std::nullopt;
    NvrSystemTimeSet set {};
    set.time.time = *time;
    // time->dateFormat stands for the item shown; a kept format replaces it, so a save does not
    // change a format the pop-up cannot show.
    set.time.time.dateFormat = valueOf(dateFormatBtn(), time->dateFormat);
    // The recorder's time format word is the pop-up's inverted.
    set.time.time.timeFormat = 1 - time->timeFormat;
    set.time.reserved = 0;
    set.time.summerTime = getSummerTimeFromUI();
    set.syncIPCTime = syncIPCTimeBtn() && syncIPCTimeBtn()->isChecked() ? 1 : 0;
    return set;
}

void NVRSystemTimeViewController::fetch()
{
    // The first function does the device I/O and captures no pane, so it cannot touch a widget;
    // the second fills the pane from its result and the third reports a failure.
    fetchWith<Read>(
        [](const RequestContext& context) -> std::optional<Read> {
            const auto reply = RecorderConfig::get(context, NVR_CFG_SYSTEM_TIME);
            if (!reply)
                return std::nullopt;
            const auto value = [&](const char* key) { return reply->intValue(QString::fromLatin1(key)); };
            Read read;
            DevSystemTime& t = read.time;
            t.timeSource = value("timeSource") == 0 ? 1 : 0;
            // A server name outside ASCII cannot be written back whole: a failed read.
            if (!reply->copyText(QStringLiteral("ntpServer"), t.ntpServer))
                return std::nullopt;
            t.dateFormat = value("dateFormat");
            // 0 becomes 1 and anything else 0, which the 1 - x in nvrSysTimeFromUI() turns round
            // again.
            t.timeFormat = value("timeFormat") == 0 ? 1 : 0;
            t.timeZone = value("timeZone");
            t.isDst = value("isDst");
            t.dst = value("dst");
            const QDate day(value("year"), value("month"), value("day"));
            const QTime time(value("hour"), value("min"), value("sec"));
            // A clock that names no instant is no reading.
            if (!day.isValid() || !time.isValid())
                return std::nullopt;
            // Shown with the summer-time offset the save takes off again.
            QDateTime shown(day, time, QTimeZone(0));
            // dst is in minutes: with 60, 23:30 on 31 March is shown as 00:30 on 1 April. Adding
            // to the full date-time carries into day, month and year, and qint64 keeps the product
            // from overflowing int.
            if (t.isDst != 0)
                shown = shown.addSecs(60 * qint64(t.dst));
            t.year = shown.date().year();
            t.mon = shown.date().month();
            t.day = shown.date().day();
            t.hour = shown.time().hour();
            t.minute = shown.time().minute();
            t.sec = shown.time().second();
            // Filled by position, so the keys must stay in the order of the structure's fields.
            read.rule = { value("smon"), value("swhich"), value("sweek"), value("shour"), value("emon"),
                value("ewhich"), value("eweek"), value("ehour") };
            read.sync = value("syncIPCTime") == 1;
            return read;
        },
        [this](Read& read) {
            // The rule pop-ups are filled only with summer time on; otherwise they keep their
            // items and are disabled.
            if (read.time.isDst != 0) {
                enableSummerTime(true);
                updateSummerTime(read.rule);
            } else {
                enableSummerTime(false);
            }
            // A date format the pop-up lacks: the pop-up stays, the value read is kept.
            if (QComboBox* formats = dateFormatBtn()) {
                if (formats->findData(read.time.dateFormat) < 0) {
                    // With items carrying 0 to 2 and a read of 5, 5 is kept for the save and the
                    // record takes the shown item's data, so setDeviceSystemTime() gets a format
                    // the pop-up has.
                    m_unlisted[formats] = read.time.dateFormat;
                    read.time.dateFormat = formats->currentIndex() >= 0 ? formats->currentData().toInt() : 0;
                } else {
                    m_unlisted.erase(formats);
                }
            }
            setDeviceSystemTime(read.time);
            if (syncIPCTimeBtn())
                syncIPCTimeBtn()->setChecked(read.sync);
            timeUpdate();
            timeTick();
        },
        [this] { alert(localized("NVR_SYSTEM_GET_TIME_ERROR"), QString()); });
}

void NVRSystemTimeViewController::push()
{
    // Tested before the record is built, so a refused rule sends nothing.
    if (!dstCheck()) {
        alert(localized("KOV_Failed_Set_Settings"), localized("NVR_SYSTEM_TIME_DST_SAME_MONTH"));
        return;
    }
    const std::optional<NvrSystemTimeSet> set = nvrSysTimeFromUI();
    if (!set) {
        alert(localized("KOV_Failed_Set_Settings"), localized("SystemTime_Date_Error"));
        return;
    }
    // The request works on its own copy, so edits made while it runs do not change what is sent.
    const NvrSystemTimeSet block = *set;
    pushWith<bool>(
        [block](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::set(context, NVR_CFG_SYSTEM_TIME, block))
                return std::nullopt;
            return true;
        },
        [this](bool&) { fetch(); },
        [this] { alert(localized("NVR_SYSTEM_SAVE_TIME_ERROR"), localized("NVR_SYSTEM_TIME_OUT")); });
}
