// The recorder's camera channels over a simulated recorder: the channel table and its
// editors, the recorder's camera list, Add, Remove, automatic adding and the failures.

#include "tests/settings/RecorderPaneFixture.h"

#include "settings/recorder/ChannelInfoCellView.h"
#include "settings/recorder/IPCManageViewController.h"

#include <cstring>

using namespace settingstest;

namespace {

// The default recorders and a recorder of 16 channels.
const char* kChannelSet = R"({ "devices": [
    { "kind": "recorder", "name": "Back office", "modelName": "QR4420XB", "address": "127.0.0.1",
      "mac": "0012CC100001", "serial": "SN-NVR-1", "channels": 8,
      "cameras": [ { "channel": 0, "name": "Door", "address": "127.0.0.1" } ] },
    { "kind": "recorder", "name": "Warehouse", "modelName": "QR2260XC", "address": "127.0.0.1",
      "mac": "0012CC100002", "serial": "SN-NVR-2", "channels": 8 },
    { "kind": "recorder", "name": "Hall", "modelName": "QR4420XB", "address": "127.0.0.1",
      "mac": "0012CC100004", "serial": "SN-NVR-4", "channels": 16 }
] })";
constexpr size_t kSixteenChannels = 2;

class IPCManagePane : public RecorderPaneFixture {
protected:
    std::string deviceSet() const override { return kChannelSet; }

    IPCManageViewController* openChannels(size_t index = kRecorder)
    {
        auto* pane = openPane<IPCManageViewController>("IPCManageViewController", index);
        EXPECT_TRUE(waitIdle()); // the camera list
        return pane;
    }
    static QStringList protocolItems(ChannelInfoCellView* cell)
    {
        QStringList items;
        for (int i = 0; i < cell->protocolBtn()->count(); ++i)
            items.append(cell->protocolBtn()->itemText(i));
        return items;
    }
    // An Add of camera 1 to channel 1 that the recorder refuses, left on its way a while.
    void startRefusedAdd(IPCManageViewController* pane)
    {
        pane->chnInfoTV()->selectRow(1);
        pickCamera(pane, 1);
        replyResult(NVR_CFG_ADD_IPC, ConfigAccess::Write, "-1");
        simulated(kRecorder).delayConfig(
            NVR_CFG_ADD_IPC, ConfigAccess::Write, std::chrono::milliseconds(300));
        dialogs->shown.clear();
        pane->add();
    }
    // A click on camera `k` of the recorder's list.
    static void pickCamera(IPCManageViewController* pane, int k)
    {
        pane->ipcTV()->selectRow(k);
        pane->tableViewDidClickedRow(pane->ipcTV(), k);
    }
};

