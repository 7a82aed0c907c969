// The camera's PTZ start-up pane over simulated pan-tilt cameras of the guard models and
// another: the options each model offers and what Save sends for them, the start-up
// preset shown, an empty preset list, and Save refused while no read succeeded.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/PTZStartupOptionViewController.h"
#include "settings/camera/PopUpTags.h"

namespace settingstest {
namespace {

    using Pane = PTZStartupOptionViewController;

    // The values index the devices of kStartupSet and must keep its order. The first has model
    // 1120, the other two the models 50 and 5094 that offer a guard position.
    enum StartupCamera : size_t { kPresetModel, kGuardModel50, kGuardModel5094 };

    const char* kStartupSet = R"({ "devices": [
        { "kind": "camera", "name": "Hall", "model": 1120, "address": "127.0.0.1", "mac": "0012CC000011",
          "serial": "SN-HALL-1", "capabilities": { "ptz": true } },
        { "kind": "camera", "name": "Gate", "model": 50, "address": "127.0.0.1", "mac": "0012CC000012",
          "serial": "SN-GATE-2", "capabilities": { "ptz": true } },
        { "kind": "camera", "name": "Dock", "model": 5094, "address": "127.0.0.1", "mac": "0012CC000013",
          "serial": "SN-DOCK-3", "capabilities": { "ptz": true } }
    ] })";

    class PTZStartupOptionViewControllerTest : public CameraPaneFixture {
    protected:
        std::string deviceSet() const override { return kStartupSet; }

        // Unlike a fetch, opening alone is not taken as a successful read: tests that need one
        // call fetched() themselves.
        Pane* openStartupPane(size_t index = kPresetModel)
        {
            return openPane<Pane>(QStringLiteral("PTZStartupOptionViewController"), index);
        }
        static QStringList titles(const QComboBox* popup)
        {
            QStringList items;
            for (int i = 0; i < popup->count(); ++i)
                items.append(popup->itemText(i));
            return items;
        }
        // The int and the name the camera was asked to write with codes 60 and 59.
        std::vector<std::string> written(size_t index)
        {
            std::vector<std::string> values;
            for (const auto& w : simulated(index).writes()) {
                if (w.code == NET_CFG_PTZ_SELFTEST_MODE) {
                    int32_t mode = -1;
                    // Copies no more than was written, so a short record is not read past its end;
                    // an empty one leaves the mode at -1, which no expected list contains.
                    std::memcpy(&mode, w.bytes.data(), std::min(sizeof mode, w.bytes.size()));
                    values.push_back("mode " + std::to_string(mode));
                } else if (w.code == NET_CFG_PTZ_SELFTEST_PRESET) {
                    // The name may fill its field without a closing zero, so the search for its
                    // end is bounded by the record's size.
                    values.push_back("preset "
                        + std::string(reinterpret_cast<const char*>(w.bytes.data()),
                            strnlen(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size())));
                }
            }
            return values;
        }
        // The start-up state lies in two places in the simulated camera: the mode is a config
        // record, while the preset's name belongs to the state of its first pan-tilt unit. Both
        // are set together so that a fetch sees a matching pair.
        void setStartup(size_t index, int32_t mode, const std::string& preset)
        {
            setRecord(NET_CFG_PTZ_SELFTEST_MODE, mode, index);
            simulated(index).withState([&](auto&, auto&, std::vector<kov::devsim::PtzState>& ptz) {
                ptz[0].setStartupPreset(preset);
            });
        }
    };

    TEST_F(PTZStartupOptionViewControllerTest, EachModelOffersItsThirdOptionAndSaveSendsIt)
    {
        // The third item has the same position on each model but not the same tag, and the tag is
        // what goes to the camera: the guard option sends mode 3 alone, the preset option sends
        // mode 2 followed by the preset's name.
        const struct {
            size_t camera;
            const char* third;
            int tag;
            std::vector<std::string> sent;
        } cases[] = {
            { kGuardModel50, "Go to guard position", Pane::GuardTag, { "mode 3" } },
            { kGuardModel5094, "Go to guard position", Pane::GuardTag, { "mode 3" } },
            { kPresetModel, "Go to preset position", Pane::PresetTag, { "mode 2", "preset preset3" } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.third + std::to_string(c.camera));
            Pane* pane = openStartupPane(c.camera);
            EXPECT_EQ(pane->description(), text("PTZStartupOption_Title"));
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(titles(pane->startUpOptionsBtn()),
                (QStringList { text("Disable Start-Up"), text("Go to home position"), text(c.third) }));
            // The tag is kept as the item's data, so code that took the index for the mode would
            // send 2 on the guard models, where 3 is expected.
            EXPECT_EQ(pane->startUpOptionsBtn()->itemData(2).toInt(), c.tag);
            EXPECT_EQ(pane->startUpOptionsBtn()->currentIndex(), 0);
            // The getter reads the other way round from its name: it is false while the preset
            // popup is hidden and true once the popup is shown, as the checks after the choice
            // confirm.
            EXPECT_FALSE(pane->isHidePresetOption());
            EXPECT_TRUE(pane->presetOptionBtn()->isHidden());

            pane->startUpOptionsBtn()->setCurrentIndex(2);
            // The choice's action is run by hand after the index is set; it is what shows or hides
            // the preset popup.
            pane->startOptionButtonAction();
            EXPECT_EQ(pane->isHidePresetOption(), c.tag == Pane::PresetTag);
            EXPECT_EQ(pane->presetOptionBtn()->isHidden(), c.tag != Pane::PresetTag);
            // This runs for the guard models too, where the popup is hidden; their expected writes
            // hold no preset, so a selection there must not be sent.
            pane->presetOptionBtn()->setCurrentIndex(
                pane->presetOptionBtn()->findText(QStringLiteral("preset3")));
            savePicture(pane, QStringLiteral("PTZStartupOptionViewController-model-%1").arg(pane->model()));
            ASSERT_TRUE(saved(pane));
            // The whole log can be compared because each case has a camera of its own and saves
            // once.
            EXPECT_EQ(written(c.camera), c.sent);
            EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QStringLiteral("; ")).toStdString();
        }
        // The camera starts for the preset written.
        simulated(kPresetModel).withState([](auto&, auto&, std::vector<kov::devsim::PtzState>& ptz) {
            EXPECT_EQ(ptz[0].startupPreset(), "preset3");
        });
    }

    // The popup is always filled from the camera's list; the stored name only decides which item
    // is selected. "preset3" is the third of four and gives index 2, while an empty or unlisted
    // name gives -1 and is not added to the list.
    TEST_F(PTZStartupOptionViewControllerTest, TheStartUpPresetShowsChosenOnlyWhenListed)
    {
        // One pane serves all cases, so the selection made for "preset3" must be cleared by the
        // later fetches and not merely be absent from the start.
        Pane* pane = openStartupPane();
        const struct {
            const char* stored;
            int chosen;
        } cases[] = { { "preset3", 2 }, { "", -1 }, { "gone", -1 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored);
            setStartup(kPresetModel, Pane::PresetTag, c.stored);
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(PopUpTags::selectedTag(pane->startUpOptionsBtn(), PopUpTags::kNoTag), Pane::PresetTag);
            EXPECT_TRUE(pane->isHidePresetOption());
            EXPECT_EQ(titles(pane->presetOptionBtn()),
                (QStringList { QStringLiteral("preset1"), QStringLiteral("preset2"),
                    QStringLiteral("preset3"), QStringLiteral("preset4") }));
            EXPECT_EQ(pane->presetOptionBtn()->currentIndex(), c.chosen);
        }
        // The last case left nothing selected, so a listed preset is stored and read again for the
        // picture.
        setStartup(kPresetModel, Pane::PresetTag, "preset3");
        ASSERT_TRUE(fetched(pane));
        savePicture(pane, QStringLiteral("PTZStartupOptionViewController-preset"));
    }

    TEST_F(PTZStartupOptionViewControllerTest, WithoutPresetsThePopupIsEmptyAndSaveSendsOnlyTheMode)
    {
        // A record of zero bytes has a point count of 0, so the read succeeds and brings an empty
        // list, which differs from a failed read: Save stays allowed.
        simulated(kPresetModel).editConfigReply(NET_CFG_PRESET_POINT_LIST, ConfigAccess::Read, [] {
            kov::devsim::ConfigReplyEdit none;
            none.raw = std::string(sizeof(PresetPointList), '\0');
            return none;
        }());
        // A preset is stored in the camera but cannot be found in the empty list. Save must then
        // send mode 2 alone and not an empty name that would replace the stored one.
        setStartup(kPresetModel, Pane::PresetTag, "preset1");
        Pane* pane = openStartupPane();
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->presetOptionBtn()->count(), 0);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(written(kPresetModel), std::vector<std::string> { "mode 2" });
        EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QStringLiteral("; ")).toStdString();
    }

    TEST_F(PTZStartupOptionViewControllerTest, SaveWithoutASuccessfulReadSendsNothing)
    {
        // The first pass saves with no fetch before it, the second after a fetch that failed; both
        // must end in the same refusal.
        for (const bool readFirst : { false, true }) {
            SCOPED_TRACE(readFirst);
            simulated(kPresetModel)
                .failConfig(NET_CFG_PTZ_SELFTEST_PRESET, ConfigAccess::Read, NET_RET_FAILED);
            Pane* pane = openStartupPane();
            dialogs->shown.clear();
            if (readFirst) {
                ASSERT_TRUE(fetched(pane));
                // One failing part, the preset's name, makes the whole read count as failed,
                // although the mode could be read.
                EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
                // Drops the alert of the read, so that the comparison below sees only the one from
                // Save.
                dialogs->shown.clear();
            }
            ASSERT_TRUE(saved(pane));
            EXPECT_TRUE(written(kPresetModel).empty());
            EXPECT_EQ(
                alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") });
        }
    }

    // The mode is written before the preset, and the first refusal ends the save: with the mode
    // refused, code 59 is not sent at all. Either refusal gives the same alert.
    TEST_F(PTZStartupOptionViewControllerTest, ARefusedWriteFailsTheSave)
    {
        const struct {
            int failing;
            QStringList requests;
        } cases[] = {
            { NET_CFG_PTZ_SELFTEST_MODE, { QStringLiteral("write 60 failed") } },
            { NET_CFG_PTZ_SELFTEST_PRESET,
                { QStringLiteral("write 60"), QStringLiteral("write 59 failed") } },
        };
        Pane* pane = openStartupPane();
        // One successful read is enough for both cases; a failed save does not take back the
        // permission to save.
        ASSERT_TRUE(fetched(pane));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.failing);
            // Without this the failing mode write of the first case would still be in force, and
            // the second would not get as far as the preset.
            simulated(kPresetModel).clearConfigSteering();
            simulated(kPresetModel).failConfig(c.failing, ConfigAccess::Write, NET_RET_PARAMETER_ERROR);
            // Empties the log so that it can be compared as a whole, leaving out the reads of the
            // fetch and the writes of the earlier case.
            simulated(kPresetModel).clearConfigRequests();
            dialogs->shown.clear();
            // Selected by tag and not by position, and a preset is chosen as well; without one,
            // Save would send only the mode and the second case would have no preset write to
            // fail.
            PopUpTags::selectItemWithTag(pane->startUpOptionsBtn(), Pane::PresetTag);
            pane->presetOptionBtn()->setCurrentIndex(1);
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(requests(kPresetModel), c.requests);
            EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        }
    }

} // namespace
} // namespace settingstest
