// The recorder's log search over a simulated recorder: the query record it sends, the
// paging over the recorder's answers, the cells of an entry and the failures.

#include "tests/settings/RecorderPaneFixture.h"

#include "devsim/model/RecorderLog.h"
#include "settings/recorder/NVRLogStateViewController.h"
#include "tests/core/ScopedTimeZone.h"

#include <QDateTime>
#include <QTableWidget>
#include <QTimeZone>

using namespace settingstest;

namespace {

// Tests the log search from the query record up to the table: entries are put into the simulated
// recorder, the pop-ups choose channel, type and span, and a press sends a query and waits for its
// answer. Checks then look at the last query received, at the texts the pane supplies and at the
// alerts. Searches run on this fixed past day unless a test picks another. Times are local, so a
// test that needs a certain zone sets it before it computes times or opens the pane.
const QDate kDay(2026, 3, 10);

// Keeps no state of its own; the entries and the queries live in the simulated recorder, and
// queries add up over a test.
class RecorderLogPane : public RecorderPaneFixture {
protected:
    NVRLogStateViewController* openLog()
    {
        auto* pane = openPane<NVRLogStateViewController>("NVRLogStateViewController");
        // A day of the past: the logins of the test itself are not on it.
        pane->setClockDate(kDay);
        setSpan(pane, { 0, 0, 0 }, { 23, 59, 59 });
        return pane;
    }
    // An item's index equals its number, so the hour, minute and second serve directly as indexes.
    // The end pop-ups follow the start ones at a distance of three.
    static void setSpan(NVRLogStateViewController* pane, std::array<int, 3> start, std::array<int, 3> end)
    {
        QComboBox* popups[] = { pane->startHHButton(), pane->startMMButton(), pane->startSSButton(),
            pane->endHHButton(), pane->endMMButton(), pane->endSSButton() };
        for (int i = 0; i < 3; ++i) {
            popups[i]->setCurrentIndex(start[size_t(i)]);
            popups[i + 3]->setCurrentIndex(end[size_t(i)]);
        }
    }
    // Seconds since the epoch for a local time, converted in the zone in force at the moment of
    // the call.
    static int64_t at(int hour, int minute, int second, QDate day = kDay)
    {
        return QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch();
    }
    // The channel is a bit and not a number: 4 stands for channel 3. For channels 1 and 2 bit and
    // number happen to agree.
    void addEntry(int32_t channel, int64_t time, const std::string& user, int64_t ip, int32_t type)
    {
        simulated(kRecorder).addRecorderLog({ channel, time, user, ip, type });
    }
    // Runs the action of the button with this tag and waits for the answer, so the caller may look
    // at queries and rows straight afterwards. A false result means that the pane did not become
    // idle.
    static bool pressed(NVRLogStateViewController* pane, int tag)
    {
        pane->searchAction(tag);
        return waitIdle();
    }
    // A log query carries an input record but counts as a read, hence the false. The newest is at
    // the back.
    std::vector<NvrLogQuery> queries() { return inputsOf<NvrLogQuery>(NVR_CFG_LOG_QUERY, false); }
    // Columns count from 1, as in the cell identifiers, and only the rows of the current page are
    // returned.
    static QStringList column(NVRLogStateViewController* pane, int number)
    {
        QStringList texts;
        for (int row = 0; row < pane->numberOfRows(); ++row)
            texts.append(pane->cellText(QStringLiteral("NVRLogCell%1").arg(number), row));
        return texts;
    }
};

TEST_F(RecorderLogPane, SendsTheMasksOfThePopups)
{
    auto* pane = openLog();
    // Eight channels and the item for all of them in front, so item n is channel n.
    EXPECT_EQ(pane->chnButton()->count(), 9);
    EXPECT_EQ(pane->chnButton()->itemText(3), text("NVRLogState_Chn") + QStringLiteral(" 3"));
    EXPECT_EQ(pane->logTypeButton()->currentIndex(), 2);
    struct Case {
        int channelItem, typeItem;
        int32_t channelMask, typeMask;
    };
    // Item 0 asks for all eight channels, 2^8 - 1 = 255; item 3 gives 1 << 2 = 4 and item 8 gives
    // 1 << 7 = 128. Type item 2 sets every bit, item 0 the lowest six (63), and item 1 sends 4096
    // + 2048 + 256 + 128 + 1 = 6529.
    const Case cases[] = { { 0, 2, 255, -1 }, { 3, 2, 4, -1 }, { 0, 0, 255, 63 }, { 8, 1, 128, 6529 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channelItem * 10 + c.typeItem);
        pane->chnButton()->setCurrentIndex(c.channelItem);
        pane->logTypeButton()->setCurrentIndex(c.typeItem);
        ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
        const NvrLogQuery q = queries().back();
        EXPECT_EQ(q.channelMask, c.channelMask);
        EXPECT_EQ(q.typeMask, c.typeMask);
        // Pages count from 0 in the query although the pane displays them from 1.
        EXPECT_EQ(q.page, 0);
        EXPECT_EQ(q.perPage, 10);
        EXPECT_EQ(q.start, at(0, 0, 0));
        EXPECT_EQ(q.end, at(23, 59, 59));
    }
    // 32 channels: every bit, without a shift by 32; more are taken as 32.
    for (int channels : { 31, 32, 40 }) {
        SCOPED_TRACE(channels);
        pane->device()->channelCount = channels;
        // Makes the pane take up the new channel count and puts the channel back to all; item 8,
        // chosen last above, would still ask for 128.
        pane->setClockDate(kDay);
        ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
        // The mask is a signed 32-bit number: 31 channels leave the top bit clear, while 32 set it
        // as well, which reads as -1.
        EXPECT_EQ(queries().back().channelMask, channels == 31 ? 0x7fffffff : -1);
    }
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(RecorderLogPane, PagesThroughTheAnswers)
{
    // 25 motion entries of channel 1, then 10 of channel 2.
    for (int i = 0; i < 35; ++i)
        addEntry(i < 25 ? 1 : 2, at(10, 0, i), "admin", 16820416, 2);
    auto* pane = openLog();
    EXPECT_EQ(pane->totalLabel()->text(), QStringLiteral("0 pages"));
    pane->chnButton()->setCurrentIndex(1);
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    // Ten entries go on a page and a started page counts: 25 entries make 3 pages, and all 35 make
    // 4.
    EXPECT_EQ(pane->totalLabel()->text(), QStringLiteral("3 pages"));
    EXPECT_EQ(pane->curPageLab()->text(), QStringLiteral("1"));
    EXPECT_EQ(column(pane, 1).first(), QStringLiteral("1"));
    EXPECT_EQ(pane->nvrLogStateTV()->rowCount(), 10);
    // Two steps lead from page index 0 to 2. Entry numbers run on across pages, so the first one
    // there is 2 * 10 + 1 = 21.
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::NextTag));
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::NextTag));
    // Page 3 starts at 21; Next on the last page and Previous on the first stay.
    EXPECT_EQ(column(pane, 1), (QStringList { "21", "22", "23", "24", "25" }));
    EXPECT_EQ(queries().back().page, 2);
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::NextTag));
    // The last query still names index 2, so nothing beyond the last page was asked for. Whether
    // the page was requested again is left open.
    EXPECT_EQ(queries().back().page, 2);
    savePicture(pane, QStringLiteral("nvr-log-page-3"));

    // Go to 0 or 5: the alert, then the current page again; go to 2 goes there.
    for (const char* typed : { "0", "5", "x" }) {
        SCOPED_TRACE(typed);
        dialogs->shown.clear();
        pane->nubTextField()->setText(QString::fromLatin1(typed));
        ASSERT_TRUE(pressed(pane, NVRLogStateViewController::GoToTag));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Error", "NVRLogState_Page_Error") });
        // Neither a number below the first page, one above the third, nor a text that is no number
        // reaches the recorder as a page.
        EXPECT_EQ(queries().back().page, 2);
        EXPECT_EQ(pane->curPageLab()->text(), QStringLiteral("3"));
    }
    dialogs->shown.clear();
    pane->nubTextField()->setText(QStringLiteral("2"));
    // The typed 2 becomes page index 1, whose first entry has the number 1 * 10 + 1 = 11.
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::GoToTag));
    EXPECT_EQ(column(pane, 1).first(), QStringLiteral("11"));
    // The first press reaches index 0 and the second has to stay there; without that limit the
    // query would carry -1.
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::PreviousTag));
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::PreviousTag));
    EXPECT_EQ(queries().back().page, 0);

    // Channel 2: 10 entries, one page; Search empties the page field and starts at page 1.
    pane->chnButton()->setCurrentIndex(2);
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    EXPECT_EQ(pane->totalLabel()->text(), QStringLiteral("1 pages"));
    EXPECT_TRUE(pane->nubTextField()->text().isEmpty());
    EXPECT_EQ(pane->numberOfRows(), 10);

    // All 35 (4 pages), then a channel without entries: an empty list, the total still 4.
    pane->chnButton()->setCurrentIndex(0);
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    EXPECT_EQ(pane->totalLabel()->text(), QStringLiteral("4 pages"));
    // Item 5 has no entries. Searching everything beforehand left a total that differs from any
    // the empty answer could give, so a kept total can be recognised.
    pane->chnButton()->setCurrentIndex(5);
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    EXPECT_EQ(pane->numberOfRows(), 0);
    EXPECT_EQ(pane->totalLabel()->text(), QStringLiteral("4 pages"));
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(RecorderLogPane, ShowsTheCellsOfAnEntry)
{
    // Set before any time is computed. The half-hour offset exposes a conversion in GMT: 10:00
    // here would be displayed as 04:30.
    ScopedTimeZone zone("Asia/Kolkata");
    struct Case {
        // A single bit names the channel: 1, 4 and 256 are channels 1, 3 and 9. The cell stays
        // empty for 512, and for 3, which has two bits set.
        int32_t channel;
        // The lowest byte is the first part of the address: 16820416 is 0x0100A8C0, read as C0 A8
        // 00 01, thus 192.168.0.1. As a signed 32-bit number 3355443210 becomes -939524086, with
        // the same four bytes.
        int64_t ip;
        // One bit for each kind of event; 3 combines two of them and is displayed as unknown.
        int32_t type;
        std::string user;
        QStringList cells; // columns 2 to 6
    };
    const Case cases[] = {
        { 1, 16820416, 4096, "admin",
            { "Channel 1", "2026:03:10 10:00:00", "admin", "192.168.0.1", "Video operation" } },
        { 4, 3355443210, 3, "Zoë 管理员",
            { "Channel 3", "2026:03:10 10:00:01", "Zoë 管理员", "10.0.0.200", "Unknown" } },
        // The same address as a signed number.
        { 256, -939524086, 128, "", { "Channel 9", "2026:03:10 10:00:02", "", "10.0.0.200", "Login" } },
        { 512, 0, 1, "u", { "", "2026:03:10 10:00:03", "u", "0.0.0.0", "Alarm input" } },
        { 3, 1, 256, "v", { "", "2026:03:10 10:00:04", "v", "1.0.0.0", "Settings changed" } },
    };
    // One second apart, so the time cell tells the entries apart and they come back in the order
    // of the cases. Five fit on one page.
    int64_t second = 0;
    for (const auto& c : cases)
        addEntry(c.channel, at(10, 0, int(second++)), c.user, c.ip, c.type);
    auto* pane = openLog();
    // All of 32 channels: the recorder answers entries of any channel value.
    pane->device()->channelCount = 32;
    // With 8 channels the mask would be 255, and the entries with channel values 256 and 512 would
    // not be answered.
    pane->setClockDate(kDay);
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    // Stops the test on a wrong count, because the row number is used below as an index into the
    // cases.
    ASSERT_EQ(pane->numberOfRows(), int(std::size(cases)));
    for (int row = 0; row < pane->numberOfRows(); ++row) {
        SCOPED_TRACE(row);
        QStringList cells;
        QStringList shown;
        for (int number = 2; number <= 6; ++number) {
            cells.append(pane->cellText(QStringLiteral("NVRLogCell%1").arg(number), row));
            // Table columns count from 0, cell identifiers from 1. A missing item gets a text of
            // its own, so it cannot pass for an empty cell.
            const QTableWidgetItem* item = pane->nvrLogStateTV()->item(row, number - 1);
            shown.append(item ? item->text() : QStringLiteral("(none)"));
        }
        EXPECT_EQ(cells, cases[row].cells);
        // The table shows each cell in its own column.
        EXPECT_EQ(shown, cases[row].cells);
    }
    savePicture(pane, QStringLiteral("nvr-log-cells"));
}

