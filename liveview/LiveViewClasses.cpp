#include "liveview/LiveViewClasses.h"

#include "liveview/VideoMonitoringController.h"

#include "admin/SettingViewController.h"
#include "core/app/ClassRegistry.h"
#include "core/app/TabMVCProtocol.h"

void registerLiveViewClasses()
{
    ClassRegistry<TabMVCProtocol>::shared().registerClass<VideoMonitoringController>(
        QStringLiteral("VideoMonitoringController"));
    // The list readers of cameras and recorder channels are the settings areas' cruise
    // panes ("PTZCruiseViewController", "NVRPTZCruiseViewController").
}
