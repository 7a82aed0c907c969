// The camera's wireless pane over the simulated camera: the scan and its pages, the
// access-point table (parsing, signal images, clicks), the settings read back as
// written, the texts the camera cannot store, and the failures of each code.

#include "tests/settings/ServicePaneFixture.h"

#include "settings/camera/WifiConfigViewController.h"

#include <limits>

namespace settingstest {
namespace {

    // Tests the wireless pane against two simulated cameras, one with Wi-Fi and one without. A
    // scan is two requests, 83 for the search and 84 for a page of its results, and that page
    // fills the model which column reads; the form's own record is fetched and saved apart from
    // it. The requests end some time after the action that started them, so ran and the fixture's
    // waits come before the checks. Answers come from the simulated camera's list, from replyPage
    // where the counts have to be odd, or from setRecord for the form.
    class WifiConfigViewControllerTest : public ServicePaneFixture {
    protected:
        WifiConfigViewController* openWifiPane(size_t index = kWifiCamera)
        {
            return openPane<WifiConfigViewController>(QStringLiteral("WifiConfigViewController"), index);
        }
        // Reads through the model, so the result does not depend on what the table has on screen.
        // The role picks what is read: the text by default, or the name of the signal image with
        // Qt::UserRole.
        static QStringList column(WifiConfigViewController* pane, int column, int role = Qt::DisplayRole)
        {
            QStringList values;
            for (int row = 0; row < pane->wifiListModel()->rowCount(); ++row)
                values.append(pane->wifiListModel()->index(row, column).data(role).toString());
            return values;
        }
        static QString pageShown(WifiConfigViewController* pane)
        {
            return pane->curPageTF()->text() + QStringLiteral("/") + pane->totalPageCntTF()->text();
        }
        // Runs an action of the pane and waits until its requests end.
        static bool ran(const std::function<void()>& action)
        {
            action();
            return waitIdle();
        }
        // A raw page answer: a WifiList with these counts and texts.
        void replyPage(int total, int current, const std::vector<std::string>& aps)
        {
            // The counts are set apart from the texts, so an answer can claim more entries than a
            // page holds, or a negative number.
            WifiList list {};
            list.totalCnt = total;
            list.curCnt = current;
            // Bounded by the entries in a page and by the size of each entry. No NUL is added, so
            // a text of the full length leaves its entry unterminated, which one case relies on.
            for (size_t i = 0; i < aps.size() && i < WIFI_LIST_PAGE_MAX; ++i)
                std::memcpy(list.ap[i], aps[i].data(), std::min(aps[i].size(), size_t(WIFI_AP_TEXT_LEN)));
            replyRaw(kWifiCamera, NET_CFG_WIFI_LIST, 1,
                std::string(reinterpret_cast<const char*>(&list), sizeof list));
        }
    };

