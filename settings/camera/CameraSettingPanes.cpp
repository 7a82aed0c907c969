/*
 * Fills the shared pane registry with the camera panes, pairing each class with a string key
 * spelled exactly like the class. The includes supply the complete types that the registerClass
 * template is instantiated with, so a new pane needs both its header here and a line below. The
 * calls run straight through with no condition on camera model or capability; what a given camera
 * can do has to be decided elsewhere.
 */
#include "settings/camera/CameraSettingPanes.h"

#include "admin/SettingViewController.h"
#include "settings/camera/AmbaMotionDetectViewController.h"
#include "settings/camera/BackupViewController.h"
#include "settings/camera/ColorAdjustmentViewController.h"
#include "settings/camera/DDNSViewController.h"
#include "settings/camera/DeviceInfoViewController.h"
#include "settings/camera/DeviceNameViewController.h"
#include "settings/camera/DevicePatchViewController.h"
#include "settings/camera/DeviceRebootViewController.h"
#include "settings/camera/DeviceStateViewController.h"
#include "settings/camera/DeviceUpgrateViewController.h"
#include "settings/camera/EncodingParamViewController.h"
#include "settings/camera/FtpViewController.h"
#include "settings/camera/HsMotionDetectViewController.h"
#include "settings/camera/IPViewController.h"
#include "settings/camera/LEDViewController.h"
#include "settings/camera/LedConfigViewController.h"
#include "settings/camera/LightSheetController.h"
#include "settings/camera/LogStateViewController.h"
#include "settings/camera/MotionDetectViewController.h"
#include "settings/camera/NAAViewController.h"
#include "settings/camera/OSDMaskViewController.h"
#include "settings/camera/OSDViewController.h"
#include "settings/camera/OnvifSheetController.h"
#include "settings/camera/P2PViewController.h"
#include "settings/camera/PTZCruiseViewController.h"
#include "settings/camera/PTZSpeedViewController.h"
#include "settings/camera/PTZStartupOptionViewController.h"
#include "settings/camera/PortViewController.h"
#include "settings/camera/RecordAlarmViewController.h"
#include "settings/camera/RecordPathViewController.h"
#include "settings/camera/RestoreToFactoryViewController.h"
#include "settings/camera/ScheduleRecordViewController.h"
#include "settings/camera/SdSheetController.h"
#include "settings/camera/SessionStateViewController.h"
#include "settings/camera/SmtpViewController.h"
#include "settings/camera/SnapConfigViewController.h"
#include "settings/camera/SoundDetectViewController.h"
#include "settings/camera/SystemTimeViewController.h"
#include "settings/camera/UPnPViewController.h"
#include "settings/camera/VoiceSheetController.h"
#include "settings/camera/WdrViewController.h"
#include "settings/camera/WifiConfigViewController.h"

