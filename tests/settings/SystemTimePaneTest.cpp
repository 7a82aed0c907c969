// The date and time pane over the simulated camera: the record shown (zone, clock, formats,
// NTP server), the clock's ticks, the record saved (GMT with the summer-time offset sent
// taken off), the summer-time rule read and written back, the computer's time, and a
// camera clock that is not valid yet.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/SystemTimeViewController.h"
#include "tests/core/ScopedTimeZone.h"

#include <limits>

namespace settingstest {
namespace {

    // Tests the date and time pane from end to end: a record is laid into the simulated camera's
    // answer, the pane reads it, the test works the controls, and the bytes the camera was sent
    // are compared. clockAt builds the record, with the zone in seconds west of GMT, so -28800 is
    // GMT+08:00. paneShowing fetches it and stops the timer, after which the clock moves by calls
    // of timeTick. The fetch itself already costs one tick, so a record of 9:59:59 is shown as
    // 10:00:00.
    DevSystemTime clockAt(int timeZone, int hour, int minute, int second, int isDst = 0, int dst = 0)
    {
        DevSystemTime t {};
        t.timeFormat = 1;
        t.timeZone = timeZone;
        t.isDst = isDst;
        t.dst = dst;
        t.year = 2017;
        t.mon = 3;
        t.day = 5;
        t.hour = hour;
        t.minute = minute;
        t.sec = second;
        return t;
    }

    class SystemTimePaneTest : public CameraPaneFixture {
    protected:
        // The camera answers exactly `t` (its own clock would tick on), and the pane's timer is
        // stopped after the read so that the test ticks the clock itself.
        SystemTimeViewController* paneShowing(const DevSystemTime& t)
        {
            // The answer has to be steered before the pane is opened and fetched, otherwise the
            // fetch would read the simulated camera's running clock.
            steerTime(t);
            auto* pane = openPane<SystemTimeViewController>(QStringLiteral("SystemTimeViewController"));
            // EXPECT_TRUE and not ASSERT_TRUE: a fatal assertion returns without a value, which
            // does not compile in a function that returns a pointer.
            EXPECT_TRUE(fetched(pane));
            pane->timeUpdate()->stop();
            return pane;
        }
        void steerTime(const DevSystemTime& t)
        {
            kov::devsim::ConfigReplyEdit edit;
            // The length is passed because the record holds zero bytes, and a string built from
            // the pointer alone would end at the first one.
            edit.raw = std::string(reinterpret_cast<const char*>(&t), sizeof t);
            simulated(kCamera).editConfigReply(NET_CFG_SYSTEM_TIME, ConfigAccess::Read, edit);
        }
        // Each matching write is copied over the one before, so the newest stays. With no match
        // the record is all zeros, so a check for 0 needs a nonzero field or a look at the
        // requests beside it. The smaller size limits the copy to both buffers.
        template <typename Record> Record lastWritten(int code)
        {
            Record r {};
            for (const auto& w : simulated(kCamera).writes()) {
                if (w.code == code)
                    std::memcpy(&r, w.bytes.data(), std::min(sizeof r, w.bytes.size()));
            }
            return r;
        }
        // Reads the controls and not the clock behind them, so a held pop-up shows here too. The
        // numbers carry no leading zeros: 10:00:01 reads as 10:0:1.
        static QString clockText(SystemTimeViewController* pane)
        {
            return pane->date()->text() + QLatin1Char(' ') + pane->hourBtn()->currentText().trimmed() + ':'
                + pane->minutesBtn()->currentText().trimmed() + ':'
                + pane->secondBtn()->currentText().trimmed();
        }
        static QString sentTime(const DevSystemTime& t)
        {
            return QString::asprintf(
                "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.mon, t.day, t.hour, t.minute, t.sec);
        }
        // Finds the item by the minutes stored with it, not by its position. Qt emits no activated
        // signal for an index set in code, so dstChange is called directly and the pick does not
        // depend on how the pop-up is connected.
        static void chooseOffset(SystemTimeViewController* pane, int minutes)
        {
            pane->dstBtn()->setCurrentIndex(pane->dstBtn()->findData(minutes));
            pane->dstChange();
        }
    };

