// The WDR, NAA and status-light panes over the simulated cameras: the model and
// capability rules, the replies they read, the WDR notice, and Save only where the last
// read showed the switch.

#include "tests/settings/ImagePaneFixture.h"

#include "settings/camera/LightSheetController.h"
#include "settings/camera/NAAViewController.h"
#include "settings/camera/WdrViewController.h"

namespace settingstest {
namespace {

    // Opens one pane at a time over a simulated camera picked by its index. With no index given
    // the helpers use kModel4500, so a test names a camera only where the model itself makes the
    // difference.
    class SwitchPanesTest : public ImagePaneFixture {
    protected:
        template <typename Pane> Pane* open(const char* className, size_t index = kModel4500)
        {
            auto* pane = openPane<Pane>(QLatin1String(className), index);
            // Without this, lists compared as a whole, such as the single "read 102", would also
            // hold what the login asked for.
            simulated(index).clearConfigRequests(); // the login's reads
            return pane;
        }
        // Edits only the "result" of the replies to reads of this code; writes are answered as
        // before. The edit stays in force over later reads until clearConfigSteering, so a test
        // that goes on to a normal read has to clear it first.
        void steerResult(int code, const char* result, size_t index = kModel4500)
        {
            kov::devsim::ConfigReplyEdit edit;
            edit.result = result;
            simulated(index).editConfigReply(code, ConfigAccess::Read, edit);
        }
    };

    TEST_F(SwitchPanesTest, WdrFollowsTheModelFamily)
    {
        struct Case {
            size_t camera;
            bool reads;
        };
        for (const Case& c : { Case { kModel4500, true }, Case { kModel2500, false },
                 Case { kModel20000, true }, Case { kModel30000, false } }) {
            SCOPED_TRACE(simulated(c.camera).profile().name);
            // The record holds 2, not 1, on purpose: a value other than 0 is shown as Yes, and the
            // Save below then writes 1. The pane sends the switch's own value, not the number it
            // read.
            setRecord(NET_CFG_WDR, tagWdrValue { 2 }, c.camera);
            auto* pane = open<WdrViewController>("WdrViewController", c.camera);
            host.calls.clear();
            pane->fetch();
            // Without a request the busy state has ended already.
            if (!c.reads) {
                // Checked before waitIdle, so both calls must have been made by the time fetch
                // returns. A pane that sends nothing has no reply to end its busy state later.
                EXPECT_EQ(host.calls, (std::vector<QString> { "willFetch", "didFetch" }));
            }
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(requests(c.camera), c.reads ? QStringList { "read 102" } : QStringList {});
            EXPECT_EQ(pane->wdrButton()->isVisibleTo(pane), c.reads);
            EXPECT_EQ(pane->wdrLab()->isVisibleTo(pane), c.reads);
            EXPECT_EQ(pane->noSupportWdrLab()->isVisibleTo(pane), !c.reads);
            if (c.reads) {
                EXPECT_EQ(pane->wdrButton()->currentText(), text("KOV_Yes"));
            } else {
                EXPECT_EQ(pane->noSupportWdrLab()->text(), text("WDR_NoSupport"));
            }
            // Save writes the switch shown, and nothing, silently, under the not-supported text.
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(writtenValues(NET_CFG_WDR, c.camera),
                c.reads ? std::vector<int32_t> { 1 } : std::vector<int32_t> {});
            EXPECT_TRUE(dialogs->shown.empty());
            savePicture(pane, QStringLiteral("WdrViewController_%1").arg(c.reads ? "read" : "nosupport"));
        }
    }

