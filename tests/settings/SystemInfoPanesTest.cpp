// The camera's device state, system log, name, information and logged-in users panes over
// the simulated camera: the texts of each state value, the SD rows, the log's pages and
// entries, a GB18030 name kept byte for byte, the refused information read, and the count
// of logins held to the rows there are.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/DeviceInfoViewController.h"
#include "settings/camera/DeviceNameViewController.h"
#include "settings/camera/DeviceStateViewController.h"
#include "settings/camera/LogPaging.h"
#include "settings/camera/LogStateViewController.h"
#include "settings/camera/SessionStateViewController.h"
#include "tests/core/ScopedTimeZone.h"

#include <QTableWidget>

#include <limits>

namespace settingstest {
namespace {

    // Steers what one simulated camera, kCamera, answers. The helpers put whole records in place
    // of its replies, so a test can give states, counts and entries that the camera would not
    // produce by itself, and then reads the texts the pane made of them.
    class SystemInfoPanesTest : public CameraPaneFixture {
    protected:
        // The camera answers `record` as slot `slot` of every read of `code`.
        template <typename Record> void answer(int code, const Record& record, size_t slot = 0)
        {
            // The record is copied byte for byte into the reply, so Record must be a plain struct
            // without pointers or owning members.
            kov::devsim::ConfigReplyEdit edit;
            edit.raw = std::string(reinterpret_cast<const char*>(&record), sizeof record);
            edit.slot = slot;
            simulated(kCamera).editConfigReply(code, ConfigAccess::Read, edit);
        }
        // A log answer of `total` entries with `count` of them in this page.
        void answerLog(int total, int count, const std::string& entry = "1489000000%2Badmin%2B16820416%2B1")
        {
            // The record starts out zeroed, so an entry shorter than its slot is followed by zero
            // bytes. An entry of LOG_ENTRY_LEN bytes or more fills the slot and leaves no
            // terminator.
            auto log = std::make_unique<LogResult>();
            log->totalCnt = total;
            log->curCnt = count;
            // curCnt keeps the count as given, while the copying stops at LOG_RESULT_MAX, so a
            // larger count cannot write past the array.
            for (int i = 0; i < count && i < LOG_RESULT_MAX; ++i)
                std::memcpy(log->log[i], entry.data(), std::min<size_t>(entry.size(), LOG_ENTRY_LEN));
            // The log goes into slot 1 of the reply, unlike the other records here, which use the
            // default slot 0.
            answer(NET_CFG_SYSTEM_LOG, *log, 1);
        }
        // Counts since the last clearConfigRequests, so a test clears the requests before each
        // action it wants to count.
        int logReads() { return int(requests().count(QStringLiteral("read 8"))); }
        struct NameRecord {
            char name[128];
        };
        // Reads up to the first zero byte, so the stored name must be terminated within its 128
        // bytes.
        std::string storedName() { return std::string(record<NameRecord>(NET_CFG_DEVICE_NAME).name); }
    };

