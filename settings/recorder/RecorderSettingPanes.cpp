#include "settings/recorder/RecorderSettingPanes.h"

#include "admin/SettingViewController.h"
#include "settings/recorder/DiskInfoViewController.h"
#include "settings/recorder/NVREncodingParamViewController.h"
#include "settings/recorder/NVRImageAndInfaredLight.h"
#include "settings/recorder/IPCManageViewController.h"
#include "settings/recorder/NVRAutoMaintenanceViewController.h"
#include "settings/recorder/NVRLogStateViewController.h"
#include "settings/recorder/NVRRecordSwitchViewController.h"
#include "settings/recorder/NVRWifiChannelViewController.h"
#include "settings/recorder/OtherAlarmViewController.h"

void RecorderSettingPanes::registerClasses()
{
    auto& registry = SettingPaneRegistry::shared();
    registry.registerClass<NVRWifiChannelViewController>(QStringLiteral("NVRWifiChannelViewController"));
    registry.registerClass<OtherAlarmViewController>(QStringLiteral("OtherAlarmViewController"));
    registry.registerClass<NVRRecordSwitchViewController>(QStringLiteral("NVRRecordSwitchViewController"));
    registry.registerClass<DiskInfoViewController>(QStringLiteral("DiskInfoViewController"));
    registry.registerClass<NVREncodingParamViewController>(QStringLiteral("NVREncodingParamViewController"));
    registry.registerClass<NVRImageAndInfaredLight>(QStringLiteral("NVRImageAndInfaredLight"));
    registry.registerClass<NVRAutoMaintenanceViewController>(
        QStringLiteral("NVRAutoMaintenanceViewController"));
    registry.registerClass<NVRLogStateViewController>(QStringLiteral("NVRLogStateViewController"));
    registry.registerClass<IPCManageViewController>(QStringLiteral("IPCManageViewController"));
}