TEST_F(RecorderLogPane, TheSimulatedRecorderLogsTheLogin)
{
    // Opened without openLog, which would move the pane to the past day; the login being looked
    // for happened today.
    auto* pane = openPane<NVRLogStateViewController>("NVRLogStateViewController");
    EXPECT_EQ(pane->dateButton()->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    setSpan(pane, { 0, 0, 0 }, { 23, 59, 59 });
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    // At least one, since the recorder may have logged more; the login is expected in the first
    // row.
    ASSERT_GE(pane->numberOfRows(), 1);
    EXPECT_EQ(pane->cellText(QStringLiteral("NVRLogCell4"), 0), QStringLiteral("admin"));
    EXPECT_EQ(pane->cellText(QStringLiteral("NVRLogCell5"), 0), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(pane->cellText(QStringLiteral("NVRLogCell6"), 0), text("NVRLogState_LogType_Login"));
}

TEST_F(RecorderLogPane, NoSpanNewDayAndFailures)
{
    addEntry(1, at(10, 0, 0), "admin", 1, 2);
    auto* pane = openLog();
    // Fills the list first, so that the ignored presses below have something they could wrongly
    // change.
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    ASSERT_EQ(pane->numberOfRows(), 1);
    // 10:00:00 to 10:00:00 sends nothing and changes nothing, the page field included.
    setSpan(pane, { 10, 0, 0 }, { 10, 0, 0 });
    // Either button would betray itself here: a search empties this field, and going to page 7 of
    // 1 raises an alert.
    pane->nubTextField()->setText(QStringLiteral("7"));
    const size_t asked = queries().size();
    for (int tag : { NVRLogStateViewController::SearchTag, NVRLogStateViewController::GoToTag })
        ASSERT_TRUE(pressed(pane, tag));
    EXPECT_EQ(queries().size(), asked);
    EXPECT_EQ(column(pane, 1), QStringList { "1" });
    EXPECT_EQ(pane->nubTextField()->text(), QStringLiteral("7"));
    EXPECT_TRUE(alerts().isEmpty());

    // A new day from the calendar: shown, and the channel back to all.
    pane->chnButton()->setCurrentIndex(4);
    pane->selectDate();
    ASSERT_NE(pane->datePicker(), nullptr);
    savePicture(pane->datePicker(), QStringLiteral("nvr-log-calendar"));
    // Stands for the user's click on a day of the calendar.
    emit pane->datePicker()->clicked(QDate(2026, 3, 11));
    EXPECT_EQ(pane->dateButton()->text(), QStringLiteral("2026-03-11"));
    EXPECT_EQ(pane->chnButton()->currentIndex(), 0);

    // A refused request: the alert and an empty list; a "result" other than 0: empty, no alert.
    setSpan(pane, { 0, 0, 0 }, { 23, 59, 59 });
    // Back to the day that holds the entry; after the choice in the calendar a search would find
    // none.
    pane->setClockDate(kDay);
    simulated(kRecorder).failConfig(NVR_CFG_LOG_QUERY, ConfigAccess::Read, NET_RET_SYSTEM_BUSY);
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
    EXPECT_EQ(pane->numberOfRows(), 0);
    simulated(kRecorder).clearConfigSteering();
    // A good search in between puts a row back, so the next empty list is the work of the failing
    // result and not a leftover.
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    EXPECT_EQ(pane->numberOfRows(), 1);
    replyResult(NVR_CFG_LOG_QUERY, ConfigAccess::Read, "-1");
    dialogs->shown.clear();
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    EXPECT_EQ(pane->numberOfRows(), 0);
    EXPECT_TRUE(alerts().isEmpty());
    // A "curCnt" far above a page reads no more than ten entries.
    simulated(kRecorder).clearConfigSteering();
    // Both counts are the largest 32-bit integer. Trusting "curCnt" would read far past the
    // entries supplied, and rounding the total up by adding nine in 32 bits would overflow. Twelve
    // entries are supplied, two more than a page, so reading beyond ten would show.
    kov::devsim::XmlMap many { { "totalCnt", "2147483647" }, { "curCnt", "2147483647" } };
    for (int i = 0; i < 12; ++i)
        many["log" + std::to_string(i)] = "1+0+0+a+1+2";
    replyValues(NVR_CFG_LOG_QUERY, ConfigAccess::Read, many);
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    EXPECT_EQ(pane->numberOfRows(), 10);
}

TEST_F(RecorderLogPane, TheSpanIsTheDaysLocalTimesOnASummerTimeDay)
{
    // In force before the pane is opened, since this date lacks an hour only in zones that change
    // their clocks: here 02:00 is followed by 03:00.
    ScopedTimeZone zone("Europe/Berlin");
    auto* pane = openLog();
    pane->setClockDate(QDate(2026, 3, 29));
    setSpan(pane, { 3, 0, 0 }, { 4, 0, 0 });
    ASSERT_TRUE(pressed(pane, NVRLogStateViewController::SearchTag));
    // Midnight is 23:00 GMT the day before; 03:00 summer time is 01:00 GMT.
    const NvrLogQuery q = queries().back();
    const int64_t midnight = QDateTime(QDate(2026, 3, 28), QTime(23, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // Two hours after midnight and not three. Adding 3 * 3600 seconds to midnight would start the
    // search at 04:00 summer time.
    EXPECT_EQ(q.start - midnight, 2 * 3600);
    // 04:00 lies after the change as well, so the span keeps its full hour.
    EXPECT_EQ(q.end - q.start, 3600);
}

} // namespace