    // 25 networks at ten a page make pages of 10, 10 and 5. Start positions count from 0 and the
    // names from 1, so the page that starts at 20 opens with AP-21.
    TEST_F(WifiConfigViewControllerTest, AScanOfTwentyFiveListsThreePagesOfTen)
    {
        WifiConfigViewController* pane = openWifiPane();
        EXPECT_EQ(pane->description(), text("WifiConfig_Wireless"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        EXPECT_EQ(pane->numberOfRowsInTableView(), 0);
        takeRequests(kWifiCamera);
        ASSERT_TRUE(ran([&] { pane->scan(); }));
        EXPECT_EQ(takeRequests(kWifiCamera), (QStringList { "read 83", "read 84" }));
        // Busy from the scan until its page read ended.
        EXPECT_EQ(host.count(QStringLiteral("didFetch")), 1);
        // didFetch comes once and last, so the search and its page read count as one busy period
        // for the host.
        EXPECT_EQ(host.calls.back(), QStringLiteral("didFetch"));
        EXPECT_EQ(pageShown(pane), QStringLiteral("1/3"));
        ASSERT_EQ(pane->numberOfRowsInTableView(), 10);
        // The fourth name is empty because that network has a plus sign in its name, and its text
        // splits into six fields. The row still takes its place in the table.
        EXPECT_EQ(column(pane, 0).mid(0, 5), (QStringList { "Lobby-AP", "Office", "Yard", "", "Storage" }));
        EXPECT_EQ(column(pane, 2).mid(0, 3), (QStringList { "WPA2", "WPA", "WPA/WPA2" }));
        // The signal images: 100, 99, 80, (the six-field row), 19, 0, -20.
        EXPECT_EQ(column(pane, 1, Qt::UserRole).mid(0, 7),
            (QStringList { "wifi4", "wifi4", "wifi4", "", "wifi0", "wifi0", "wifi0" }));
        EXPECT_FALSE(pane->wifiListModel()->index(0, 1).data(Qt::DecorationRole).value<QPixmap>().isNull());
        savePicture(pane, QStringLiteral("WifiConfigViewController_scan"));

        // Page 3 starts at 20 and holds 5; next does nothing; previous reads from 10.
        pane->curPageTF()->setText(QStringLiteral("3"));
        ASSERT_TRUE(ran([&] { pane->jump(WifiConfigViewController::JumpTyped); }));
        EXPECT_EQ(pageShown(pane), QStringLiteral("3/3"));
        EXPECT_EQ(pane->numberOfRowsInTableView(), 5);
        EXPECT_EQ(column(pane, 0).first(), QStringLiteral("AP-21"));
        takeRequests(kWifiCamera);
        ASSERT_TRUE(ran([&] { pane->jump(WifiConfigViewController::JumpNext); }));
        EXPECT_TRUE(takeRequests(kWifiCamera).isEmpty());
        ASSERT_TRUE(ran([&] { pane->jump(WifiConfigViewController::JumpPrevious); }));
        EXPECT_EQ(takeRequests(kWifiCamera), QStringList { "read 84" });
        EXPECT_EQ(pageShown(pane), QStringLiteral("2/3"));
        EXPECT_EQ(column(pane, 0).first(), QStringLiteral("AP-11"));
        // A typed page outside 1..3 reads nothing.
        for (const char* typed : { "0", "4", "-1", "-99999999999" }) {
            pane->curPageTF()->setText(QLatin1String(typed));
            ASSERT_TRUE(ran([&] { pane->jump(WifiConfigViewController::JumpTyped); }));
            EXPECT_TRUE(takeRequests(kWifiCamera).isEmpty()) << typed;
        }
        EXPECT_TRUE(dialogs->shown.empty());
    }

    // The pages are the total divided by ten and rounded up, with a negative total taken as 0; the
    // rows are the count held within 0 and 10. A total of 2147483647 gives 214748365 pages, a case
    // where adding 9 before the division would overflow an int.
    TEST_F(WifiConfigViewControllerTest, PageCountsOutsideTheirRangeAndEmptyScans)
    {
        const struct {
            const char* what;
            int total;
            int current;
            int rows;
            const char* shown;
        } cases[] = {
            { "nothing found", 0, 0, 0, "1/0" },
            { "a negative total", -5, 0, 0, "1/0" },
            { "more than ten entries", 12, 11, 10, "1/2" },
            { "a negative count", 3, -1, 0, "1/1" },
            { "the largest total", std::numeric_limits<std::int32_t>::max(), 10, 10, "1/214748365" },
        };
        WifiConfigViewController* pane = openWifiPane();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<std::string> aps(10, "Net+00:12:CC:10:00:01+50+0+2");
            replyPage(c.total, c.current, aps);
            ASSERT_TRUE(ran([&] { pane->scan(); }));
            EXPECT_EQ(pane->numberOfRowsInTableView(), c.rows);
            EXPECT_EQ(pane->wifiListModel()->rowCount(), c.rows);
            EXPECT_EQ(pageShown(pane), QLatin1String(c.shown));
            takeRequests(kWifiCamera);
            ASSERT_TRUE(ran([&] { pane->jump(WifiConfigViewController::JumpNext); }));
            ASSERT_TRUE(ran([&] { pane->jump(WifiConfigViewController::JumpPrevious); }));
            // A total of up to ten means one page at most, so neither jump has anywhere to go.
            // Larger totals have a second page, and their requests are not compared.
            if (c.total <= 10) {
                EXPECT_TRUE(takeRequests(kWifiCamera).isEmpty());
            }
        }
        // An entry that fills its 128 bytes without a NUL is read within them.
        replyPage(1, 1, { std::string(128, 'A') });
        ASSERT_TRUE(ran([&] { pane->scan(); }));
        // The length shows that reading stopped at the end of the entry; a search for a NUL would
        // have run on into the bytes after it.
        EXPECT_EQ(pane->accessPoint(0).size(), 128);
        EXPECT_TRUE(dialogs->shown.empty());
    }

    // Starts from a stored WEP record with a key and a nonzero authMode, so that the clearing done
    // by a click can be told from fields that were empty all along.
    TEST_F(WifiConfigViewControllerTest, AClickTakesTheAccessPointIntoTheForm)
    {
        WifiConfig stored {};
        std::strcpy(stored.ssid, "Old");
        stored.encryptType = WIFI_ENCRYPT_WEP;
        std::strcpy(stored.key1, "12345");
        stored.authMode = 1;
        setRecord(NET_CFG_WIFI, stored, kWifiCamera);
        WifiConfigViewController* pane = openWifiPane();
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->ssidTF()->text(), QStringLiteral("Old"));
        EXPECT_FALSE(pane->wepZone()->isHidden());
        EXPECT_TRUE(pane->wpaZone()->isHidden());
        EXPECT_EQ(pane->keyTF(1)->text(), QStringLiteral("12345"));
        ASSERT_TRUE(ran([&] { pane->scan(); }));

        // Row 4 is "Guest+Net+...": six fields, ignored.
        pane->tableViewDidClickedRow(pane->wifiListTV(), 3);
        EXPECT_EQ(pane->ssidTF()->text(), QStringLiteral("Old"));
        // Row 1 is a WPA2 (type 3) network: name and type taken, keys and pop-ups cleared.
        pane->tableViewDidClickedRow(pane->wifiListTV(), 0);
        EXPECT_EQ(pane->ssidTF()->text(), QStringLiteral("Lobby-AP"));
        EXPECT_EQ(pane->encrypTypeBtn()->currentData().toInt(), 3);
        EXPECT_FALSE(pane->wpaZone()->isHidden());
        EXPECT_TRUE(pane->wepZone()->isHidden());
        EXPECT_TRUE(pane->pskTF()->text().isEmpty());
        EXPECT_TRUE(pane->keyTF(1)->text().isEmpty());
        EXPECT_EQ(pane->authModeBtn()->currentData().toInt(), 0);
        savePicture(pane, QStringLiteral("WifiConfigViewController_wpa"));
        // A click below the rows does nothing.
        pane->tableViewDidClickedRow(pane->wifiListTV(), 12);
        EXPECT_EQ(pane->ssidTF()->text(), QStringLiteral("Lobby-AP"));
    }

