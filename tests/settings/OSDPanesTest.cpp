// The OSD and privacy-zone panes over a simulated camera: what the OSD read shows and
// Save sends, the privacy pane's zones, the mask switch and edit button, the read order
// and its failure, Save refused after a failed read, and the privacy-mask editor opened
// from the pane (one at a time, its masks taken whatever way it ends, closed with the pane).

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/OSDMaskViewController.h"
#include "settings/camera/OSDViewController.h"
#include "settings/camera/editors/PrivacyCoverEditView.h"
#include "settings/camera/editors/PrivacyCoverEditWindowController.h"

#include <array>

namespace settingstest {
namespace {

    using OsdValues = std::array<std::int32_t, NET_CFG_OSD_VALUE_COUNT>;

    // Runs each pane through read, edit and save against the simulated camera and compares the
    // controls, the record the camera holds and the ordered log of requests. openOsdPane starts
    // that log empty, and tests empty it again where only the next step's requests should count.
    // Failures are steered in the camera; fetched and saved still hold then, so the log and the
    // alerts tell the outcome. The editor test adds object lifetime, following the editor through
    // a guarded pointer until it is deleted.
    class OSDPanesTest : public CameraPaneFixture {
    protected:
        template <typename Pane> Pane* openOsdPane(const char* className)
        {
            Pane* pane = openPane<Pane>(QString::fromLatin1(className));
            // Drops whatever opening the pane may have asked for, so the log holds only requests
            // that come after it.
            simulated(kCamera).clearConfigRequests();
            return pane;
        }
        // The codes the camera answered, in order, "r" or "w" before each.
        std::vector<std::string> requests()
        {
            std::vector<std::string> log;
            for (const auto& r : simulated(kCamera).configRequests())
                log.push_back((r.write ? "w" : "r") + std::to_string(r.code));
            // A read of code 21 logs as r21 and a write as w21, so one comparison covers
            // direction, code and order.
            return log;
        }
        static OsdMaskArea oneMask()
        {
            // The braces zero the remaining areas, which matters because the privacy test compares
            // the whole struct byte by byte.
            OsdMaskArea areas {};
            areas.x1[0] = 1000;
            areas.y1[0] = 1000;
            areas.x2[0] = 4000;
            areas.y2[0] = 5000;
            return areas;
        }
    };

    TEST_F(OSDPanesTest, OsdReadShowsTheTwoSwitchesAndSaveSendsExactlyThem)
    {
        auto* pane = openOsdPane<OSDViewController>("OSDViewController");
        EXPECT_EQ(pane->description(), text("OSD_OSD"));
        EXPECT_FALSE(pane->zone1()->isHidden());
        EXPECT_TRUE(pane->zone2()->isHidden());
        EXPECT_TRUE(pane->chnNameLabel()->isHidden());
        EXPECT_TRUE(pane->chnNameTF()->isHidden());

        // The first two values drive the switches, time stamp then device name. The 7, 8 and 9
        // show what Save does with the rest: it writes them as 0 instead of sending them back.
        setRecord(NET_CFG_OSD, OsdValues { 1, 0, 7, 8, 9 });
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->timeStampEnableBtn()->currentIndex(), OSDViewController::kOn);
        EXPECT_EQ(pane->deviceNameEnableBtn()->currentIndex(), OSDViewController::kOff);
        EXPECT_TRUE(pane->chnNameTF()->text().isEmpty());
        savePicture(pane, QStringLiteral("OSDViewController"));

        pane->timeStampEnableBtn()->setCurrentIndex(OSDViewController::kOff);
        pane->deviceNameEnableBtn()->setCurrentIndex(OSDViewController::kOn);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(record<OsdValues>(NET_CFG_OSD), (OsdValues { 0, 1, 0, 0, 0 }));
        EXPECT_EQ(requests(), (std::vector<std::string> { "r21", "w21" }));
        EXPECT_TRUE(dialogs->shown.empty());

