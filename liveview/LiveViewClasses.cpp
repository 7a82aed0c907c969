#include "liveview/LiveViewClasses.h"

#include "liveview/RecorderPTZListReader.h"
#include "liveview/VideoMonitoringController.h"

#include "admin/SettingViewController.h"
#include "core/app/ClassRegistry.h"
#include "core/app/TabMVCProtocol.h"

void registerLiveViewClasses()
{
    ClassRegistry<TabMVCProtocol>::shared().registerClass<VideoMonitoringController>(
        QStringLiteral("VideoMonitoringController"));
    // The recorder channel's list reader, until the recorder's PTZ cruise pane (registered
    // later) takes the name; the camera's cruise pane reads a camera's lists.
    SettingPaneRegistry::shared().registerClass<RecorderPTZListReader>(
        QStringLiteral("NVRPTZCruiseViewController"));
}