void CameraSettingPanes::registerClasses()
{
    auto& registry = SettingPaneRegistry::shared();
    // The template argument picks the type and the string is the key it is found under. The
    // compiler checks only the first, so a misspelt key still builds; when renaming a class,
    // change both, along with whatever text asks for the pane by that name.
    registry.registerClass<IPViewController>(QStringLiteral("IPViewController"));
    registry.registerClass<PortViewController>(QStringLiteral("PortViewController"));
    registry.registerClass<UPnPViewController>(QStringLiteral("UPnPViewController"));
    registry.registerClass<P2PViewController>(QStringLiteral("P2PViewController"));
    registry.registerClass<DDNSViewController>(QStringLiteral("DDNSViewController"));
    // Reboot and factory reset are registered like the panes that edit records. Registering only
    // pairs a name with a type, and no command goes to a camera from here.
    registry.registerClass<DeviceRebootViewController>(QStringLiteral("DeviceRebootViewController"));
    registry.registerClass<RestoreToFactoryViewController>(QStringLiteral("RestoreToFactoryViewController"));
    registry.registerClass<EncodingParamViewController>(QStringLiteral("EncodingParamViewController"));
    // The three PTZ panes have separate keys, so a pane list can name one of them without the
    // others.
    registry.registerClass<PTZSpeedViewController>(QStringLiteral("PTZSpeedViewController"));
    registry.registerClass<PTZStartupOptionViewController>(QStringLiteral("PTZStartupOptionViewController"));
    registry.registerClass<PTZCruiseViewController>(QStringLiteral("PTZCruiseViewController"));
    // The service panes: Wi-Fi, mail, FTP, ONVIF and voice prompts.
    registry.registerClass<WifiConfigViewController>(QStringLiteral("WifiConfigViewController"));
    registry.registerClass<SmtpViewController>(QStringLiteral("SmtpViewController"));
    registry.registerClass<FtpViewController>(QStringLiteral("FtpViewController"));
    // The key follows the class name even where it ends in SheetController instead of
    // ViewController. The same holds for the voice, light and SD panes, so the ending can't be
    // assumed when composing a key.
    registry.registerClass<OnvifSheetController>(QStringLiteral("OnvifSheetController"));
    registry.registerClass<VoiceSheetController>(QStringLiteral("VoiceSheetController"));
    // The system panes.
    registry.registerClass<SystemTimeViewController>(QStringLiteral("SystemTimeViewController"));
    registry.registerClass<DeviceStateViewController>(QStringLiteral("DeviceStateViewController"));
    registry.registerClass<LogStateViewController>(QStringLiteral("LogStateViewController"));
    registry.registerClass<DeviceNameViewController>(QStringLiteral("DeviceNameViewController"));
    registry.registerClass<DeviceInfoViewController>(QStringLiteral("DeviceInfoViewController"));
    registry.registerClass<SessionStateViewController>(QStringLiteral("SessionStateViewController"));
    // The spelling "Upgrate" is shared by the header, the class and the key. Correcting it in only
    // one of them would break the build or the lookup by name.
    registry.registerClass<DeviceUpgrateViewController>(QStringLiteral("DeviceUpgrateViewController"));
    registry.registerClass<DevicePatchViewController>(QStringLiteral("DevicePatchViewController"));
    // Image and light panes.
    registry.registerClass<ColorAdjustmentViewController>(QStringLiteral("ColorAdjustmentViewController"));
    // Panes that share a base class are still registered one by one under their own names. The
    // base itself needs no entry unless a pane list is to name it directly.
    registry.registerClass<WdrViewController>(QStringLiteral("WdrViewController"));
    registry.registerClass<NAAViewController>(QStringLiteral("NAAViewController"));
    // LedConfigViewController and LEDViewController are two different panes with similar names,
    // and their keys differ in letter case as well as in length. Keep each key beside its own
    // type, because swapping them would compile and open the wrong pane.
    registry.registerClass<LedConfigViewController>(QStringLiteral("LedConfigViewController"));
    registry.registerClass<LEDViewController>(QStringLiteral("LEDViewController"));
    registry.registerClass<LightSheetController>(QStringLiteral("LightSheetController"));
    // The alarm panes.
    registry.registerClass<MotionDetectViewController>(QStringLiteral("MotionDetectViewController"));
    // Motion detection has three classes under three keys. Nothing here chooses between them, so
    // whoever names the pane must already know which variant fits the camera.
    registry.registerClass<HsMotionDetectViewController>(QStringLiteral("HsMotionDetectViewController"));
    registry.registerClass<AmbaMotionDetectViewController>(QStringLiteral("AmbaMotionDetectViewController"));
    registry.registerClass<SoundDetectViewController>(QStringLiteral("SoundDetectViewController"));
    registry.registerClass<RecordAlarmViewController>(QStringLiteral("RecordAlarmViewController"));
    // The on-screen display and privacy-zone panes.
    registry.registerClass<OSDViewController>(QStringLiteral("OSDViewController"));
    // OSDMaskViewController has its own key, although its name extends that of the pane above.
    // Neither entry stands in for the other.
    registry.registerClass<OSDMaskViewController>(QStringLiteral("OSDMaskViewController"));
    // The storage, recording, snapshot and backup panes.
    registry.registerClass<RecordPathViewController>(QStringLiteral("RecordPathViewController"));
    registry.registerClass<SdSheetController>(QStringLiteral("SdSheetController"));
    registry.registerClass<ScheduleRecordViewController>(QStringLiteral("ScheduleRecordViewController"));
    registry.registerClass<SnapConfigViewController>(QStringLiteral("SnapConfigViewController"));
    // The order of these calls carries no dependency visible here, since every key is different. A
    // new pane can join whichever group suits it, as long as its key is not already taken.
    registry.registerClass<BackupViewController>(QStringLiteral("BackupViewController"));
}