    TEST_F(SystemInfoPanesTest, StateTextsAndSpaces)
    {
        // The field is a count of KB as text, divided by 1024 until a unit fits: 15523840 KB is
        // 15160 MB, or 14.8 GB, and 1610612736 KB is 1536 GB, or 1.5 TB. KB are shown whole,
        // larger units with one decimal. A leading blank and trailing letters are passed over, and
        // an empty field counts as 0.
        const struct {
            const char* kb;
            const char* shown;
        } spaces[] = { { "512", "512KB" }, { "1023", "1023KB" }, { "1024", "1.0MB" }, { "2048", "2.0MB" },
            { "15523840", "14.8GB" }, { "1610612736", "1.5TB" }, { "", "0KB" }, { " 77x", "77KB" } };
        for (const auto& c : spaces) {
            char field[64] = {};
            std::strcpy(field, c.kb);
            EXPECT_EQ(DeviceStateViewController::stringFromKUnitSpace(field, sizeof field), c.shown) << c.kb;
        }

        auto* pane = openPane<DeviceStateViewController>(QStringLiteral("DeviceStateViewController"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh);
        EXPECT_EQ(pane->soundDetectLab()->text(), text("DeviceState_SoundAlarm_Lab"));
        const struct {
            DevState state;
            QStringList shown; // motion, sound, record, ntp, ddns, upnp, wifi, infrared
        } cases[] = {
            { [] {
                 // Every state here has something to show. The host name follows the DDNS text
                 // because ddnsState is 1, and the access point's name follows because the WiFi is
                 // connected. Values above 1, such as record 5 and infraLedState 3, still count as
                 // on.
                 DevState s {};
                 s.motionDetectAlarm = 2;
                 s.soundAlarm = 1;
                 s.record = 5;
                 s.ntpState = 1;
                 s.ddnsState = 1;
                 std::strcpy(s.url, "cam.example.net");
                 s.upnpState = 2;
                 s.isWiiConnected = 1;
                 std::strcpy(s.wifiConnectedAP, "Office AP");
                 s.infraLedState = 3;
                 return s;
             }(),
                { text("detect alarm"), text("no alarm"), text("recording"), text("update success"),
                    text("update success") + " cam.example.net", text("update failed"),
                    text("connected") + " Office AP", text("on") } },
            { [] {
                 // The counterpart: the unknown values, motion 3 and NTP 7, give an empty text.
                 // The host name and the access point are filled in but must not appear, since
                 // DDNS failed and the WiFi is not connected. Fields left at 0 show their off or
                 // disabled text.
                 DevState s {};
                 s.motionDetectAlarm = 3;
                 s.ddnsState = 2;
                 std::strcpy(s.url, "hidden.example.net");
                 s.ntpState = 7;
                 std::strcpy(s.wifiConnectedAP, "ignored");
                 return s;
             }(),
                { "", text("disable"), text("not recording"), "", text("update failed"), text("disable"),
                    text("not connected"), text("off") } },
        };
        for (const auto& c : cases) {
            // Both cases go through the same pane, so the second also shows that texts from the
            // first, such as the host name, do not linger.
            answer(NET_CFG_DEV_STATE, c.state);
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ((QStringList { pane->motionDetectAlarm()->text(), pane->soundDetectAlarm()->text(),
                          pane->record()->text(), pane->ntpState()->text(), pane->ddnsState()->text(),
                          pane->upnpState()->text(), pane->wifiConnectedAP()->text(),
                          pane->infraLedState()->text() }),
                c.shown);
        }
        // A camera without an SD slot: the SD rows are hidden, the values set all the same.
        EXPECT_TRUE(pane->sdState()->isHidden());
        EXPECT_TRUE(pane->sdTotalSpaceLab()->isHidden());
        EXPECT_EQ(pane->sdState()->text(), text("no sd card"));
        savePicture(pane, QStringLiteral("DeviceStateViewController"));
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(SystemInfoPanesTest, SdRowsAreHiddenAlsoWhenTheReadFails)
    {
        // Set before the pane is opened, so no read has succeeded by the time the rows are
        // checked: hiding them cannot depend on a reply.
        simulated(kCamera).failConfig(NET_CFG_DEV_STATE, ConfigAccess::Read, NET_RET_FAILED);
        auto* pane = openPane<DeviceStateViewController>(QStringLiteral("DeviceStateViewController"));
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(pane->sdFreeSpace()->isHidden());
        EXPECT_TRUE(pane->sdStateLab()->isHidden());
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") }));
    }

    TEST_F(SystemInfoPanesTest, LogPagesAndTheirControls)
    {
        auto* pane = openPane<LogStateViewController>(QStringLiteral("LogStateViewController"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh);
        EXPECT_TRUE(pane->perBtn()->isHidden());
        // The pages are the total divided by ten and rounded up, at least one: 10 entries fit one
        // page, 11 need two, and a total of -5 still gives one. The controls appear from two pages
        // on. The order matters, as the last case has no entries and keeps the two pages left by
        // the case before it.
        const struct {
            int total;
            int count;
            int pages;
            bool controls;
        } cases[] = { { 0, 0, 1, false }, { 7, 7, 1, false }, { 10, 10, 1, false }, { -5, 3, 1, false },
            { 11, 10, 2, true }, { 0, 0, 2, true } }; // no entries: the page texts and controls stay
        for (const auto& c : cases) {
            SCOPED_TRACE(c.total);
            answerLog(c.total, c.count);
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(pane->numberOfRows(), c.count);
            EXPECT_EQ(pane->paging().totalPage(), c.pages);
            EXPECT_EQ(!pane->perBtn()->isHidden(), c.controls);
            EXPECT_EQ(!pane->curPageLab()->isHidden(), c.controls);
        }
        EXPECT_EQ(pane->totalLabel()->text(), QString(text("LogState_Page_Lab")).replace("XXXX", "2"));

        // Paging: every action reads again, a refused one included.
        answerLog(11, 10);
        // The last case left the pane without rows, so two pages with entries are read again
        // before paging starts.
        ASSERT_TRUE(fetched(pane));
        // Each action starts from the page the one before it left. Previous stops at page 1 and
        // Next at page 2. Going to 0, 3 or "abc" is refused with an alert and keeps page 2, while
        // an unknown tag such as 99 keeps the page without an alert.
        const struct {
            int tag;
            const char* typed;
            int page;
            bool alerted;
        } actions[] = { { LogPaging::Previous, "", 1, false }, { LogPaging::Next, "", 2, false },
            { LogPaging::Next, "", 2, false }, { LogPaging::GoTo, "0", 2, true },
            { LogPaging::GoTo, "3", 2, true }, { LogPaging::GoTo, "abc", 2, true },
            { LogPaging::GoTo, "1", 1, false }, { 99, "", 1, false } };
        for (const auto& a : actions) {
            SCOPED_TRACE(a.tag);
            dialogs->shown.clear();
            // Cleared for each action, so that logReads must find exactly the one read this action
            // caused.
            simulated(kCamera).clearConfigRequests();
            pane->nubTextField()->setText(QString::fromLatin1(a.typed));
            pane->searchAction(a.tag);
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(pane->paging().offsetPage(), a.page);
            EXPECT_EQ(logReads(), 1);
            EXPECT_EQ(alerts(),
                a.alerted ? QStringList { alertText("KOV_Error", "LogState_Page_Error") } : QStringList {});
        }
        pane->searchAction(LogPaging::Next);
        ASSERT_TRUE(waitIdle());
        // Row index 2 on page 2 is numbered 10 + 2 + 1 = 13. The steered reply carries ten entries
        // whatever page is asked for, which is why a third row exists although a total of 11 would
        // leave only one.
        EXPECT_EQ(pane->cellText("LogCell1", 2), "13"); // the third row of page 2
        EXPECT_EQ(pane->logStateTV()->item(2, 0)->text(), "13");
        savePicture(pane, QStringLiteral("LogStateViewController"));
    }

    TEST_F(SystemInfoPanesTest, TheLastPageOfTheLargestLogCountKeepsItsNumbers)
    {
        // A camera may report any count: the last page it allows still numbers its rows from
        // its own first entry, neither wrapped nor negative.
        auto* pane = openPane<LogStateViewController>(QStringLiteral("LogStateViewController"));
        // The total is the largest signed 32-bit number, 2147483647, together with a full page of
        // entries.
        answerLog(std::numeric_limits<std::int32_t>::max(), LogPaging::kPageSize);
        ASSERT_TRUE(fetched(pane));
        const int last = pane->paging().totalPage();
        ASSERT_GT(last, 1);
        pane->nubTextField()->setText(QString::number(last));
        pane->searchAction(LogPaging::GoTo);
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(pane->paging().offsetPage(), last);
        // Worked out in 64 bits because the row numbers can pass the 32-bit limit. Rounded up to
        // pages of ten, the total gives 214748365 pages; the last then starts at offset
        // 2147483640, and its tenth row is numbered 2147483650, three above the largest int.
        const qint64 first = qint64(last - 1) * LogPaging::kPageSize;
        LogPaging paging = pane->paging();
        EXPECT_EQ(paging.requestOffset(), first);
        EXPECT_EQ(pane->cellText("LogCell1", LogPaging::kPageSize - 1),
            QString::number(first + LogPaging::kPageSize));
    }

    TEST_F(SystemInfoPanesTest, LogEntriesAndSlots)
    {
        // The time is shown in the local zone, so the zone is fixed to make 1489000000 read as
        // 19:06:40 on any machine.
        const ScopedTimeZone utc("UTC");
        auto* pane = openPane<LogStateViewController>(QStringLiteral("LogStateViewController"));
        answerLog(1, 1);
        ASSERT_TRUE(fetched(pane));
        // The entry's fields are split at "%2B", the encoded plus sign: time, user, address and
        // type. The address has its first part in the lowest byte: 16820416 is 0x0100A8C0, which
        // reads C0 A8 00 01, or 192.168.0.1. An unknown column name gives an empty text.
        EXPECT_EQ((QStringList { pane->cellText("LogCell1", 0), pane->cellText("LogCell2", 0),
                      pane->cellText("LogCell3", 0), pane->cellText("LogCell4", 0),
                      pane->cellText("LogCell5", 0), pane->cellText("Other", 0) }),
            (QStringList {
                "1", "2017:03:08 19:06:40", "admin", "192.168.0.1", text("LogState_Type_1"), "" }));
        // The table shows each cell in its own column.
        ASSERT_EQ(pane->logStateTV()->rowCount(), 1);
        QStringList shown;
        for (int column = 0; column < pane->logStateTV()->columnCount(); ++column) {
            const QTableWidgetItem* item = pane->logStateTV()->item(0, column);
            // A cell without an item is listed as "(none)", so a gap shows up in the comparison
            // instead of being dereferenced.
            shown.append(item ? item->text() : QStringLiteral("(none)"));
        }
        EXPECT_EQ(shown,
            (QStringList { "1", "2017:03:08 19:06:40", "admin", "192.168.0.1", text("LogState_Type_1") }));
        // Types outside the known ones, 12 and -1 here, share the text of type 9, while an empty
        // type reads as 0.
        const struct {
            const char* type;
            const char* key;
        } types[] = { { "0", "LogState_Type_0" }, { "8", "LogState_Type_8" }, { "12", "LogState_Type_9" },
            { "-1", "LogState_Type_9" }, { "", "LogState_Type_0" } };
        for (const auto& t : types)
            EXPECT_EQ(LogPaging::typeText(QString::fromLatin1(t.type)), text(t.key)) << t.type;
        // Unsigned 32 bits: the highest address, and nothing for what is none.
        EXPECT_EQ(LogPaging::longToIP(QStringLiteral("4294967295")), "255.255.255.255");
        // "-1" must not wrap round to 4294967295, which would show the highest address for a value
        // that is no address.
        EXPECT_EQ(LogPaging::longToIP(QStringLiteral("-1")), "0.0.0.0");
        // Fields missing at the end are filled with empty texts, so there are four to index even
        // for a short entry.
        EXPECT_EQ(LogPaging::fields(QStringLiteral("5%2Bguest")), (QStringList { "5", "guest", "", "" }));
        // A time no clock can hold shows nothing rather than a date of its own.
        for (const char* seconds : { "1e300", "-1e300", "nan", "inf" })
            EXPECT_EQ(LogPaging::timeText(QString::fromLatin1(seconds)), QString()) << seconds;

        // A slot full to its 128 bytes is read as 128 bytes and no further.
        answerLog(2, 2, std::string(LOG_ENTRY_LEN, 'u'));
        ASSERT_TRUE(fetched(pane));
        ASSERT_EQ(pane->numberOfRows(), 2);
        // Neither slot has a terminator, so reading on past the first would add the letters of the
        // second to this text. With no separator in it, the whole slot is the first field.
        EXPECT_EQ(pane->dataSource()[0].value(0), QString(LOG_ENTRY_LEN, 'u'));

        // The simulated camera's own log: this test's login is its first entry.
        simulated(kCamera).editConfigReply(NET_CFG_SYSTEM_LOG, ConfigAccess::Read, std::nullopt);
        // Passing no edit took the steered log away, so this read gets the camera's own entries.
        ASSERT_TRUE(fetched(pane));
        ASSERT_GE(pane->numberOfRows(), 1);
        EXPECT_EQ(pane->cellText("LogCell3", 0), "admin");
        EXPECT_EQ(pane->cellText("LogCell4", 0), "127.0.0.1");
        EXPECT_EQ(pane->cellText("LogCell5", 0), text("LogState_Type_0"));
    }

    TEST_F(SystemInfoPanesTest, AGb18030NameSavedUnchangedKeepsItsBytes)
    {
        auto* pane = openPane<DeviceNameViewController>(QStringLiteral("DeviceNameViewController"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        const NameRecord name { "\xB4\xF3\xC3\xC5-1" }; // "大门-1" in GB18030
        setRecord(NET_CFG_DEVICE_NAME, name);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->deviceName()->text(), QString::fromUtf8("大门-1"));
        ASSERT_TRUE(saved(pane));
        // Compares all 128 bytes, so the zeros after the name must come back unchanged too, not
        // just the text.
        EXPECT_EQ(std::memcmp(record<NameRecord>(NET_CFG_DEVICE_NAME).name, name.name, sizeof name), 0);

        // A long name is cut at a character boundary to 127 bytes.
        pane->setDevName(QString(70, QChar(0x5927)));
        // Each of the 70 characters takes two bytes in GB18030, 140 in all. The limit of 127 would
        // split the 64th, so 63 whole characters, or 126 bytes, are written.
        ASSERT_TRUE(saved(pane));
        const std::string written = storedName();
        EXPECT_EQ(written.size(), 126u);
        EXPECT_EQ(written.substr(0, 2), "\xB4\xF3");

        // The filter, as typed.
        const struct {
            // At most 20 characters pass. The blank and the accented letter are refused, while the
            // underscore and the hyphen are allowed. The filter holds for typing only: the Chinese
            // name above was set by the program.
            QString typed;
            bool accepted;
        } typing[] = { { QString(20, 'a'), true }, { QString(21, 'a'), false }, { "a b", false },
            { QString::fromUtf8("caf\xC3\xA9"), false }, { "Gate_2-b", true } };
        for (const auto& t : typing) {
            // validate takes the text and the position by reference and may change them, so it
            // gets copies.
            QString input = t.typed;
            int pos = int(input.size());
            EXPECT_EQ(pane->deviceNameFormatter()->validate(input, pos) != QValidator::Invalid, t.accepted)
                << t.typed.toStdString();
        }
        // A failed write is reported.
        simulated(kCamera).failConfig(NET_CFG_DEVICE_NAME, ConfigAccess::Write, NET_RET_FAILED);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") }));
    }

    TEST_F(SystemInfoPanesTest, InformationShownOrRefused)
    {
        auto* pane = openPane<DeviceInfoViewController>(QStringLiteral("DeviceInfoViewController"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh);
        EXPECT_TRUE(pane->p2pZone()->isHidden());
        DevInfo info {};
        std::strcpy(info.productName, "QC3320P");
        std::strcpy(info.devName, "\xB4\xF3\xC3\xC5");
        std::strcpy(info.mac, "00:12:CC:00:00:01");
        std::strcpy(info.firmwareVer, "V1.2.3");
        // The other fields are still shown when one cannot be decoded; the bad one is left empty
        // instead of holding replacement characters.
        std::strcpy(info.hardwareVer, "\xFF\xFF"); // does not decode: empty
        info.year = 2017;
        info.mon = 3;
        info.day = 5;
        info.hour = 7;
        info.min = 8;
        info.sec = 9;
        answer(NET_CFG_DEV_INFO, info);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ((QStringList { pane->productName()->text(), pane->devName()->text(), pane->mac()->text(),
                      pane->deviceTime()->text(), pane->firmwareVer()->text(), pane->hardwareVer()->text() }),
            (QStringList { "QC3320P", QString::fromUtf8("大门"), "00:12:CC:00:00:01", "2017/03/05 07:08:09",
                "V1.2.3", "" }));
        savePicture(pane, QStringLiteral("DeviceInfoViewController"));

        // Both refusals raise the same get alert with a different second text. Only the missing
        // permission also asks the host to close the pane, once; after a plain failure it stays
        // open.
        const struct {
            int status;
            const char* informative;
            int closes;
        } refusals[]
            = { { NET_RET_FAILED, "KOV_TimeOut", 0 }, { NET_RET_NO_PERMISSION, "no permittion", 1 } };
        for (const auto& r : refusals) {
            dialogs->shown.clear();
            // Reset for each case along with the dialogs, so that the count of close requests
            // belongs to this refusal alone.
            host.closeRequests = 0;
            simulated(kCamera).failConfig(NET_CFG_DEV_INFO, ConfigAccess::Read, r.status);
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Get_Settings", r.informative) }));
            EXPECT_EQ(host.closeRequests, r.closes);
            // A refused read leaves the values of the last good one in place.
            EXPECT_EQ(pane->productName()->text(), "QC3320P");
        }
    }

    TEST_F(SystemInfoPanesTest, LoggedInUsersHeldToEightRows)
    {
        auto* pane = openPane<SessionStateViewController>(QStringLiteral("SessionStateViewController"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh);
        ASSERT_TRUE(fetched(pane));
        ASSERT_GE(pane->numberOfRows(), 1);
        EXPECT_EQ(pane->iplistTV()->item(0, 0)->text(), "admin"); // the fixture's own login
        EXPECT_EQ(pane->iplistTV()->item(0, 1)->text(), "127.0.0.1");
        savePicture(pane, QStringLiteral("SessionStateViewController"));
        // The camera reports the count as an unsigned 32-bit number. As a signed int, 0x80000000
        // would be negative and 0xffffffff would be -1, and either could slip under a plain upper
        // limit. Like 9, both must end as 8 rows.
        const struct {
            uint32_t count;
            int rows;
        } cases[] = { { 0, 0 }, { 9, 8 }, { 0x80000000u, 8 }, { 0xffffffffu, 8 } };
        for (const auto& c : cases) {
            simulated(kCamera).setLoginCountOverride(c.count);
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(pane->numberOfRows(), c.rows) << c.count;
            // The pane's own count and the table's must agree, or rows from the case before would
            // stay on show.
            EXPECT_EQ(pane->iplistTV()->rowCount(), c.rows) << c.count;
        }
        EXPECT_TRUE(dialogs->shown.empty());
    }

} // namespace
} // namespace settingstest