TEST_F(IPCManagePane, ManyChannelsAndTheModelWithoutAutomaticAdding)
{
    auto* hall = openChannels(kSixteenChannels);
    ASSERT_TRUE(fetched(hall));
    EXPECT_EQ(hall->chnInfoTV()->rowCount(), 0);
    EXPECT_EQ(countOf(NVR_CFG_CHANNEL_INFO, false, kSixteenChannels), 0);
    EXPECT_EQ(countOf(NVR_CFG_AUTO_ADD_IPC, false, kSixteenChannels), 0);
    EXPECT_FALSE(hall->autoAddTitle()->isHidden());

    auto* warehouse = openChannels(kSecondRecorder);
    ASSERT_TRUE(fetched(warehouse));
    EXPECT_EQ(warehouse->chnInfoTV()->rowCount(), 8);
    EXPECT_TRUE(warehouse->autoAddTitle()->isHidden());
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(IPCManagePane, ShowsBoundAndUnboundChannels)
{
    auto* pane = openChannels();
    ASSERT_TRUE(fetched(pane));
    ASSERT_EQ(pane->chnInfoTV()->rowCount(), 8);
    EXPECT_EQ(pane->chnInfoTV()->item(1, 0)->text(), text("Channel") + QStringLiteral("2"));
    auto* bound = pane->editor(0);
    EXPECT_EQ(bound->textField()->text(), QStringLiteral("Door(127.0.0.1)"));
    EXPECT_EQ(bound->devNameTF()->text(), QStringLiteral("Door"));
    EXPECT_EQ(protocolItems(bound), QStringList { ChannelInfoCellView::protocols().at(0) });
    EXPECT_TRUE(bound->passwordTF()->text().isEmpty());
    // An unbound channel: "None", port 0, empty texts, protocol items 0 and 1.
    auto* unbound = pane->editor(1);
    EXPECT_EQ(unbound->textField()->text(), text("None"));
    EXPECT_EQ(unbound->webPortTF()->text(), QStringLiteral("0"));
    EXPECT_TRUE(unbound->devNameTF()->text().isEmpty());
    EXPECT_TRUE(unbound->usernameTF()->text().isEmpty());
    EXPECT_EQ(protocolItems(unbound),
        (QStringList { ChannelInfoCellView::protocols().at(0), ChannelInfoCellView::protocols().at(1) }));
    EXPECT_FALSE(unbound->devNameTF()->isEnabled());
    // The selected row grows.
    pane->chnInfoTV()->selectRow(1);
    EXPECT_EQ(pane->chnInfoTV()->rowHeight(1), 254);
    EXPECT_EQ(pane->chnInfoTV()->rowHeight(0), 31);
    // The recorder's camera list.
    ASSERT_EQ(pane->ipcTV()->model()->rowCount(), 3);
    EXPECT_EQ(pane->ipcTV()->model()->index(1, 0).data().toString(), QStringLiteral("Yard(127.0.0.201)"));
    savePicture(pane, QStringLiteral("nvr-channels-unbound-selected"));
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(IPCManagePane, AddChecksInOrder)
{
    struct Case {
        const char* name;
        const char* devName;
        const char* url;
        uint32_t webPort;
        const char* user;
        int error;
    };
    const Case cases[] = {
        { "no name, no user", "", "1.2.3.4", 80, "", 1 },
        { "no address", "Cam", "", 80, "admin", 2 },
        { "port 65536", "Cam", "1.2.3.4", 65536, "admin", 3 },
        { "port 65535", "Cam", "1.2.3.4", 65535, "admin", 0 },
        { "port 0", "Cam", "1.2.3.4", 0, "admin", 0 },
        { "no user", "Cam", "1.2.3.4", 80, "", 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NvrChannelEntry e {};
        std::strcpy(e.devName, c.devName);
        std::strcpy(e.url, c.url);
        e.webPort = c.webPort;
        std::strcpy(e.username, c.user);
        EXPECT_EQ(IPCManageViewController::parserChannelInfo(e), c.error);
    }
    EXPECT_EQ(IPCManageViewController::errMsg(3), text("Net_Invalid_Port"));
    EXPECT_EQ(IPCManageViewController::errMsg(4), text("IPCManage_Username_Cannotempty"));
    EXPECT_EQ(IPCManageViewController::errMsg(9), text("KOV_Unknowerror"));

    // An unbound channel's editor: refused with the name's text, nothing sent.
    auto* pane = openChannels();
    ASSERT_TRUE(fetched(pane));
    pane->chnInfoTV()->selectRow(2);
    pane->add();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(
        alerts(), QStringList { alertText("IPCManage_Add_Failed", "AddDeviceSheet_Devicename_Cannotempty") });
    EXPECT_EQ(countOf(NVR_CFG_ADD_IPC, true), 0);
}

TEST_F(IPCManagePane, PicksACameraAddsAndRemovesIt)
{
    auto* pane = openChannels();
    ASSERT_TRUE(fetched(pane));
    // No channel row: a click on a camera changes nothing.
    pickCamera(pane, 1);
    EXPECT_TRUE(pane->editor(1)->devNameTF()->text().isEmpty());
    // Remove without a row sends nothing.
    pane->remove();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf(NVR_CFG_REMOVE_IPC, true), 0);

    pane->chnInfoTV()->selectRow(1);
    pickCamera(pane, 1);
    auto* cell = pane->editor(1);
    EXPECT_EQ(cell->devNameTF()->text(), QStringLiteral("Yard"));
    EXPECT_EQ(cell->urlTF()->text(), QStringLiteral("127.0.0.201"));
    EXPECT_EQ(cell->webPortTF()->text(), QStringLiteral("80"));
    EXPECT_EQ(cell->usernameTF()->text(), QStringLiteral("admin"));
    EXPECT_TRUE(cell->passwordTF()->text().isEmpty());
    EXPECT_EQ(pane->nvrIPCList().chnInfo[1].ch, 1);
    EXPECT_EQ(pane->nvrIPCList().chnInfo[1].status, 1);
    savePicture(pane, QStringLiteral("nvr-channels-picked"));

    cell->passwordTF()->setText(QStringLiteral("cam-pw"));
    const int readsBefore = countOf(NVR_CFG_CHANNEL_INFO, false);
    pane->add();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(alerts().isEmpty());
    // The recorder, the channel states and the table agree; the password is never answered.
    EXPECT_EQ(value(NVR_CFG_CHANNEL_INFO, "devName", 1), "Yard");
    EXPECT_EQ(value(NVR_CFG_CHANNEL_INFO, "isEnable", 1), "1");
    EXPECT_EQ(value(NVR_CFG_CHANNEL_INFO, "devMac", 1), "0012FF000001");
    EXPECT_EQ(value(NVR_CFG_CHANNEL_INFO, "password", 1), "");
    EXPECT_GT(countOf(NVR_CFG_CHANNEL_INFO, false), readsBefore);
    EXPECT_EQ(pane->editor(1)->textField()->text(), QStringLiteral("Yard(127.0.0.201)"));
    EXPECT_TRUE(pane->editor(1)->passwordTF()->text().isEmpty());

    pane->chnInfoTV()->selectRow(1);
    pane->remove();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sent<int32_t>(NVR_CFG_REMOVE_IPC).back(), 1);
    EXPECT_EQ(value(NVR_CFG_CHANNEL_INFO, "isEnable", 1), "0");
    EXPECT_EQ(pane->editor(1)->textField()->text(), text("None"));
    EXPECT_TRUE(alerts().isEmpty());
}

// A Remove pressed while an Add is on its way waits for the Add's answer, so the Add's refusal
// is still shown; afterwards both buttons serve again.
TEST_F(IPCManagePane, AnAddOnItsWayKeepsItsAnswerFromARemove)
{
    auto* pane = openChannels();
    ASSERT_TRUE(fetched(pane));
    startRefusedAdd(pane);
    EXPECT_FALSE(pane->addButton()->isEnabled() || pane->removeButton()->isEnabled());
    pane->remove();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(alerts(), QStringList { alertText("IPCManage_Add_Failed", nullptr) });
    EXPECT_EQ(countOf(NVR_CFG_REMOVE_IPC, true), 0);
    EXPECT_TRUE(pane->addButton()->isEnabled() && pane->removeButton()->isEnabled());

    // The Remove's refusal, in turn, is shown and gives the buttons back.
    replyResult(NVR_CFG_REMOVE_IPC, ConfigAccess::Write, "-1");
    dialogs->shown.clear();
    pane->chnInfoTV()->selectRow(1);
    pane->remove();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(alerts(), QStringList { alertText("IPCManage_Remove_Failed", nullptr) });
    EXPECT_EQ(countOf(NVR_CFG_REMOVE_IPC, true), 1);
    EXPECT_TRUE(pane->addButton()->isEnabled() && pane->removeButton()->isEnabled());
}

TEST_F(IPCManagePane, AutomaticAddingOnAndBack)
{
    auto* pane = openChannels();
    ASSERT_TRUE(fetched(pane));
    EXPECT_FALSE(pane->autoAddTitle()->isChecked());
    pane->autoAddTitle()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sent<int32_t>(NVR_CFG_AUTO_ADD_IPC).back(), 1);
    EXPECT_TRUE(pane->autoAddIPC());
    pane->autoAddTitle()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sent<int32_t>(NVR_CFG_AUTO_ADD_IPC).back(), 0);
    EXPECT_FALSE(pane->autoAddTitle()->isChecked());
    // A refused switch: the box comes back to the recorder's state.
    replyResult(NVR_CFG_AUTO_ADD_IPC, ConfigAccess::Write, "-1");
    simulated(kRecorder).failConfig(NVR_CFG_AUTO_ADD_IPC, ConfigAccess::Write, NET_RET_SYSTEM_BUSY);
    pane->autoAddTitle()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(pane->autoAddTitle()->isChecked());
}