        // After a failed read Save sends nothing.
        simulated(kCamera).failConfig(NET_CFG_OSD, ConfigAccess::Read, NET_RET_FAILED);
        ASSERT_TRUE(fetched(pane));
        simulated(kCamera).clearConfigRequests();
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(requests().empty());
        // One alert comes from the failed read and one from the Save it blocks, in that order; the
        // list was still empty before.
        EXPECT_EQ(alerts(),
            (QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut"),
                alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") }));
    }

    TEST_F(OSDPanesTest, PrivacyPaneReadsSwitchesAndWritesTheMask)
    {
        auto* pane = openOsdPane<OSDMaskViewController>("OSDMaskViewController");
        EXPECT_EQ(pane->description(), text("OSDMask_PrivacyZone"));
        // The privacy zone alone, where the OSD zone was.
        EXPECT_TRUE(pane->zone1()->isHidden());
        EXPECT_FALSE(pane->zone2()->isHidden());
        EXPECT_EQ(pane->zone2()->geometry().topLeft(), pane->zone1()->geometry().topLeft());
        // Until a read succeeds the switch is locked and the edit button hidden, so neither can be
        // used before the camera's state is known.
        EXPECT_FALSE(pane->osdMaskEnableBtn()->isEnabled());
        EXPECT_TRUE(pane->privacyCoverEditBtn()->isHidden());

        setRecord(NET_CFG_PRIVACY_MASK_ENABLE, std::int32_t(1));
        setRecord(NET_CFG_PRIVACY_MASK_AREA, oneMask());
        ASSERT_TRUE(fetched(pane));
        // The switch is read before the mask; a failed read of 71 ends the sequence, so 45 isn't
        // asked for then.
        EXPECT_EQ(requests(), (std::vector<std::string> { "r71", "r45" }));
        EXPECT_TRUE(pane->osdMaskEnableBtn()->isEnabled());
        EXPECT_EQ(pane->osdMaskEnableBtn()->currentIndex(), OSDViewController::kOn);
        EXPECT_FALSE(pane->privacyCoverEditBtn()->isHidden());
        savePicture(pane, QStringLiteral("OSDMaskViewController"));

        // "Off" hides the edit button at once; the mask still goes out.
        pane->osdMaskEnableBtn()->setCurrentIndex(OSDViewController::kOff);
        // Setting the index from code doesn't emit activated, which Qt keeps for a user's choice,
        // so the test emits it to run the pane's reaction.
        emit pane->osdMaskEnableBtn()->activated(OSDViewController::kOff);
        EXPECT_TRUE(pane->privacyCoverEditBtn()->isHidden());
        simulated(kCamera).clearConfigRequests();
        // The camera's mask is wiped so that finding the old one there afterwards proves that Save
        // sent the copy the pane had read.
        setRecord(NET_CFG_PRIVACY_MASK_AREA, OsdMaskArea {});
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(requests(), (std::vector<std::string> { "w71", "w45" }));
        EXPECT_EQ(record<std::int32_t>(NET_CFG_PRIVACY_MASK_ENABLE), 0);
        const OsdMaskArea expected = oneMask();
        const OsdMaskArea written = record<OsdMaskArea>(NET_CFG_PRIVACY_MASK_AREA);
        EXPECT_EQ(std::memcmp(&written, &expected, sizeof expected), 0);
        EXPECT_TRUE(dialogs->shown.empty());

        // A failed 71 write sends no mask.
        simulated(kCamera).failConfig(NET_CFG_PRIVACY_MASK_ENABLE, ConfigAccess::Write, NET_RET_FAILED);
        simulated(kCamera).clearConfigRequests();
        ASSERT_TRUE(saved(pane));
        // The switch goes out first, so its failure leaves the camera's mask as it was.
        EXPECT_EQ(requests(), (std::vector<std::string> { "w71" }));
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Set_Settings", nullptr) }));
    }

    TEST_F(OSDPanesTest, PrivacyReadFailureAlertsWithoutInformativeTextAndRefusesSave)
    {
        auto* pane = openOsdPane<OSDMaskViewController>("OSDMaskViewController");
        simulated(kCamera).failConfig(NET_CFG_PRIVACY_MASK_ENABLE, ConfigAccess::Read, NET_RET_FAILED);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(requests(), (std::vector<std::string> { "r71" }));
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Get_Settings", nullptr) }));
        EXPECT_FALSE(pane->osdMaskEnableBtn()->isEnabled());
        simulated(kCamera).clearConfigRequests();
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(requests().empty()) << "no zero mask replaces the camera's";
    }

    TEST_F(OSDPanesTest, EditorOpensOnceTakesItsMasksAndGoesWithThePane)
    {
        auto* pane = openOsdPane<OSDMaskViewController>("OSDMaskViewController");
        setRecord(NET_CFG_PRIVACY_MASK_ENABLE, std::int32_t(1));
        ASSERT_TRUE(fetched(pane));
        pane->show();
        pane->privacyCoverEditBtn()->click();
        // QPointer turns null when the editor is deleted, so it can be tested later without
        // touching a dead object.
        QPointer<PrivacyCoverEditWindowController> editor = pane->pcewc();
        ASSERT_TRUE(editor);
        pane->privacyCoverEditBtn()->click();
        EXPECT_EQ(pane->pcewc(), editor.data());
        // The editor is a child of the pane, so counting children also catches a second one that
        // pcewc() wouldn't report.
        EXPECT_EQ(pane->findChildren<PrivacyCoverEditWindowController*>().size(), 1);

        // A mask drawn and Done: the pane holds it, the next Save sends it.
        ASSERT_TRUE(kovtest::waitUntil([&] { return editor->isVisible(); }));
        PrivacyCoverEditView* view = editor->privacyCoverEditView();
        // Fractions of the view's size keep the drag inside it at any size; the result is checked
        // only for a positive width and height.
        const QPointF from(view->width() * 0.2, view->height() * 0.2);
        const QPointF to(view->width() * 0.6, view->height() * 0.7);
        widgettest::drag(view, from, to);
        editor->doneButton()->click();
        EXPECT_EQ(pane->pcewc(), nullptr);
        // Done clears the pane's pointer at once, but the object itself goes only when deferred
        // deletes are run.
        flushDeletes();
        EXPECT_FALSE(editor) << "the editor is released";
        const OsdMaskArea drawn = pane->osdMaskArea();
        EXPECT_GT(drawn.x2[0] - drawn.x1[0], 0);
        EXPECT_GT(drawn.y2[0] - drawn.y1[0], 0);
        ASSERT_TRUE(saved(pane));
        const OsdMaskArea written = record<OsdMaskArea>(NET_CFG_PRIVACY_MASK_AREA);
        EXPECT_EQ(std::memcmp(&written, &drawn, sizeof drawn), 0);

        // An editor still open when the pane goes is closed and released.
        pane->privacyCoverEditBtn()->click();
        editor = pane->pcewc();
        ASSERT_TRUE(editor);
        // This destroys the pane, so the pane variable must not be used from here on; only the
        // guarded editor pointer is.
        panes.clear();
        flushDeletes();
        EXPECT_FALSE(editor);
        EXPECT_TRUE(dialogs->shown.empty());
    }

} // namespace
} // namespace settingstest