    // Fills both the WEP and the WPA fields: the save sends all of them whichever part is on show,
    // so psk arrives although WEP is the chosen type.
    TEST_F(WifiConfigViewControllerTest, ASaveReadsBackAsWrittenAndUnstorableTextsAreRefused)
    {
        WifiConfigViewController* pane = openWifiPane();
        ASSERT_TRUE(fetched(pane));
        pane->ssidTF()->setText(QStringLiteral("Home"));
        pane->encrypTypeBtn()->setCurrentIndex(pane->encrypTypeBtn()->findData(WIFI_ENCRYPT_WEP));
        pane->encrypTypeSelect();
        pane->keyFormatBtn()->setCurrentIndex(1);
        pane->defaultKeyBtn()->setCurrentIndex(2);
        pane->keyTF(3)->setText(QStringLiteral("abcde"));
        pane->keyLenBtn(3)->setCurrentIndex(1);
        pane->pskTF()->setText(QStringLiteral("wpa-secret"));
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        const WifiConfig c = record<WifiConfig>(NET_CFG_WIFI, kWifiCamera);
        EXPECT_STREQ(c.ssid, "Home");
        EXPECT_EQ(c.encryptType, WIFI_ENCRYPT_WEP);
        EXPECT_EQ(c.keyFormat, 1);
        EXPECT_EQ(c.defaultKey, 2);
        EXPECT_STREQ(c.key3, "abcde");
        EXPECT_EQ(c.key3Len, 1);
        EXPECT_STREQ(c.psk, "wpa-secret");
        pane->ssidTF()->clear();
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->ssidTF()->text(), QStringLiteral("Home"));
        EXPECT_EQ(pane->keyTF(3)->text(), QStringLiteral("abcde"));
        EXPECT_EQ(pane->defaultKeyBtn()->currentData().toInt(), 2);

        // A value the pop-ups lack goes back as the camera reported it.
        WifiConfig odd = c;
        odd.authMode = 7;
        odd.encryptType = 9;
        setRecord(NET_CFG_WIFI, odd, kWifiCamera);
        ASSERT_TRUE(fetched(pane));
        // A type of 9 has no item and shows neither part of the form. The save still has to send
        // 9, and not the -1 of a pop-up with nothing selected.
        EXPECT_EQ(pane->encrypTypeBtn()->currentIndex(), -1);
        EXPECT_TRUE(pane->wepZone()->isHidden() && pane->wpaZone()->isHidden());
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(record<WifiConfig>(NET_CFG_WIFI, kWifiCamera).authMode, 7);
        EXPECT_EQ(record<WifiConfig>(NET_CFG_WIFI, kWifiCamera).encryptType, 9);

