#include "liveview/LiveViewClasses.h"

#include "liveview/CameraPTZListReader.h"
#include "liveview/RecorderPTZListReader.h"
#include "liveview/VideoMonitoringController.h"

#include "admin/SettingViewController.h"
#include "core/app/ClassRegistry.h"
#include "core/app/TabMVCProtocol.h"

void registerLiveViewClasses()
{
    ClassRegistry<TabMVCProtocol>::shared().registerClass<VideoMonitoringController>(
        QStringLiteral("VideoMonitoringController"));
    // The PTZ panel's list readers, until the PTZ cruise panes (registered later) take these names.
    SettingPaneRegistry::shared().registerClass<CameraPTZListReader>(
        QStringLiteral("PTZCruiseViewController"));
    SettingPaneRegistry::shared().registerClass<RecorderPTZListReader>(
        QStringLiteral("NVRPTZCruiseViewController"));
}
