// The IR-cut mode pane (live writes, the camera's IR-cut notice) and the infrared
// schedule pane (read, the period checks of Save, the periods it sends) over the
// simulated camera.

#include "tests/settings/ImagePaneFixture.h"

#include "settings/camera/LEDViewController.h"
#include "settings/camera/LedConfigViewController.h"

#include <array>
#include <limits>

namespace settingstest {
namespace {

    // Covers two panes that write in different ways. The mode pane sends each choice at once and
    // takes its final state from the camera's notice, while the schedule pane gathers edits and
    // sends one whole record on Save, after checking the edited periods. The helpers store a
    // record in the simulated camera before they open and read a pane, and turn the controls into
    // short strings for comparison. The tests then look at the writes, the stored record and the
    // alerts.
    class InfraredPanesTest : public ImagePaneFixture {
    protected:
        // IRCutState holds the state first and the mode second: { 0, 1 } means radio 0 in mode 1,
        // the mode that shows the manual zone.
        LedConfigViewController* readModePane(IRCutState state)
        {
            setRecord(NET_CFG_IRCUT_STATE, state);
            auto* pane = openPane<LedConfigViewController>(QStringLiteral("LedConfigViewController"));
            EXPECT_TRUE(widgettest::showActive(pane));
            EXPECT_TRUE(fetched(pane));
            return pane;
        }
        // One digit for each radio: "10" is the first, "01" the second and "00" neither.
        static QString radios(LedConfigViewController* pane)
        {
            return QStringLiteral("%1%2").arg(pane->radio(0)->isChecked()).arg(pane->radio(1)->isChecked());
        }

        LEDViewController* readSchedulePane(const ScheduleInfraLedConfig& config)
        {
            setRecord(NET_CFG_SCHEDULE_INFRA_LED, config);
            auto* pane = openPane<LEDViewController>(QStringLiteral("LEDViewController"));
            // The requests made before this read are dropped, so each expected list starts with
            // the pane's own "read 34", also when a test opens several panes in turn.
            simulated(kModel4500).clearConfigRequests(); // the login's reads
            EXPECT_TRUE(fetched(pane));
            return pane;
        }
        // Period `period` set in the controls as the operator sets it: ticked, h1:m1 to h2:m2.
        static void setPeriod(LEDViewController* pane, int period, int h1, int m1, int h2, int m2)
        {
            // A click toggles the box, so a period already ticked must not be clicked, or it would
            // be switched off.
            if (!pane->enableBox(period)->isChecked())
                pane->enableBox(period)->click();
            // The popups count from 0, so an hour or minute is also its index. The order here must
            // match that of LEDViewController::Field.
            const int values[] = { h1, m1, h2, m2 };
            for (int f = 0; f < 4; ++f) {
                QComboBox* popup = pane->popup(period, LEDViewController::Field(f));
                popup->setCurrentIndex(values[f]);
                // setCurrentIndex alone does not emit activated, by which the pane can tell an
                // operator's edit from its own filling of the popups.
                popup->activated(values[f]);
            }
        }
        // Gives the four popup indexes unpadded and then the period's use, as in "8:30:17:45 on".
        static QString showed(LEDViewController* pane, int period)
        {
            QStringList parts;
            for (int f = 0; f < 4; ++f)
                parts << QString::number(pane->popup(period, LEDViewController::Field(f))->currentIndex());
            return parts.join(':')
                + (pane->isEnableSchedule(period) ? QStringLiteral(" on") : QStringLiteral(" off"));
        }
        // The record keeps four arrays of three values instead of three periods, so rows become
        // columns: { 8, 30, 17, 45 } in the second row goes to startHour[1], startMin[1],
        // endHour[1] and endMin[1]. The pane counts the same period as 2.
        static ScheduleInfraLedConfig schedule(std::array<std::array<int32_t, 4>, 3> periods)
        {
            ScheduleInfraLedConfig c {};
            for (int i = 0; i < 3; ++i) {
                c.startHour[i] = periods[i][0];
                c.startMin[i] = periods[i][1];
                c.endHour[i] = periods[i][2];
                c.endMin[i] = periods[i][3];
            }
            return c;
        }
        static bool same(const ScheduleInfraLedConfig& a, const ScheduleInfraLedConfig& b)
        {
            // Comparing bytes works because the record has no padding: 4 arrays of 3 values, 4
            // bytes each, make the 48 bytes that Save sends.
            return std::memcmp(&a, &b, sizeof a) == 0;
        }
    };