        // The four cases share one alert, the name beyond ASCII included, although its length
        // would fit. 63 characters are already too many for a WEP key; the name and psk are tried
        // with 128.
        const struct {
            const char* what;
            QLineEdit* field;
            QString text;
        } refused[] = {
            { "a name beyond ASCII", pane->ssidTF(), QStringLiteral("Café") },
            { "a name of 128 characters", pane->ssidTF(), QString(128, QLatin1Char('n')) },
            { "a key of 128 characters", pane->pskTF(), QString(128, QLatin1Char('k')) },
            { "a WEP key of 63 characters", pane->keyTF(2), QString(63, QLatin1Char('w')) },
        };
        // The list of writes keeps growing over the test, so an equal size at the end proves that
        // no refused save reached the camera.
        const size_t before = simulated(kWifiCamera).writes().size();
        for (const auto& r : refused) {
            SCOPED_TRACE(r.what);
            const QString kept = r.field->text();
            r.field->setText(r.text);
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(
                takeAlerts(), QStringList { alertText("KOV_Failed_Set_Settings", "Net_Text_Too_Long") });
            r.field->setText(kept);
        }
        EXPECT_EQ(simulated(kWifiCamera).writes().size(), before);
    }

    TEST_F(WifiConfigViewControllerTest, FailuresAlertAndKeepWhatIsShown)
    {
        WifiConfigViewController* pane = openWifiPane();
        ASSERT_TRUE(ran([&] { pane->scan(); }));
        ASSERT_TRUE(fetched(pane));
        const QStringList rows = column(pane, 0);
        const struct {
            const char* what;
            int code;
            ConfigAccess access;
            std::function<void()> action;
            QString alert;
        } cases[] = {
            { "scan", NET_CFG_WIFI_SCAN, ConfigAccess::Read, [&] { pane->scan(); },
                alertText("WifiConfig_Scan_Wifi_Failed", "KOV_TimeOut") },
            { "page", NET_CFG_WIFI_LIST, ConfigAccess::Read,
                [&] { pane->jump(WifiConfigViewController::JumpNext); },
                alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") },
            { "read", NET_CFG_WIFI, ConfigAccess::Read, [&] { pane->fetch(); },
                alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") },
            { "write", NET_CFG_WIFI, ConfigAccess::Write, [&] { pane->push(); },
                alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") },
        };
        // Each round fails one code for reading or writing, runs the action that uses it, and
        // lifts the failure again before the next round. After the failed jump the label still
        // reads 1/3, so the page number follows the answer and not the click.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            simulated(kWifiCamera).failConfig(c.code, c.access, NET_RET_FAILED);
            ASSERT_TRUE(ran(c.action));
            EXPECT_EQ(takeAlerts(), QStringList { c.alert });
            EXPECT_EQ(column(pane, 0), rows);
            EXPECT_EQ(pageShown(pane), QStringLiteral("1/3"));
            EXPECT_FALSE(host.busy);
            simulated(kWifiCamera).clearConfigSteering();
        }
        // A camera without Wi-Fi answers its codes as unsupported.
        WifiConfigViewController* plain = openWifiPane(kNoWifiCamera);
        ASSERT_TRUE(fetched(plain));
        ASSERT_TRUE(ran([&] { plain->scan(); }));
        // One alert for the fetch and one for the scan, in that order. A third would mean that a
        // page was asked for after the search had failed.
        EXPECT_EQ(takeAlerts(),
            (QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut"),
                alertText("WifiConfig_Scan_Wifi_Failed", "KOV_TimeOut") }));
    }

    // Two page reads overlap. The one for page 2 starts under a delay of 300 ms, then page 3,
    // which starts at 20, is asked for without any. The late answer has to be thrown away, or the
    // table would fall back to AP-11 and 2/3.
    TEST_F(WifiConfigViewControllerTest, AnOlderPageAnswerIsDropped)
    {
        WifiConfigViewController* pane = openWifiPane();
        ASSERT_TRUE(ran([&] { pane->scan(); }));
        // The read of page 2 is slow; page 3 is asked for meanwhile and answers first.
        simulated(kWifiCamera)
            .delayConfig(NET_CFG_WIFI_LIST, ConfigAccess::Read, std::chrono::milliseconds(300));
        pane->jump(WifiConfigViewController::JumpNext);
        // Lets the first request go out while the delay is still set; if it left later, it could
        // run without one and the order of the answers would be open.
        flushMainQueue();
        simulated(kWifiCamera)
            .delayConfig(NET_CFG_WIFI_LIST, ConfigAccess::Read, std::chrono::milliseconds(0));
        pane->fetchWifiListWithStartNo(20);
        // Waits for the slow read too, so the checks run after its answer had the chance to
        // replace page 3.
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(pageShown(pane), QStringLiteral("3/3"));
        EXPECT_EQ(column(pane, 0).first(), QStringLiteral("AP-21"));
    }

} // namespace
} // namespace settingstest
