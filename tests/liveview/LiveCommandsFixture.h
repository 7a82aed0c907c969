#pragma once

// The live view's commands and PTZ panel over simulated devices: a PTZ camera with
// zoom, focus, talk and an SD card ("Dome"), a camera without PTZ ("Box"), a plain
// camera ("Hall") and an 8-channel recorder whose channel 0 has pan/tilt and zoom.
// The tab is made with every device stored and online; the menus are refreshed and
// triggered as the operator's right click would; sheets are driven by their controls.

#include "tests/liveview/LiveScreenFixture.h"

#include "liveview/DeviceOutlineView.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/PTZPanelView.h"
#include "liveview/VideoViewStateFlag.h"

#include "devsim/device/SimDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

namespace lvtest {

inline const char* kCommandsDeviceSet = R"({
    "devices": [
        { "kind": "camera", "name": "Dome", "address": "127.0.0.1", "mac": "001201000301",
          "capabilities": { "ptz": true, "zoom": true, "focus": true, "talk": true, "sd": true } },
        { "kind": "camera", "name": "Box", "address": "127.0.0.1", "mac": "001201000302",
          "capabilities": { "ptz": false } },
        { "kind": "camera", "name": "Hall", "address": "127.0.0.1", "mac": "001201000303" },
        { "kind": "recorder", "name": "NVR", "address": "127.0.0.1", "mac": "001202000310", "channels": 8,
          "cameras": [ { "channel": 0, "name": "c0", "capabilities": { "ptz": true, "zoom": true } },
                       { "channel": 1, "name": "c1" }, { "channel": 2, "name": "c2" },
                       { "channel": 3, "name": "c3" }, { "channel": 4, "name": "c4" }, { "channel": 5, "name": "c5" },
                       { "channel": 6, "name": "c6" }, { "channel": 7, "name": "c7" } ] }
    ]
})";

class LiveCommandsFixture : public LiveScreenFixture {
protected:
    const char* deviceSet() const override { return kCommandsDeviceSet; }

    void SetUpScreen()
    {
        storeAll();
        makeController();
        grid().setPageSize(4);
        ASSERT_TRUE(deviceOnline(door));
        ASSERT_TRUE(deviceOnline(yard));
        ASSERT_TRUE(deviceOnline(hall));
        ASSERT_TRUE(deviceOnline(nvr));
    }

    // ---- Menus
    // The tree menu as a right click on `item` (none: the empty area) shows it.
    QMenu& treeMenu(const std::shared_ptr<TreeNode>& item)
    {
        controller->setClickedItem(item);
        if (!item) {
            controller->outlineView()->clearSelection();
            controller->outlineView()->setCurrentIndex({});
        }
        QMenu& menu = *controller->outlineMenu();
        controller->menuNeedsUpdate(&menu);
        return menu;
    }
    QMenu& gridMenu()
    {
        QMenu& menu = *controller->contextMenu();
        controller->menuNeedsUpdate(&menu);
        return menu;
    }
    static QAction* action(QMenu& menu, int tag)
    {
        for (QAction* a : menu.actions())
            if (a->data().toInt() == tag)
                return a;
        return nullptr;
    }
    // The tags shown, and of those the ones enabled.
    static std::vector<int> shownTags(QMenu& menu)
    {
        std::vector<int> tags;
        for (QAction* a : menu.actions())
            if (a->isVisible())
                tags.push_back(a->data().toInt());
        return tags;
    }
    static std::vector<int> enabledTags(QMenu& menu)
    {
        std::vector<int> tags;
        for (QAction* a : menu.actions())
            if (a->isVisible() && a->isEnabled())
                tags.push_back(a->data().toInt());
        return tags;
    }
    void triggerTree(const std::shared_ptr<TreeNode>& item, int tag)
    {
        QMenu& menu = treeMenu(item);
        QAction* a = action(menu, tag);
        ASSERT_TRUE(a);
        controller->outlineViewContextMenuAction(a);
    }
    void triggerGrid(int tag)
    {
        QMenu& menu = gridMenu();
        QAction* a = action(menu, tag);
        ASSERT_TRUE(a);
        controller->videoViewContextMenuAction(a);
    }

    // ---- Cells
    // The channel plays in the cell, which is then selected.
    void playIn(int channelId, int viewId, bool select = true)
    {
        controller->performBeginPreview(treeChannel(channelId), viewId);
        ASSERT_TRUE(cellBecomes(viewId, VideoStatePlaying));
        if (select)
            selectCell(viewId);
    }
    void selectCell(int viewId)
    {
        grid().setSelectedViewId(viewId);
        controller->selectionDidChange(Notification {});
    }
    QPoint cellCentre(int viewId)
    {
        return grid().convertRectToScreen(grid().cell(viewId)->view()->geometry()).center();
    }

    // ---- PTZ
    PTZPanelView& panel() { return *controller->ptzPanel(); }
    bool ptzIdle()
    {
        return kovtest::waitUntil(
            [&] { return controller->ptzCommandsInFlight() == 0; }, std::chrono::seconds(15));
    }
    bool listsRead()
    {
        return kovtest::waitUntil(
            [&] { return controller->cruiseVC() == nullptr; }, std::chrono::seconds(15));
    }
    std::vector<kov::devsim::PtzCommandRecord> ptzLog(size_t index) { return sim(index).ptzCommands(); }
    static QStringList items(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }
};

} // namespace lvtest