    // Each step is awaited twice, first until the write has ended and then until the notice has
    // reached the pane, because the next click starts from the state that notice sets.
    TEST_F(InfraredPanesTest, TheModeAndTheManualChoiceFollowTheCamera)
    {
        LedConfigViewController* pane = readModePane(IRCutState { 1, 1 });
        EXPECT_EQ(pane->description(), text("LedConfig_Mode"));
        EXPECT_EQ(pane->option(), 0u);
        EXPECT_EQ(pane->ledModeBtn()->currentIndex(), 1);
        EXPECT_TRUE(pane->manualZone()->isVisible());
        EXPECT_EQ(radios(pane), "01");
        savePicture(pane, QStringLiteral("LedConfigViewController_manual"));

        // Radio 0 sends 25 with 0 and stays on after the camera's notice.
        pane->radio(0)->click();
        ASSERT_TRUE(liveWritesDone());
        EXPECT_EQ(writtenValues(NET_CFG_IR_LED_ON), (std::vector<int32_t> { 0 }));
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->ircutState().state == 0; }));
        EXPECT_EQ(radios(pane), "10");
        // Radio 1 sends 26 with 1.
        pane->radio(1)->click();
        ASSERT_TRUE(liveWritesDone());
        EXPECT_EQ(writtenValues(NET_CFG_IR_LED_OFF), (std::vector<int32_t> { 1 }));
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->ircutState().state == 1; }));
        EXPECT_EQ(radios(pane), "01");

        // A mode chosen is sent; the zone follows the camera's notice, not the choice.
        pane->ledModeBtn()->setCurrentIndex(0);
        pane->ledModeBtn()->activated(0);
        EXPECT_TRUE(pane->manualZone()->isVisible());
        ASSERT_TRUE(liveWritesDone());
        EXPECT_EQ(writtenValues(NET_CFG_IRCUT_MODE), (std::vector<int32_t> { 0 }));
        // Mode 0 has no manual choice, so its notice hides the zone.
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->manualZone()->isHidden(); }));
        savePicture(pane, QStringLiteral("LedConfigViewController_auto"));
        // No notice was written back.
        EXPECT_EQ(writtenCodes(kModel4500),
            (std::vector<int> { NET_CFG_IR_LED_ON, NET_CFG_IR_LED_OFF, NET_CFG_IRCUT_MODE }));
    }

    TEST_F(InfraredPanesTest, OutOfRangeStatesAndModesAndOtherDevicesNotices)
    {
        LedConfigViewController* pane = readModePane(IRCutState { 0, 1 });
        const int id = pane->device()->uniqueId;
        // A state other than 0 and 1 turns both radios off; a mode beyond the popup keeps it.
        sendEvent(NET_EVENT_IRCUT_STATE, IRCutState { 7, 9 });
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->ircutState().state == 7; }));
        // An exclusive group does not let its ticked button be cleared, so "00" can only appear if
        // the exclusivity is lifted for that moment.
        EXPECT_EQ(radios(pane), "00");
        // The popup has no entry for mode 9. It stays at 1, and the manual zone stays with it.
        EXPECT_EQ(pane->ledModeBtn()->currentIndex(), 1);
        EXPECT_TRUE(pane->manualZone()->isVisible());
        savePicture(pane, QStringLiteral("LedConfigViewController_no_state"));
        // A radio can be chosen again from there, and the group is exclusive once more.
        pane->radio(1)->click();
        ASSERT_TRUE(liveWritesDone());
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->ircutState().state == 1; }));
        EXPECT_EQ(radios(pane), "01");

        // Other devices' notices and short payloads change nothing.
        postNotice(GatewayNotifications::kIRCutStateDidChange, id + 1, GatewayNotifications::kIRCutState,
            bytesOf(IRCutState { 0, 0 }));
        postNotice(GatewayNotifications::kIRCutStateDidChange, id, GatewayNotifications::kIRCutState,
            bytesOf(IRCutState { 0, 0 }).left(4));
        flushMainQueue();
        // Both ignored notices carried state 0 and mode 0. Had either been taken, the radios would
        // read "10" and the zone would be hidden.
        EXPECT_EQ(radios(pane), "01");
        EXPECT_TRUE(pane->manualZone()->isVisible());
    }

    // Two different writes fail, one of the mode and one of the state, and both controls must
    // return to the { 1, 1 } the camera still holds.
    TEST_F(InfraredPanesTest, AFailedModeWriteRestoresTheStoredStateWithOneAlert)
    {
        LedConfigViewController* pane = readModePane(IRCutState { 1, 1 });
        // A mode the camera lacks fails; so does a steered radio write.
        simulated(kModel4500).failConfig(NET_CFG_IR_LED_ON, ConfigAccess::Write, -1);
        pane->ledModeBtn()->setCurrentIndex(2);
        // The handler is called directly with 5 while the popup stands at 2, so the popup can get
        // back to 1 only from the stored record.
        pane->ledModeSelected(5);
        pane->radio(0)->click();
        ASSERT_TRUE(liveWritesDone());
        EXPECT_EQ(pane->ledModeBtn()->currentIndex(), 1);
        EXPECT_EQ(radios(pane), "01");
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") }));
        EXPECT_EQ(record<IRCutState>(NET_CFG_IRCUT_STATE).mode, 1);
        EXPECT_EQ(record<IRCutState>(NET_CFG_IRCUT_STATE).state, 1);
    }

    TEST_F(InfraredPanesTest, TheScheduleReadShowsPeriodsInUse)
    {
        // Period 1 starts at 22:00 and ends at 6:00, so its start is not before its end and it
        // counts as not in use. Period 2 is in order. In period 3 only the end hour, 3, fits its
        // popup.
        LEDViewController* pane
            = readSchedulePane(schedule({ { { 22, 0, 6, 0 }, { 8, 30, 17, 45 }, { 24, 61, 3, -1 } } }));
        EXPECT_EQ(pane->description(), text("LED_Title"));
        EXPECT_EQ(pane->option(), uint64_t(SVCOptionRefresh | SVCOptionSave));
        // 24 hours and 60 minutes, so an index always equals the value it stands for.
        EXPECT_EQ(pane->popup(1, LEDViewController::kBeginHour)->count(), 24);
        EXPECT_EQ(pane->popup(1, LEDViewController::kBeginMin)->count(), 60);
        EXPECT_EQ(showed(pane, 1), "22:0:6:0 off");
        EXPECT_EQ(showed(pane, 2), "8:30:17:45 on");
        // Out-of-range hours and minutes leave their popups as they were.
        EXPECT_EQ(showed(pane, 3), "0:0:3:0 off");
        savePicture(pane, QStringLiteral("LEDViewController"));
    }

    TEST_F(InfraredPanesTest, AScheduleHourAtTheIntLimitIsNoPeriodInUseAndIsSentBackAsRead)
    {
        // INT_MAX o'clock starts after 00:00 ends: not in use, kept as the camera gave it.
        constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
        // Turned into minutes in 32 bits, INT_MAX * 60 would overflow; wrapped round it gives -60,
        // which lies before the end at 0 and would make the period look in use.
        const auto read = schedule({ { { kMax, 0, 0, 0 }, { 8, 30, 17, 45 }, {} } });
        LEDViewController* pane = readSchedulePane(read);
        EXPECT_EQ(showed(pane, 1), "0:0:0:0 off");
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(dialogs->shown.empty());
        // The popups show 0:00 for period 1, but Save must take an untouched period from the
        // record as read, or INT_MAX would come back as 0.
        EXPECT_TRUE(same(record<ScheduleInfraLedConfig>(NET_CFG_SCHEDULE_INFRA_LED), read));
    }

    // Runs one edit and one Save for each case. A period the operator touched must start before it
    // ends, while an untouched one goes back as read, even if it runs past midnight.
    TEST_F(InfraredPanesTest, SaveChecksThePeriodsInUseAndSendsTheRecord)
    {
        using P = std::array<std::array<int32_t, 4>, 3>;
        struct Case {
            const char* name;
            P read; // what the camera holds
            int period; // the period the operator sets (0: none)
            std::array<int, 4> times;
            bool refused;
            P sent; // what the camera holds after Save
        };
        // In minutes, 8:30 is 510: an end at 510 is refused and one at 511 passes. The last two
        // cases hold the same 22:00 to 06:00, which is 1320 to 360; only the one set again by the
        // operator is checked, and refused.
        const Case cases[] = {
            { "equal start and end refused", P {}, 2, { 8, 30, 8, 30 }, true, P {} },
            { "a minute later accepted", P {}, 2, { 8, 30, 8, 31 }, false,
                P { { {}, { 8, 30, 8, 31 }, {} } } },
            { "unused periods sent as zeros", P { { { 1, 0, 2, 0 }, { 3, 0, 4, 0 }, {} } }, 3, { 5, 0, 6, 0 },
                false, P { { { 1, 0, 2, 0 }, { 3, 0, 4, 0 }, { 5, 0, 6, 0 } } } },
            { "22:00 to 06:00 kept untouched", P { { { 22, 0, 6, 0 }, {}, {} } }, 0, {}, false,
                P { { { 22, 0, 6, 0 }, {}, {} } } },
            { "22:00 to 06:00 edited is checked", P { { { 22, 0, 6, 0 }, {}, {} } }, 1, { 22, 0, 6, 0 }, true,
                P { { { 22, 0, 6, 0 }, {}, {} } } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The dialogs outlive a case, so an alert from the previous one would be counted
            // again.
            dialogs->shown.clear();
            LEDViewController* pane = readSchedulePane(schedule(c.read));
            if (c.period != 0)
                setPeriod(pane, c.period, c.times[0], c.times[1], c.times[2], c.times[3]);
            // saved() tells that the Save has come to its end, not that it was accepted: it is
            // true for the refused cases too.
            ASSERT_TRUE(saved(pane));
            if (c.refused) {
                EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Set_Settings", "LED_TimeError") }));
                // A refusal comes before any request, so the camera has seen the read and nothing
                // else.
                EXPECT_EQ(requests(kModel4500), (QStringList { "read 34" }));
            } else {
                EXPECT_TRUE(dialogs->shown.empty());
                EXPECT_EQ(requests(kModel4500), (QStringList { "read 34", "write 34" }));
                ASSERT_EQ(simulated(kModel4500).writes().back().bytes.size(), 48u);
            }
            EXPECT_TRUE(same(record<ScheduleInfraLedConfig>(NET_CFG_SCHEDULE_INFRA_LED), schedule(c.sent)));
            EXPECT_FALSE(host.busy);
        }
    }

    // Save fills the untouched periods from the record read. Without one it has nothing to send
    // back, so it must refuse instead of overwriting the camera's schedule.
    TEST_F(InfraredPanesTest, ScheduleSaveIsRefusedAfterAFailedRead)
    {
        simulated(kModel4500).failConfig(NET_CFG_SCHEDULE_INFRA_LED, ConfigAccess::Read, -1);
        auto* pane = openPane<LEDViewController>(QStringLiteral("LEDViewController"));
        ASSERT_TRUE(fetched(pane));
        ASSERT_TRUE(saved(pane));
        // Two alerts in order: the read that timed out, then the Save, which names the missing
        // read as its reason.
        EXPECT_EQ(alerts(),
            (QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut"),
                alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") }));
        EXPECT_TRUE(writtenCodes(kModel4500).empty());
    }

} // namespace
} // namespace settingstest
