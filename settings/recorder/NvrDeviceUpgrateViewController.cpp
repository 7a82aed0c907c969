/*
 * Sends the path of a chosen firmware file to the recorder, using the base pane's controls.
 * onUpgrade gives the path field to runCommand, whose request callable goes through sendUpgrade;
 * the bool that comes back decides whether the view closes.
 */
#include "settings/recorder/NvrDeviceUpgrateViewController.h"

#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"

#include <cstdio>
#include <cstring>

NvrDeviceUpgrateViewController::NvrDeviceUpgrateViewController(const QString& nibName, QWidget* parent)
    : DeviceUpgrateViewController(nibName, parent)
{
}

void NvrDeviceUpgrateViewController::viewDidLoad()
{
    DeviceUpgrateViewController::viewDidLoad();
    // Hiding follows the base call, so the base's own set-up cannot bring these two controls back.
    downloadBtn()->hide();
    fvTf()->hide();
}

void NvrDeviceUpgrateViewController::fetch() { std::fprintf(stderr, "recorder upgrade: nothing to fetch\n"); }

bool NvrDeviceUpgrateViewController::sendUpgrade(
    const SettingViewController::RequestContext& context, const QByteArray& path)
{
    // The path travels in a buffer of its own size; one that does not fit is not sent.
    const qsizetype length = qsizetype(strnlen(path.constData(), size_t(path.size())));
    // Equality is refused too, because one byte must remain for the terminating zero: the longest
    // path sent has NVR_CFG_PATH_LEN - 1 bytes. The zero-filled buffer below then supplies that
    // terminator.
    if (length >= NVR_CFG_PATH_LEN)
        return false;
    char buffer[NVR_CFG_PATH_LEN] = {};
    std::memcpy(buffer, path.constData(), size_t(length));
    NvrConfigParam param { buffer, nullptr, 0 };
    return context.center.setConfig(&param, NVR_CFG_UPGRADE, &context.device);
}

void NvrDeviceUpgrateViewController::onUpgrade()
{
    runCommand(
        binFilePathTf(), KOV_KEY("Please select a update file"),
        KOV_KEY("Upgrading,Do not power off,Please wait"), KOV_KEY("Upgrade Success"),
        KOV_KEY("Failed to upgrade"),
        [](const RequestContext& context, QByteArray& path) { return sendUpgrade(context, path); },
        [this](bool upgraded) {
            if (upgraded)
                closeView();
        });
}
