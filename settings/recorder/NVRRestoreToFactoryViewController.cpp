#include "settings/recorder/NVRRestoreToFactoryViewController.h"

#include "platform/foundation/Localization.h"
#include "sdk/include/TarvexNetSDK.h"
#include "settings/recorder/RecorderConfig.h"

#include <cstdio>

NVRRestoreToFactoryViewController::NVRRestoreToFactoryViewController(const QString& nibName, QWidget* parent)
    : RestoreToFactoryViewController(nibName, parent)
{
}

void NVRRestoreToFactoryViewController::performReset()
{
    pushWith<bool>(
        [](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::command(context, NVR_CFG_RESTORE_FACTORY))
                return std::nullopt;
            // The reset takes effect with the reboot; its answer does not change the outcome.
            const bool rebooted = RecorderConfig::command(context, NVR_CFG_REBOOT).has_value();
            std::fprintf(stderr, "recorder reset: reboot %s\n", rebooted ? "accepted" : "not accepted");
            return true;
        },
        [this](bool&) { onRestore(); },
        [this] { alert(KOVLocalizedString(QStringLiteral("NVRRestore_Factory_Failed")), QString()); });
}