// The switch while the recorder still searches its network, and while an Add is on its way: the
// camera list still arrives, the Add's refusal is still shown, and the box shows the recorder's
// state.
TEST_F(IPCManagePane, SwitchingAutomaticAddingDropsNoOtherAnswer)
{
    simulated(kRecorder).setDelay(kov::wire::Operation::GetIpcList, std::chrono::milliseconds(300));
    auto* pane = openPane<IPCManageViewController>("IPCManageViewController");
    pane->autoAddTitle()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sent<int32_t>(NVR_CFG_AUTO_ADD_IPC).back(), 1);
    EXPECT_TRUE(pane->autoAddTitle()->isChecked());
    ASSERT_FALSE(pane->ipcList().empty());
    EXPECT_EQ(pane->ipcTV()->model()->rowCount(), int(pane->ipcList().size()));

    startRefusedAdd(pane);
    pane->autoAddTitle()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(alerts(), QStringList { alertText("IPCManage_Add_Failed", nullptr) });
    EXPECT_FALSE(pane->autoAddTitle()->isChecked());
}

TEST_F(IPCManagePane, RefusedAndFailedChannelReads)
{
    auto* pane = openChannels();
    // The gateway refuses channel 2's read: an empty entry, no alert, and Add refused for it.
    simulated(kRecorder).failConfig(NVR_CFG_CHANNEL_INFO, ConfigAccess::Read, NET_RET_SYSTEM_BUSY, 2);
    ASSERT_TRUE(fetched(pane));
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(pane->editor(2)->textField()->text(), text("None"));
    EXPECT_EQ(pane->nvrIPCList().chnInfo[2].ch, 0);
    pane->chnInfoTV()->selectRow(2);
    pickCamera(pane, 2);
    pane->add();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(alerts(), QStringList { alertText("IPCManage_Add_Failed", "KOV_Failed_Get_Settings") });
    EXPECT_EQ(countOf(NVR_CFG_ADD_IPC, true), 0);

    // A channel reply with "result" -1 fails the read: the alert, the table as it was.
    simulated(kRecorder).clearConfigSteering();
    replyResult(NVR_CFG_CHANNEL_INFO, ConfigAccess::Read, "-1", 3);
    dialogs->shown.clear();
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
    EXPECT_EQ(pane->editor(0)->textField()->text(), QStringLiteral("Door(127.0.0.1)"));
}

} // namespace