    // A notice moves the switch only if it carries this pane's camera id and a whole record. The
    // two bad notices are posted first, and either would turn Yes into No if it were taken.
    TEST_F(SwitchPanesTest, WdrNoticesOfItsCameraOnly)
    {
        auto* pane = open<WdrViewController>("WdrViewController");
        setRecord(NET_CFG_WDR, tagWdrValue { 1 });
        ASSERT_TRUE(fetched(pane));
        ASSERT_EQ(pane->wdrButton()->currentIndex(), 1);
        const int id = pane->device()->uniqueId;
        // A well-formed record of 0, but under the neighbouring id: only the id can keep it out.
        postNotice(GatewayNotifications::kWdrChange, id + 1, GatewayNotifications::kWdrChangeKey,
            bytesOf(tagWdrValue { 0 }));
        // The right id this time, with two zero bytes in place of a tagWdrValue.
        postNotice(
            GatewayNotifications::kWdrChange, id, GatewayNotifications::kWdrChangeKey, QByteArray(2, '\0'));
        // Lets the posted notices be delivered first; otherwise the next check could pass merely
        // because nothing had arrived yet.
        flushMainQueue();
        EXPECT_EQ(pane->wdrButton()->currentIndex(), 1);
        // The same value 0 now comes from the simulated camera as an event. It arrives at its own
        // time, hence the wait instead of a flush.
        sendEvent(NET_EVENT_WDR, tagWdrValue { 0 });
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->wdrButton()->currentIndex() == 0; }));
        EXPECT_EQ(pane->wdrButton()->currentText(), text("KOV_No"));
        // Following the camera's notice must not send the value back to it as a write.
        EXPECT_TRUE(writtenCodes(kModel4500).empty());
    }

    TEST_F(SwitchPanesTest, SaveWritesOnlyASwitchTheLastReadShowed)
    {
        // Before a read, and after a failed one: refused with the set alert, nothing sent.
        auto* wdr = open<WdrViewController>("WdrViewController");
        ASSERT_TRUE(saved(wdr));
        simulated(kModel4500).failConfig(NET_CFG_NAA, ConfigAccess::Read, -1);
        auto* naa = open<NAAViewController>("NAAViewController");
        ASSERT_TRUE(fetched(naa));
        ASSERT_TRUE(saved(naa));
        // Three alerts in the order of the steps: the WDR save with no read before it, the NAA
        // read that failed, and the NAA save after that failure. Both refused saves give the
        // failed get as their reason.
        EXPECT_EQ(alerts(),
            (QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings"),
                alertText("KOV_Failed_Get_Settings", "KOV_TimeOut"),
                alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") }));
        EXPECT_TRUE(writtenCodes(kModel4500).empty());

        // A failed write shows the set alert.
        simulated(kModel4500).clearConfigSteering();
        // A good read is needed here, or Save would be refused before it sent anything and the
        // write failure below would never be reached.
        ASSERT_TRUE(fetched(naa));
        dialogs->shown.clear();
        // Only the write fails, so the alert's second text is the timeout. That tells a failed
        // write from a refused one, which names the failed get.
        simulated(kModel4500).failConfig(NET_CFG_NAA, ConfigAccess::Write, -1);
        ASSERT_TRUE(saved(naa));
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") }));
    }

    TEST_F(SwitchPanesTest, NaaAsTheCameraAnswers)
    {
        auto* pane = open<NAAViewController>("NAAViewController");
        EXPECT_EQ(pane->option(), uint64_t(SVCOptionRefresh | SVCOptionSave));
        // "-3" is the answer that hides the switch and shows the not-supported text. The "-1" used
        // further down leaves the pane as it was, so the two must not be treated alike.
        steerResult(NET_CFG_NAA, "-3");
        ASSERT_TRUE(fetched(pane));
        EXPECT_FALSE(pane->naaButton()->isVisibleTo(pane));
        EXPECT_FALSE(pane->naaLab()->isVisibleTo(pane));
        EXPECT_EQ(pane->noSupportNAALab()->text(), text("NAA_NoSupport"));
        savePicture(pane, QStringLiteral("NAAViewController_nosupport"));
        ASSERT_TRUE(saved(pane));
        // Save is also silent here: the check at the end of the test finds no dialog from any
        // step.
        EXPECT_TRUE(writtenCodes(kModel4500).empty());

        // A later read with "result" 0 shows the switch again; Save with Yes sends 1.
        simulated(kModel4500).clearConfigSteering();
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(pane->naaButton()->isVisibleTo(pane));
        EXPECT_EQ(pane->noSupportNAALab()->text(), text("NAA_Support_Tip"));
        EXPECT_EQ(pane->naaButton()->currentIndex(), 0);
        savePicture(pane, QStringLiteral("NAAViewController"));
        pane->naaButton()->setCurrentIndex(1);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(writtenValues(NET_CFG_NAA), (std::vector<int32_t> { 1 }));

        // Another result, or a reply that is no XML, changes nothing and shows nothing.
        for (const char* reply : { "result -1", "raw" }) {
            SCOPED_TRACE(reply);
            kov::devsim::ConfigReplyEdit edit;
            // The enable element is never closed, so the reply does not parse. Its 0 would move
            // the switch from index 1 to 0 if it were picked out of the text all the same.
            if (std::string(reply) == "raw")
                edit.raw = std::string("<CGI_Result><enable>0</CGI_Result>");
            else
                edit.result = "-1";
            simulated(kModel4500).editConfigReply(NET_CFG_NAA, ConfigAccess::Read, edit);
            ASSERT_TRUE(fetched(pane));
            EXPECT_TRUE(pane->naaButton()->isVisibleTo(pane));
            EXPECT_EQ(pane->naaButton()->currentIndex(), 1);
            EXPECT_EQ(pane->noSupportNAALab()->text(), text("NAA_Support_Tip"));
        }
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(SwitchPanesTest, StatusLightByTheCapabilityFlag)
    {
        // Flag 1, "result" 0 and "isEnable" 1: the item tagged 1.
        auto* pane = open<LightSheetController>("LightSheetController");
        EXPECT_EQ(pane->description(), text("Status light"));
        // Puts the box on the item tagged 0 first, so that the 1 found after the read must have
        // come from the reply. Items are looked up by their data, which keeps the test free of
        // their order in the box.
        pane->statusBtn()->setCurrentIndex(pane->statusBtn()->findData(0));
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(requests(kModel4500), (QStringList { "read 100" }));
        EXPECT_EQ(pane->statusBtn()->currentData().toInt(), 1);
        EXPECT_FALSE(pane->noSupportLab()->isVisibleTo(pane));
        savePicture(pane, QStringLiteral("LightSheetController"));
        pane->statusBtn()->setCurrentIndex(pane->statusBtn()->findData(0));
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(writtenValues(NET_CFG_STATUS_LED), (std::vector<int32_t> { 0 }));

        // "result" -1: nothing changes, no alert.
        steerResult(NET_CFG_STATUS_LED, "-1");
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->statusBtn()->currentData().toInt(), 0);
        EXPECT_TRUE(dialogs->shown.empty());

        // Flag 0: no request, the not-supported text, Save silent.
        auto* without = open<LightSheetController>("LightSheetController", kModel30000);
        // Drops the calls made while the pane was opened, so the comparison below sees those of
        // this fetch alone.
        host.calls.clear();
        without->fetch();
        EXPECT_EQ(host.calls, (std::vector<QString> { "willFetch", "didFetch" }));
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(requests(kModel30000).isEmpty());
        EXPECT_FALSE(without->statusBtn()->isVisibleTo(without));
        EXPECT_FALSE(without->statusTitle()->isVisibleTo(without));
        EXPECT_TRUE(without->noSupportLab()->isVisibleTo(without));
        EXPECT_EQ(without->noSupportLab()->text(), text("LightSheet_NosupportLab"));
        savePicture(without, QStringLiteral("LightSheetController_nosupport"));
        ASSERT_TRUE(saved(without));
        // Asked again after Save: neither the fetch nor the save may have reached a camera whose
        // flag is 0.
        EXPECT_TRUE(requests(kModel30000).isEmpty());
        EXPECT_TRUE(dialogs->shown.empty());
    }

} // namespace
} // namespace settingstest
