// The PTZ speed and auto-focus pane over simulated cameras: the five speeds, a speed
// the pane cannot show, the focus cases with what Save sends, a Save pressed during a
// slow fetch running after it on the pane's own queue, and a pane closed while its
// requests wait.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/PTZSpeedViewController.h"

namespace settingstest {
namespace {

    // The values index the devices of kPtzSet, so the order here and in that list must stay the
    // same.
    enum PtzCamera : size_t {
        kFocusCamera, // pan, tilt and automatic focus
        kPanTiltOnly, // no focus bit in its product record
    };

    // Both cameras have the same model number and differ in the focus capability, so a difference
    // in the pane comes from that and not from the model.
    const char* kPtzSet = R"({ "devices": [
        { "kind": "camera", "name": "Dome", "model": 1120, "address": "127.0.0.1", "mac": "0012CC000201",
          "capabilities": { "ptz": true, "zoom": true, "focus": true } },
        { "kind": "camera", "name": "Turret", "model": 1120, "address": "127.0.0.1", "mac": "0012CC000202",
          "capabilities": { "ptz": true } }
    ] })";

    using Pane = PTZSpeedViewController;

    class PTZSpeedViewControllerTest : public CameraPaneFixture {
    protected:
        std::string deviceSet() const override { return kPtzSet; }

        // Clears the request log after opening, so that requests() starts with what the test
        // itself causes; the tests below compare log entries by position or as a whole.
        Pane* openSpeedPane(size_t camera = kFocusCamera)
        {
            Pane* pane = openPane<Pane>(QStringLiteral("PTZSpeedViewController"), camera);
            simulated(camera).clearConfigRequests();
            return pane;
        }
        // This and focusHidden() are not opposites: with only one of the title and the switcher
        // hidden both return false, so a half-shown row fails either check. isHidden() looks at
        // the widget's own state and does not need the window to be on screen.
        static bool focusShown(Pane* pane)
        {
            return !pane->autoFocusTitle()->isHidden() && !pane->autoFocusSwitcher()->isHidden();
        }
        static bool focusHidden(Pane* pane)
        {
            return pane->autoFocusTitle()->isHidden() && pane->autoFocusSwitcher()->isHidden();
        }
        // The values written with `code`, in order (the first byte or int of the record).
        std::vector<int> written(int code, size_t camera)
        {
            std::vector<int> values;
            for (const auto& w : simulated(camera).writes()) {
                if (w.code != code)
                    continue;
                // The focus record is a single flag byte. For other codes the two low bytes are
                // joined, low byte first, so 04 00 00 00 gives 4; that is enough for the small
                // speeds used here. A record too short to hold its value gives -1, which no
                // expected list contains.
                if (code == NET_CFG_AUTO_FOCUS)
                    values.push_back(w.bytes.empty() ? -1 : w.bytes[0]);
                else
                    values.push_back(w.bytes.size() >= 4 ? int(w.bytes[0] | w.bytes[1] << 8) : -1);
            }
            return values;
        }
    };

    // The steps build on each other over one pane and one camera: the speed written, the alerts
    // and the steering of one step are still there in the next.
    TEST_F(PTZSpeedViewControllerTest, TheFiveSpeedsAndTheSpeedSent)
    {
        Pane* pane = openSpeedPane();
        EXPECT_EQ(pane->description(), text("PTZSpeed_Title"));
        EXPECT_EQ(pane->option(), SVCOptionRefresh | SVCOptionSave);
        EXPECT_TRUE(pane->channelLab()->isHidden());
        EXPECT_TRUE(pane->channelButton()->isHidden());
        const QStringList titles
            = { text("Very fast"), text("Fast"), text("Normal"), text("Slow"), text("Very Slow") };
        // Asserted and not merely expected, because the loop below reads five items by index.
        ASSERT_EQ(pane->speedBtn()->count(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(pane->speedBtn()->itemText(i), titles[i]);
        EXPECT_EQ(pane->ptzSpeedFromUI(), -1); // nothing stands selected before the read

        ASSERT_TRUE(fetched(pane)); // the camera starts at 2
        EXPECT_EQ(pane->speedBtn()->currentText(), text("Normal"));
        EXPECT_TRUE(focusShown(pane));
        savePicture(pane, QStringLiteral("PTZSpeedViewController"));
        // The item's index is the speed itself: item 4 is sent as 4 and comes back as "Very Slow"
        // in the next read.
        pane->speedBtn()->setCurrentIndex(4);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(written(NET_CFG_PTZ_SPEED, kFocusCamera), std::vector<int> { 4 });
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->speedBtn()->currentText(), text("Very Slow"));

        // A speed outside 0..4 leaves no selection, and Save sends no speed.
        setRecord(NET_CFG_PTZ_SPEED, int32_t(7), kFocusCamera);
        ASSERT_TRUE(fetched(pane));
        // The pane keeps the value it read, 7, while ptzSpeedFromUI() gives -1 because no item
        // matches it.
        EXPECT_EQ(pane->speed(), 7);
        EXPECT_EQ(pane->ptzSpeedFromUI(), -1);
        ASSERT_TRUE(saved(pane));
        // The list still holds only the 4 of the earlier save, so this save added no speed, and it
        // did so without an alert.
        EXPECT_EQ(written(NET_CFG_PTZ_SPEED, kFocusCamera), std::vector<int> { 4 });
        EXPECT_TRUE(dialogs->shown.empty());

        // A failed read alerts, and Save is refused.
        simulated(kFocusCamera).failConfig(NET_CFG_PTZ_SPEED, ConfigAccess::Read, NET_RET_FAILED);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        EXPECT_EQ(pane->ptzSpeedFromUI(), -1);
        // saved() returns true although this save is refused: it tells that the pane has finished,
        // not that anything was written. The alert carries the result.
        ASSERT_TRUE(saved(pane));
        // Alerts pile up over the test, so only the last one is compared.
        EXPECT_EQ(alerts().last(), alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings"));
        // A failed write alerts.
        simulated(kFocusCamera).clearConfigSteering();
        setRecord(NET_CFG_PTZ_SPEED, int32_t(1), kFocusCamera);
        // This read has to succeed first; otherwise Save would be refused for the missing read and
        // the failing write would not be reached.
        ASSERT_TRUE(fetched(pane));
        simulated(kFocusCamera).failConfig(NET_CFG_PTZ_SPEED, ConfigAccess::Write, NET_RET_FAILED);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts().last(), alertText("KOV_Failed_Set_Settings", "KOV_TimeOut"));
        EXPECT_FALSE(host.busy);
    }

    TEST_F(PTZSpeedViewControllerTest, TheFocusCasesAndWhatSaveSends)
    {
        using Edit = kov::devsim::ConfigReplyEdit;
        // Changes only the switch value in the camera's reply and leaves the rest as it is.
        const auto values = [](const char* value) {
            Edit e;
            e.values = { { "switch", value } };
            return e;
        };
        Edit refused;
        refused.result = "-1";
        Edit unreadable;
        unreadable.raw = "<xml><result>0<";
        // One row for each way the focus state can turn out. A camera without the focus bit is
        // still sent a 0, but when the capability or the switch could not be read nothing is sent,
        // so Save does not overwrite a state the pane does not know.
        const struct {
            const char* what;
            size_t camera;
            std::function<void()> steer;
            bool shown;
            int switcher; // item selected, when shown
            std::vector<int> sent; // the flags of code 112 written by Save
        } cases[] = {
            { "focus bit clear", kPanTiltOnly, [] {}, false, -1, { 0 } },
            { "switch 1", kFocusCamera,
                [&] {
                    simulated(kFocusCamera)
                        .editConfigReply(NET_CFG_AUTO_FOCUS, ConfigAccess::Read, values("1"));
                },
                true, Pane::kFocusOpen, { 1 } },
            { "switch 0", kFocusCamera,
                [&] {
                    simulated(kFocusCamera)
                        .editConfigReply(NET_CFG_AUTO_FOCUS, ConfigAccess::Read, values("0"));
                },
                true, Pane::kFocusClose, { 0 } },
            { "non-zero result", kFocusCamera,
                [&] {
                    // The switcher falls back to the closed item, but that is a display default
                    // and not a value read, so the expected writes are empty. The unreadable reply
                    // behaves the same way.
                    simulated(kFocusCamera).editConfigReply(NET_CFG_AUTO_FOCUS, ConfigAccess::Read, refused);
                },
                true, Pane::kFocusClose, {} },
            { "unreadable reply", kFocusCamera,
                [&] {
                    simulated(kFocusCamera)
                        .editConfigReply(NET_CFG_AUTO_FOCUS, ConfigAccess::Read, unreadable);
                },
                true, Pane::kFocusClose, {} },
            { "capability read failing", kFocusCamera,
                [&] {
                    // Whether the camera can focus stays unknown here, so the row is hidden as for
                    // a camera without focus, but unlike there no 0 is sent.
                    simulated(kFocusCamera)
                        .failConfig(NET_CFG_PRODUCT_ALL_INFO, ConfigAccess::Read, NET_RET_FAILED);
                },
                false, -1, {} },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            Pane* pane = openSpeedPane(c.camera);
            // The cameras are shared by the rows, so the steering of the row before must go before
            // this row's is set.
            simulated(c.camera).clearConfigSteering();
            c.steer();
            const size_t before = written(NET_CFG_AUTO_FOCUS, c.camera).size();
            ASSERT_TRUE(fetched(pane));
            EXPECT_TRUE(dialogs->shown.empty());
            EXPECT_FALSE(host.busy);
            // The speed is shown in every row: trouble with the focus neither spoils the speed nor
            // raises an alert.
            EXPECT_EQ(pane->speedBtn()->currentText(), text("Normal"));
            if (c.shown) {
                EXPECT_TRUE(focusShown(pane));
                EXPECT_EQ(pane->autoFocusTitle()->text(), text("autoFocus"));
                ASSERT_EQ(pane->autoFocusSwitcher()->count(), 2);
                EXPECT_EQ(pane->autoFocusSwitcher()->itemText(0), text("open"));
                EXPECT_EQ(pane->autoFocusSwitcher()->currentIndex(), c.switcher);
            } else {
                EXPECT_TRUE(focusHidden(pane));
            }
            // The flag is asked for only after the capability read has shown focus; no row expects
            // code 112 to be read while the widgets are hidden.
            EXPECT_EQ(requests(c.camera).contains("read 112"), c.camera == kFocusCamera && c.shown);
            ASSERT_TRUE(saved(pane));
            EXPECT_TRUE(dialogs->shown.empty());
            const auto sent = written(NET_CFG_AUTO_FOCUS, c.camera);
            EXPECT_EQ(std::vector<int>(sent.begin() + long(before), sent.end()), c.sent);
            savePicture(pane,
                QStringLiteral("PTZSpeedViewController_%1")
                    .arg(QString::fromLatin1(c.what).replace(' ', '_')));
        }
        // The operator's choice is what is sent.
        simulated(kFocusCamera).clearConfigSteering();
        Pane* pane = openSpeedPane(kFocusCamera);
        ASSERT_TRUE(fetched(pane));
        pane->autoFocusSwitcher()->setCurrentIndex(Pane::kFocusOpen);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(written(NET_CFG_AUTO_FOCUS, kFocusCamera).back(), 1);
        // A reply filling its whole buffer without a terminator is read within it.
        kov::devsim::ConfigReplyEdit whole;
        whole.raw = "<xml><result>0</result><switch>1</switch></xml>";
        // Padding with blanks up to the buffer size leaves no room for a zero byte, so the parser
        // has to stop at the length and not look for an end mark.
        whole.raw->resize(Pane::kReplySize, ' ');
        simulated(kFocusCamera).editConfigReply(NET_CFG_AUTO_FOCUS, ConfigAccess::Read, whole);
        // Selecting the closed item first means that the open item found after the fetch must come
        // from the padded reply.
        pane->autoFocusSwitcher()->setCurrentIndex(Pane::kFocusClose);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->autoFocusSwitcher()->currentIndex(), Pane::kFocusOpen);
    }

    TEST_F(PTZSpeedViewControllerTest, ASavePressedDuringASlowFetchRunsAfterIt)
    {
        Pane* pane = openSpeedPane();
        ASSERT_TRUE(fetched(pane));
        // The camera still holds 2, so the delayed read brings 2 back while 3 is chosen. The 3
        // written below shows that Save sends the choice standing when it was pressed, not what
        // the fetch puts in its place.
        pane->speedBtn()->setCurrentIndex(3);
        simulated(kFocusCamera).clearConfigRequests();
        // The delay keeps the first read under way while requestPush() is called, so the save has
        // to queue. The log must then show all three reads before the two writes.
        simulated(kFocusCamera)
            .delayConfig(NET_CFG_PTZ_SPEED, ConfigAccess::Read, std::chrono::milliseconds(300));
        pane->fetch();
        pane->requestPush();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(requests(kFocusCamera),
            QStringList({ "read 48", "read 2", "read 112", "write 48", "write 112" }));
        EXPECT_EQ(written(NET_CFG_PTZ_SPEED, kFocusCamera), std::vector<int> { 3 });
        EXPECT_FALSE(host.busy);
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(PTZSpeedViewControllerTest, APaneClosedWithRequestsQueuedEndsCleanly)
    {
        Pane* pane = openSpeedPane();
        // This fetch makes three requests, reads 48, 2 and 112, which fill log entries 0 to 2. The
        // check at the end therefore starts at entry 3.
        ASSERT_TRUE(fetched(pane));
        // Reads and writes are both slowed, so the pane is closed with a fetch, a save and another
        // fetch still outstanding.
        simulated(kFocusCamera)
            .delayConfig(NET_CFG_PTZ_SPEED, ConfigAccess::Both, std::chrono::milliseconds(300));
        pane->fetch();
        pane->requestPush();
        pane->fetch();
        // Closed while the first request blocks on the camera: nothing waits for it here.
        panes.clear();
        // The pane is gone from here on and its pointer must not be used; only the camera's log
        // and the dialogs can be checked.
        ASSERT_TRUE(waitIdle());
        // A request that ends after its pane has closed must not raise an alert for it.
        EXPECT_TRUE(dialogs->shown.empty());
        // What was queued still reached the camera, in order.
        EXPECT_EQ(requests(kFocusCamera).mid(3, 2), QStringList({ "read 48", "read 2" }));
    }

} // namespace
} // namespace settingstest
