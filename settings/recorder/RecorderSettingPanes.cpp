/*
 * Fills the shared pane registry with the recorder panes, pairing a class with the text of its own
 * name. The class is a template argument and the name a separate literal, so nothing but the line
 * they share ties the two together. Afterwards a pane can be asked for by its name alone. Adding a
 * pane here takes its header in the list above and one more call in the function below.
 */
#include "settings/recorder/RecorderSettingPanes.h"

#include "admin/SettingViewController.h"
#include "settings/recorder/DiskInfoViewController.h"
#include "settings/recorder/IPCManageViewController.h"
#include "settings/recorder/NVRAutoMaintenanceViewController.h"
#include "settings/recorder/NVRConfigViewController.h"
#include "settings/recorder/NVRDDNSViewController.h"
#include "settings/recorder/NVRDeviceInfoViewController.h"
#include "settings/recorder/NVRDeviceRebootViewController.h"
#include "settings/recorder/NVREncodingParamViewController.h"
#include "settings/recorder/NVRFtpViewController.h"
#include "settings/recorder/NVRImageAndInfaredLight.h"
#include "settings/recorder/NVRLogStateViewController.h"
#include "settings/recorder/NVRMotionDetectViewController.h"
#include "settings/recorder/NVRNetworkViewController.h"
#include "settings/recorder/NVROSDViewController.h"
#include "settings/recorder/NVRPTZCruiseViewController.h"
#include "settings/recorder/NVRPTZSpeedViewController.h"
#include "settings/recorder/NVRRecordSwitchViewController.h"
#include "settings/recorder/NVRRestoreToFactoryViewController.h"
#include "settings/recorder/NVRScheduleRecordViewController.h"
#include "settings/recorder/NVRSmtpViewController.h"
#include "settings/recorder/NVRSystemTimeViewController.h"
#include "settings/recorder/NVRUpgradeViewController.h"
#include "settings/recorder/NVRWifiChannelViewController.h"
#include "settings/recorder/NvrDevicePatchViewController.h"
#include "settings/recorder/NvrDeviceUpgrateViewController.h"
#include "settings/recorder/OtherAlarmViewController.h"

// Registers 26 classes, each once and under a literal equal to its class name, letter for letter.
// The compiler does not compare the two: after a class is renamed the code still builds with the
// old literal. The literal and the pane list that names the class have to change together.
void RecorderSettingPanes::registerClasses()
{
    // The reference matters: the calls below must reach the one shared registry and not a local
    // copy of it.
    auto& registry = SettingPaneRegistry::shared();
    registry.registerClass<NVRWifiChannelViewController>(QStringLiteral("NVRWifiChannelViewController"));
    registry.registerClass<OtherAlarmViewController>(QStringLiteral("OtherAlarmViewController"));
    registry.registerClass<NVRRecordSwitchViewController>(QStringLiteral("NVRRecordSwitchViewController"));
    // The names have no common prefix (this one, IPCManageViewController and
    // OtherAlarmViewController lack "NVR"), so a recorder pane can't be told by the start of its
    // name.
    registry.registerClass<DiskInfoViewController>(QStringLiteral("DiskInfoViewController"));
    registry.registerClass<NVREncodingParamViewController>(QStringLiteral("NVREncodingParamViewController"));
    registry.registerClass<NVRImageAndInfaredLight>(QStringLiteral("NVRImageAndInfaredLight"));
    registry.registerClass<NVRAutoMaintenanceViewController>(
        QStringLiteral("NVRAutoMaintenanceViewController"));
    registry.registerClass<NVRLogStateViewController>(QStringLiteral("NVRLogStateViewController"));
    registry.registerClass<IPCManageViewController>(QStringLiteral("IPCManageViewController"));
    registry.registerClass<NVRNetworkViewController>(QStringLiteral("NVRNetworkViewController"));
    registry.registerClass<NVRDDNSViewController>(QStringLiteral("NVRDDNSViewController"));
    registry.registerClass<NVRSmtpViewController>(QStringLiteral("NVRSmtpViewController"));
    registry.registerClass<NVRFtpViewController>(QStringLiteral("NVRFtpViewController"));
    registry.registerClass<NVRSystemTimeViewController>(QStringLiteral("NVRSystemTimeViewController"));
    registry.registerClass<NVRDeviceInfoViewController>(QStringLiteral("NVRDeviceInfoViewController"));
    registry.registerClass<NVRMotionDetectViewController>(QStringLiteral("NVRMotionDetectViewController"));
    registry.registerClass<NVROSDViewController>(QStringLiteral("NVROSDViewController"));
    registry.registerClass<NVRPTZSpeedViewController>(QStringLiteral("NVRPTZSpeedViewController"));
    // Also the live view's list reader of recorder channels.
    registry.registerClass<NVRPTZCruiseViewController>(QStringLiteral("NVRPTZCruiseViewController"));
    registry.registerClass<NVRScheduleRecordViewController>(
        QStringLiteral("NVRScheduleRecordViewController"));
    registry.registerClass<NVRConfigViewController>(QStringLiteral("NVRConfigViewController"));
    registry.registerClass<NVRUpgradeViewController>(QStringLiteral("NVRUpgradeViewController"));
    registry.registerClass<NvrDevicePatchViewController>(QStringLiteral("NvrDevicePatchViewController"));
    // This is a different class from NVRUpgradeViewController above, and both are registered. The
    // spelling and the "Nvr" in mixed case belong to the key, as QString compares case-sensitively
    // by default.
    registry.registerClass<NvrDeviceUpgrateViewController>(QStringLiteral("NvrDeviceUpgrateViewController"));
    registry.registerClass<NVRDeviceRebootViewController>(QStringLiteral("NVRDeviceRebootViewController"));
    registry.registerClass<NVRRestoreToFactoryViewController>(
        QStringLiteral("NVRRestoreToFactoryViewController"));
}
