/*
 * Reduces the camera's reboot pane to an immediate reboot: a fetch just hides the timed controls,
 * and performReboot() sends the recorder's own command, then goes on with the inherited onReboot()
 * or raises an alert.
 */
#include "settings/recorder/NVRDeviceRebootViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/recorder/RecorderConfig.h"

#include <cstdio>

NVRDeviceRebootViewController::NVRDeviceRebootViewController(const QString& nibName, QWidget* parent)
    : DeviceRebootViewController(nibName, parent)
{
}

void NVRDeviceRebootViewController::fetch()
{
    std::fprintf(stderr, "recorder reboot: nothing to fetch\n");
    hideCtls();
}

void NVRDeviceRebootViewController::hideCtls()
{
    for (QWidget* w :
        std::initializer_list<QWidget*> { enableButton(), enableLab(), periodLab(), periodButton() })
        w->hide();
}

void NVRDeviceRebootViewController::performReboot()
{
    pushWith<bool>(
        [](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::command(context, NVR_CFG_REBOOT))
                return std::nullopt;
            // The value merely marks success; the completion ignores it, and an empty optional
            // leads to the alert.
            return true;
        },
        [this](bool&) { onReboot(); },
        [this] { alert(KOVLocalizedString(QStringLiteral("DeviceReboot_Failed")), QString()); });
}
