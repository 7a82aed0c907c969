#include "liveview/LiveViewClasses.h"

#include "liveview/VideoMonitoringController.h"

#include "core/app/ClassRegistry.h"
#include "core/app/TabMVCProtocol.h"

void registerLiveViewClasses()
{
    ClassRegistry<TabMVCProtocol>::shared().registerClass<VideoMonitoringController>(
        QStringLiteral("VideoMonitoringController"));
}
