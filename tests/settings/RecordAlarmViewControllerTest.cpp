// The alarm recording pane over simulated cameras: the pre-record choices by model, a
// time shown and sent, a time no item stands for kept as read, and Save refused before
// a read succeeded.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/RecordAlarmViewController.h"

#include <limits>

namespace settingstest {
namespace {

    using Pane = RecordAlarmViewController;

    const char* kAlarmSet = R"({ "devices": [
        { "kind": "camera", "name": "M3500", "model": 3500, "address": "127.0.0.1", "mac": "0012CC000301" },
        { "kind": "camera", "name": "M6500", "model": 6500, "address": "127.0.0.1", "mac": "0012CC000302" },
        { "kind": "camera", "name": "M7500", "model": 7500, "address": "127.0.0.1", "mac": "0012CC000303" },
        { "kind": "camera", "name": "M4000", "model": 4000, "address": "127.0.0.1", "mac": "0012CC000304" },
        { "kind": "camera", "name": "M5000", "model": 5000, "address": "127.0.0.1", "mac": "0012CC000305" },
        { "kind": "camera", "name": "M7000", "model": 7000, "address": "127.0.0.1", "mac": "0012CC000306" },
        { "kind": "camera", "name": "M8000", "model": 8000, "address": "127.0.0.1", "mac": "0012CC000307" }
    ] })";
    // These are indexes into the devices of kAlarmSet, counted from 0, as are the camera numbers
    // in the table of PreRecordChoicesFollowTheModel. A device added anywhere but at the end
    // shifts them.
    constexpr size_t kTwoItemCamera = 0; // model 3500
    constexpr size_t kFiveItemCamera = 3; // model 4000

    class RecordAlarmViewControllerTest : public CameraPaneFixture {
    protected:
        std::string deviceSet() const override { return kAlarmSet; }

        // The requests recorded while the pane opened are dropped, so a test that looks at
        // configRequests() sees only what came after this call. The pane has not been read yet: a
        // test calls fetched() when it wants the values.
        Pane* openAlarmPane(size_t camera)
        {
            Pane* pane = openPane<Pane>(QStringLiteral("RecordAlarmViewController"), camera);
            simulated(camera).clearConfigRequests();
            return pane;
        }
        static QStringList items(const QComboBox* popup)
        {
            QStringList titles;
            for (int i = 0; i < popup->count(); ++i)
                titles << popup->itemText(i);
            return titles;
        }
    };

    TEST_F(RecordAlarmViewControllerTest, PreRecordChoicesFollowTheModel)
    {
        const QStringList two = { QStringLiteral("1s"), QStringLiteral("2s") };
        const QStringList five
            = two + QStringList { QStringLiteral("3s"), QStringLiteral("4s"), QStringLiteral("5s") };
        const struct {
            size_t camera;
            int model;
            QStringList items;
        } cases[] = { { 0, 3500, two }, { 1, 6500, two }, { 2, 7500, two }, { 3, 4000, five },
            { 4, 5000, five }, { 5, 7000, five }, { 6, 8000, five } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.model);
            Pane* pane = openAlarmPane(c.camera);
            ASSERT_TRUE(fetched(pane));
            // The model is compared before the items, so a device list that got out of step with
            // the table shows up as a wrong model and not just as a wrong list.
            EXPECT_EQ(pane->model(), c.model);
            EXPECT_EQ(items(pane->preReocrdTimeBtn()), c.items);
            EXPECT_EQ(pane->preReocrdTimeBtn()->currentIndex(), 0); // the camera starts at 1 second
            EXPECT_EQ(pane->alarmTimeBtn()->currentText(), QStringLiteral("30s"));
            EXPECT_FALSE(pane->enablePreRecordBtn()->isChecked());
        }
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(RecordAlarmViewControllerTest, TimesShownAndSent)
    {
        Pane* pane = openAlarmPane(kFiveItemCamera);
        // The fields are the enable switch, the pre-record seconds and the recording seconds. The
        // record is set after the pane opened and before fetched(), so this read is the one that
        // brings it in.
        setRecord(NET_CFG_ALARM_RECORD, AlarmRecordConfig { 1, 2, 90 }, kFiveItemCamera);
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(pane->enablePreRecordBtn()->isChecked());
        // An item's index is its seconds less one: 2 seconds select index 1, and index 4, chosen
        // below, is sent as 5 seconds.
        EXPECT_EQ(pane->preReocrdTimeBtn()->currentIndex(), 1);
        EXPECT_EQ(pane->alarmTimeBtn()->currentText(), QStringLiteral("90s"));
        savePicture(pane, QStringLiteral("RecordAlarmViewController"));

        pane->preReocrdTimeBtn()->setCurrentIndex(4);
        // The items carry their seconds as data, so the lookup depends neither on the item's place
        // nor on its text. It gives -1 when no item holds 120.
        pane->alarmTimeBtn()->setCurrentIndex(pane->alarmTimeBtn()->findData(120));
        pane->enablePreRecordBtn()->setChecked(false);
        ASSERT_TRUE(saved(pane));
        // The values are taken from the simulated camera's record, not from the pane, so they show
        // what was really sent.
        const auto written = record<AlarmRecordConfig>(NET_CFG_ALARM_RECORD, kFiveItemCamera);
        EXPECT_EQ(written.isEnablePreRecord, 0);
        EXPECT_EQ(written.preRecordTime, 5);
        EXPECT_EQ(written.alarmRecordTime, 120);
        EXPECT_TRUE(dialogs->shown.empty());

        // A write the camera refuses alerts.
        simulated(kFiveItemCamera).failConfig(NET_CFG_ALARM_RECORD, ConfigAccess::Write, NET_RET_FAILED);
        // saved() is true although the camera refuses the write: it tells that the save ran to its
        // end, not that it succeeded. The failure shows only in the alert.
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        // The host must be released on the failure path too, or the operator would be left with a
        // busy window.
        EXPECT_FALSE(host.busy);
    }

    TEST_F(RecordAlarmViewControllerTest, ValuesWithoutAnItemAreWrittenBackAsRead)
    {
        // Five seconds on a two-item list, and a recording length no item stands for.
        Pane* pane = openAlarmPane(kTwoItemCamera);
        setRecord(NET_CFG_ALARM_RECORD, AlarmRecordConfig { 1, 5, 45 }, kTwoItemCamera);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->preReocrdTimeBtn()->count(), 2);
        // Five seconds would be index 4, but this model's list ends at index 1. Nothing is
        // selected, rather than the nearest item.
        EXPECT_EQ(pane->preReocrdTimeBtn()->currentIndex(), -1);
        EXPECT_EQ(pane->alarmTimeBtn()->currentIndex(), -1);
        // Nothing was touched since the read, so the save has to send 5 and 45 again. A value
        // worked out from index -1 would change the camera's settings without the operator's wish.
        ASSERT_TRUE(saved(pane));
        auto written = record<AlarmRecordConfig>(NET_CFG_ALARM_RECORD, kTwoItemCamera);
        EXPECT_EQ(written.preRecordTime, 5);
        EXPECT_EQ(written.alarmRecordTime, 45);
        EXPECT_TRUE(dialogs->shown.empty());
        // Picking an item writes it.
        pane->preReocrdTimeBtn()->setCurrentIndex(1);
        // Index 1 now stands for a real choice, so its 2 seconds replace the 5 that were kept from
        // the read.
        ASSERT_TRUE(saved(pane));
        written = record<AlarmRecordConfig>(NET_CFG_ALARM_RECORD, kTwoItemCamera);
        EXPECT_EQ(written.preRecordTime, 2);
        // Nor does the lowest int, which has no item before it.
        setRecord(NET_CFG_ALARM_RECORD, AlarmRecordConfig { 1, std::numeric_limits<std::int32_t>::min(), 45 },
            kTwoItemCamera);
        ASSERT_TRUE(fetched(pane));
        // Taking one from the lowest int to get an index overflows, which C++ leaves undefined for
        // signed numbers. The value has to end up without a selection like other values outside
        // the list.
        EXPECT_EQ(pane->preReocrdTimeBtn()->currentIndex(), -1);
    }

    TEST_F(RecordAlarmViewControllerTest, SaveSendsNothingWithoutASuccessfulRead)
    {
        Pane* pane = openAlarmPane(kFiveItemCamera);
        // Before any read, and after a failed one.
        ASSERT_TRUE(saved(pane));
        simulated(kFiveItemCamera).failConfig(NET_CFG_ALARM_RECORD, ConfigAccess::Read, NET_RET_FAILED);
        ASSERT_TRUE(fetched(pane));
        ASSERT_TRUE(saved(pane));
        // The list was emptied when the pane opened, so it covers both saves as well as the failed
        // read. A single write among its requests fails the test.
        for (const auto& request : simulated(kFiveItemCamera).configRequests())
            EXPECT_FALSE(request.write) << request.code;
        // The check comes first because the next line indexes from the end and needs two alerts.
        // Counting from the end leaves room for an alert of the first save, made before any read.
        ASSERT_GE(alerts().size(), 2);
        EXPECT_EQ(alerts()[alerts().size() - 2], alertText("KOV_Failed_Get_Settings", "KOV_TimeOut"));
        EXPECT_EQ(alerts().last(), alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings"));
    }

} // namespace
} // namespace settingstest