    // Follows one clock from read to save: 10:00:00 is read, one tick at the fetch and four by
    // hand make 10:00:05, and taking eight hours off gives the 02:00:05 that is sent.
    TEST_F(SystemTimePaneTest, TheClockTicksFromTheCameraTimeAndSavesInGmt)
    {
        SystemTimeViewController* pane = paneShowing(clockAt(-28800, 10, 0, 0));
        EXPECT_EQ(pane->description(), text("SystemTime_Time"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        EXPECT_EQ(pane->timeZoneBtn()->currentIndex(), 24);
        EXPECT_EQ(pane->timeZoneBtn()->currentText(), text("(GMT +08:00) Beijing, Singapore, Taipei"));
        EXPECT_EQ(clockText(pane), "2017-3-5 10:0:1"); // ticked once at once
        EXPECT_TRUE(pane->syncIPCTimeBtn()->isHidden()); // a camera
        for (int i = 0; i < 4; ++i)
            pane->timeTick();
        savePicture(pane, QStringLiteral("SystemTimeViewController"));
        ASSERT_TRUE(saved(pane));
        const auto sent = lastWritten<DevSystemTime>(NET_CFG_SYSTEM_TIME);
        EXPECT_EQ(sent.timeZone, -28800);
        EXPECT_EQ(sentTime(sent), "2017-03-05 02:00:05");
        EXPECT_EQ(sent.isDst, 0);
        EXPECT_EQ(sent.dst, 0);
        // Summer time off: the rule is not written.
        EXPECT_EQ(writtenCodes(), (std::vector<int> { NET_CFG_SYSTEM_TIME }));

        // Held display: the operator's hour stays while the clock runs on; a click resumes it.
        pane->hourBtn()->setCurrentIndex(7);
        // Tells the pane that the operator touched the hour. The next tick then leaves the pop-up
        // alone; a redraw would put 10 back in place of 7.
        pane->updateClockTimeAction(SystemTimeViewController::TagHour);
        pane->timeTick();
        EXPECT_EQ(pane->hourBtn()->currentIndex(), 7);
        EXPECT_FALSE(pane->shouldUpdateClockTime());
        // The date format redraws the title: month/day/year, and the record carries it.
        pane->dateFormatBtn()->setCurrentIndex(2);
        pane->updateClockTimeAction(SystemTimeViewController::TagDateFormat);
        EXPECT_EQ(pane->date()->text(), "3/5/2017");
        EXPECT_EQ(pane->devSysTimeFromUI()->dateFormat, 2);
        EXPECT_TRUE(dialogs->shown.empty());
    }

    // The time sent is the time shown, less the zone, less the offset chosen: 10:00 less 1 hour
    // less 30 minutes is 08:30, and with 120 minutes it is 07:00. The timer stands still, so the
    // three results differ by the offset alone.
    TEST_F(SystemTimePaneTest, TheSummerTimeShiftIsTheOffsetSent)
    {
        // 10:00:00 shown at GMT+01:00 with 60 minutes of summer time read.
        SystemTimeViewController* pane = paneShowing(clockAt(-3600, 9, 59, 59, 1, 60));
        EXPECT_TRUE(pane->dstEnable());
        EXPECT_TRUE(pane->dstBtn()->isEnabled());
        EXPECT_EQ(pane->dstBtn()->currentData().toInt(), 60);
        EXPECT_TRUE(pane->dstStartMonth()->isEnabled());
        const struct {
            int offset;
            const char* sent;
        } cases[] = { { 60, "2017-03-05 08:00:00" }, { 30, "2017-03-05 08:30:00" },
            { 120, "2017-03-05 07:00:00" } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.offset);
            chooseOffset(pane, c.offset);
            ASSERT_TRUE(saved(pane));
            const auto sent = lastWritten<DevSystemTime>(NET_CFG_SYSTEM_TIME);
            EXPECT_EQ(sentTime(sent), c.sent);
            EXPECT_EQ(sent.isDst, 1);
            EXPECT_EQ(sent.dst, c.offset);
        }
        // With summer time on the rule goes first, every time.
        EXPECT_EQ(writtenCodes(),
            (std::vector<int> { NET_CFG_DST, NET_CFG_SYSTEM_TIME, NET_CFG_DST, NET_CFG_SYSTEM_TIME,
                NET_CFG_DST, NET_CFG_SYSTEM_TIME }));

        // Summer time switched off: no shift, dst 0, no rule.
        pane->useDstBtn()->click();
        // The switch disables the offset and the rule controls together. The save below takes off
        // the zone and nothing more: 10:00 less 1 hour is 09:00.
        EXPECT_FALSE(pane->dstBtn()->isEnabled());
        EXPECT_FALSE(pane->dstStartMonth()->isEnabled());
        simulated(kCamera).clearConfigRequests();
        ASSERT_TRUE(saved(pane));
        const auto sent = lastWritten<DevSystemTime>(NET_CFG_SYSTEM_TIME);
        EXPECT_EQ(sentTime(sent), "2017-03-05 09:00:00");
        EXPECT_EQ(sent.isDst, 0);
        EXPECT_EQ(sent.dst, 0);
        EXPECT_EQ(requests(), (QStringList { "write 78" }));
    }

    TEST_F(SystemTimePaneTest, TwelveHourClockAndDateTexts)
    {
        // The item is the hour modulo 12, and the half of the day has its own pop-up: 12 is item 0
        // with 1 for afternoon, 0 is item 0 with 0, and 23 is item 11 with 1.
        const struct {
            int hour;
            int shown;
            int ampm;
        } cases[] = { { 12, 0, 1 }, { 0, 0, 0 }, { 23, 11, 1 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.hour);
            // At half past, the tick made by the fetch cannot carry into the next hour and change
            // the expected item.
            DevSystemTime t = clockAt(0, c.hour, 30, 0);
            t.timeFormat = 0;
            SystemTimeViewController* pane = paneShowing(t);
            EXPECT_EQ(pane->hourBtn()->count(), 12);
            EXPECT_EQ(pane->hourBtn()->currentIndex(), c.shown);
            EXPECT_EQ(pane->ampmBtn()->currentData().toInt(), c.ampm);
            EXPECT_FALSE(pane->ampmBtn()->isHidden());
        }
        SystemTimeViewController* pane = qobject_cast<SystemTimeViewController*>(panes.back().get());
        pane->hourBtn()->setCurrentIndex(3);
        pane->ampmBtn()->setCurrentIndex(pane->ampmBtn()->findData(1));
        EXPECT_EQ(pane->devSysTimeFromUI()->hour, 15);

        // Format 0 is year-month-day, 1 is day/month/year and 2 is month/day/year. A part that is
        // absent is read as 0 and not refused at this level: 2017-3 gives day 0 and is written
        // back as 2017-3-0.
        const struct {
            const char* text;
            int format;
            int y, m, d;
            const char* back;
        } dates[] = {
            { "2017-3-5", 0, 2017, 3, 5, "2017-3-5" },
            { "5/3/2017", 1, 2017, 3, 5, "5/3/2017" },
            { "3/5/2017", 2, 2017, 3, 5, "3/5/2017" },
            { "2017-3", 0, 2017, 3, 0, "2017-3-0" },
            { "", 2, 0, 0, 0, "0/0/0" },
        };
        for (const auto& c : dates) {
            // Started at -1, which no case expects, so a part that getYear leaves unset fails the
            // comparison.
            int y = -1, m = -1, d = -1;
            SystemTimeViewController::getYear(&y, &m, &d, QString::fromLatin1(c.text), c.format);
            EXPECT_EQ((std::vector<int> { y, m, d }), (std::vector<int> { c.y, c.m, c.d })) << c.text;
            EXPECT_EQ(SystemTimeViewController::stringFromYear(y, m, d, c.format), c.back) << c.text;
        }
        // 3 is no known format. The answer is a null string, which isNull tells from one that is
        // just empty.
        EXPECT_TRUE(SystemTimeViewController::stringFromYear(2017, 3, 5, 3).isNull());

        // A title that names no day is refused, and nothing is sent.
        pane->date()->setText(QStringLiteral("2017-3"));
        pane->dateFormatBtn()->setCurrentIndex(0);
        simulated(kCamera).clearConfigRequests();
        // saved tells that the save has ended, not that it worked: it is true here although the
        // pane refused and sent nothing.
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Set_Settings", "SystemTime_Date_Error") }));
        EXPECT_TRUE(requests().isEmpty());
    }

    // A server name from the list selects its item; another name selects item 5 and brings up the
    // text field. Either way the same name has to come back in the record.
    TEST_F(SystemTimePaneTest, NtpServerListedOrTyped)
    {
        const struct {
            const char* server;
            int index;
            bool customShown;
        } cases[] = { { "time.nist.gov", 2, false }, { "ntp.example.org", 5, true } };
        for (const auto& c : cases) {
            DevSystemTime t = clockAt(0, 8, 0, 0);
            t.timeSource = 1;
            std::strcpy(t.ntpServer, c.server);
            SystemTimeViewController* pane = paneShowing(t);
            EXPECT_EQ(pane->ntpServerBtn()->currentIndex(), c.index) << c.server;
            EXPECT_EQ(!pane->importServerTextField()->isHidden(), c.customShown) << c.server;
            EXPECT_TRUE(pane->ntpEnable());
            EXPECT_TRUE(pane->ntpBox()->isChecked());
            ASSERT_TRUE(saved(pane));
            const auto sent = lastWritten<DevSystemTime>(NET_CFG_SYSTEM_TIME);
            EXPECT_STREQ(sent.ntpServer, c.server);
            EXPECT_EQ(sent.timeSource, 1);
        }
    }

    // The pane takes over the computer's zone and clock and drops the summer time it had read. An
    // offset of +05:45 has no item, so the one for GMT+08:00, at 24, stays selected.
    TEST_F(SystemTimePaneTest, ComputerTimeTakesATableZoneOnly)
    {
        // The zones are in POSIX TZ form, where the sign counts hours west: <+0900>-09 is nine
        // hours east of UTC.
        const struct {
            const char* zone;
            int index; // -1: the popup keeps its item
        } cases[] = { { "UTC", 13 }, { "<+0545>-05:45", -1 }, { "<+0900>-09", 25 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.zone);
            SystemTimeViewController* pane = paneShowing(clockAt(-28800, 10, 0, 0, 1, 60));
            // Set after the pane's fetch and alive until the round ends, so the sync and the
            // currentDateTime it is compared with use the same zone.
            const ScopedTimeZone zone(c.zone);
            pane->syncPCTerminalTime();
            EXPECT_EQ(pane->timeZoneBtn()->currentIndex(), c.index < 0 ? 24 : c.index);
            EXPECT_FALSE(pane->dstEnable());
            EXPECT_FALSE(pane->useDstBtn()->isChecked());
            EXPECT_FALSE(pane->dstStartMonth()->isEnabled());
            // The two clocks are read one after the other, so a few seconds are allowed; a wrong
            // hour would be 3600 apart.
            const qint64 apart = std::llabs(pane->clockDate().secsTo(QDateTime::currentDateTime()));
            EXPECT_LE(apart, 5);
        }
    }

    // The rule's numbers are shown as names and sent back as numbers. WhichOne is the week within
    // the month, with 5 for the last, and WhichWeek is the weekday, from 1 for Monday to 7 for
    // Sunday.
    TEST_F(SystemTimePaneTest, TheRuleReadIsShownAndSentBack)
    {
        kov::devsim::ConfigReplyEdit rule;
        rule.values = { { "dstStartMonth", "3" }, { "dstStartWhichOne", "5" }, { "dstStartWhichWeek", "7" },
            { "dstStartHour", "2" }, { "dstEndMonth", "13" }, { "dstEndWhichOne", "1" },
            { "dstEndWhichWeek", "1" }, { "dstEndHour", "24" } };
        simulated(kCamera).editConfigReply(NET_CFG_DST, ConfigAccess::Read, rule);
        SystemTimeViewController* pane = paneShowing(clockAt(-3600, 10, 0, 0, 1, 60));
        // Sunday is 7 in the record but the first item here, so the position cannot be taken as
        // the value less one.
        EXPECT_EQ(pane->dstStartDay()->currentIndex(), 0);
        EXPECT_EQ(pane->dstStartDay()->currentText(), text("KOV_Sunday"));
        EXPECT_EQ(pane->dstStartWeek()->currentText(), text("KOV_Last"));
        EXPECT_EQ(pane->dstStartMonth()->currentText(), text("KOV_March"));
        EXPECT_EQ(pane->dstEndDay()->currentText(), text("KOV_Monday"));
        EXPECT_EQ(pane->dstEndMonth()->currentIndex(), -1); // 13 is no month
        EXPECT_EQ(pane->dstEndHour()->currentIndex(), -1);
        // The one control changed by hand: item 2 is sent as 3, while the untouched values go back
        // as read.
        pane->dstEndWeek()->setCurrentIndex(2);
        ASSERT_TRUE(saved(pane));
        // Popups without an item send the value read, never 0 or -1.
        const auto sent = lastWritten<ScheduleDstConfig>(NET_CFG_DST);
        EXPECT_EQ(sent.dstStartMonth, 3);
        EXPECT_EQ(sent.dstStartWhichOne, 5);
        EXPECT_EQ(sent.dstStartWhichWeek, 7);
        EXPECT_EQ(sent.dstStartHour, 2);
        EXPECT_EQ(sent.dstEndMonth, 13);
        EXPECT_EQ(sent.dstEndWhichOne, 3);
        EXPECT_EQ(sent.dstEndWhichWeek, 1);
        EXPECT_EQ(sent.dstEndHour, 24);
        EXPECT_EQ(sent.hasStartDst, 0);

        // A fetch whose rule read fails alerts, and the next save leaves the rule alone.
        simulated(kCamera).failConfig(NET_CFG_DST, ConfigAccess::Read, NET_RET_FAILED);
        ASSERT_TRUE(fetched(pane));
        pane->timeUpdate()->stop();
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") }));
        simulated(kCamera).clearConfigRequests();
        ASSERT_TRUE(saved(pane));
        // A rule write would stand before the time record's 78; its absence shows that unread rule
        // values are not sent.
        EXPECT_EQ(requests(), (QStringList { "write 78" }));
    }

    // 99999999999 is beyond 2147483647, the largest 32-bit int. The lowest int is the hard case
    // for a position worked out as value less one, since that subtraction overflows.
    TEST_F(SystemTimePaneTest, RuleValuesAtTheEndsOfTheIntRangeSelectNothing)
    {
        // The camera's numbers read as the nearest end of the int range; none names an item.
        kov::devsim::ConfigReplyEdit rule;
        rule.values = { { "dstStartMonth", "-99999999999" }, { "dstStartWhichOne", "-99999999999" },
            { "dstStartWhichWeek", "2" }, { "dstStartHour", "2" }, { "dstEndMonth", "99999999999" },
            { "dstEndWhichOne", "-99999999999" }, { "dstEndWhichWeek", "1" }, { "dstEndHour", "3" } };
        simulated(kCamera).editConfigReply(NET_CFG_DST, ConfigAccess::Read, rule);
        SystemTimeViewController* pane = paneShowing(clockAt(-3600, 10, 0, 0, 1, 60));
        for (const QComboBox* box :
            { pane->dstStartMonth(), pane->dstStartWeek(), pane->dstEndMonth(), pane->dstEndWeek() })
            EXPECT_EQ(box->currentIndex(), -1);
        ASSERT_TRUE(saved(pane));
        const auto sent = lastWritten<ScheduleDstConfig>(NET_CFG_DST);
        EXPECT_EQ(sent.dstStartMonth, std::numeric_limits<std::int32_t>::min());
        EXPECT_EQ(sent.dstEndMonth, std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(sent.dstEndWhichOne, std::numeric_limits<std::int32_t>::min());
    }

    // A known item is selected first, so that the second fetch can show it is kept. The record
    // itself still holds the odd zone as it was read.
    TEST_F(SystemTimePaneTest, AZoneOfINT_MINIsNoZoneOfTheTable)
    {
        // Seconds west as the camera sends them: the lowest int has no negation in int.
        SystemTimeViewController* pane = paneShowing(clockAt(-28800, 10, 0, 0));
        ASSERT_EQ(pane->timeZoneBtn()->currentIndex(), 24);
        steerTime(clockAt(std::numeric_limits<std::int32_t>::min(), 11, 0, 0));
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->deviceSystemTime().timeZone, std::numeric_limits<std::int32_t>::min());
        EXPECT_EQ(pane->timeZoneBtn()->currentIndex(), 24);
        EXPECT_TRUE(dialogs->shown.empty());
    }

    // No record is steered here, so the camera's own clock answers. A setting of 1 spoils the
    // first read of a fetch; with -1 the repeated read is invalid as well.
    TEST_F(SystemTimePaneTest, AClockNotValidYetIsReadOnceMoreWithinTheFetch)
    {
        auto* pane = openPane<SystemTimeViewController>(QStringLiteral("SystemTimeViewController"));
        simulated(kCamera).setInvalidClockYears(1);
        simulated(kCamera).clearConfigRequests();
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        QStringList reads = requests();
        reads.removeAll(QStringLiteral("read 2")); // the login's product record
        // 78 is the time and 113 the rule. An invalid year makes the pane read both again, so the
        // pair appears twice.
        EXPECT_EQ(reads, (QStringList { "read 78", "read 113", "read 78", "read 113" }));
        EXPECT_GT(pane->deviceSystemTime().year, 2000);
        ASSERT_TRUE(saved(pane)); // a valid read allows Save

        // Invalid twice: one alert, the controls as they were, Save refused.
        simulated(kCamera).setInvalidClockYears(-1);
        const QString shownZone = pane->timeZoneBtn()->currentText();
        simulated(kCamera).clearConfigRequests();
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") }));
        EXPECT_EQ(requests().count("read 78"), 2);
        EXPECT_EQ(pane->timeZoneBtn()->currentText(), shownZone);
        EXPECT_TRUE(pane->lastFetchFailed());
        simulated(kCamera).clearConfigRequests();
        ASSERT_TRUE(saved(pane));
        // The save ended without a write, so a time that was not read cannot replace the camera's.
        EXPECT_TRUE(requests().isEmpty());
    }

} // namespace
} // namespace settingstest
