/*
 * Installs and removes a recorder patch through the controls of the base pane. fetch copies the
 * device record into a byte buffer and enables Uninstall when hasPatchMark finds the mark.
 * onInstall locks the controls, sends the path and, on success, hands over to m_wait, whose last
 * callback unlocks them; on failure it unlocks them itself. The running state of m_wait also
 * blocks a second install and tells the destructor whether the sheet's close button must be given
 * back.
 */
#include "settings/recorder/NvrDevicePatchViewController.h"

#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"

#include <algorithm>
#include <cstring>

NvrDevicePatchViewController::NvrDevicePatchViewController(const QString& nibName, QWidget* parent)
    : DevicePatchViewController(nibName, parent)
{
}

NvrDevicePatchViewController::~NvrDevicePatchViewController()
{
    // A pane that goes mid-wait leaves the sheet closable.
    if (m_wait.isRunning())
        NVRRestartWait::enableSheetClose(this, true);
}

bool NvrDevicePatchViewController::hasPatchMark(const RecordBuffer& record)
{
    const auto first = record.begin() + kMarkFirst;
    // The range is half open: a "p" at byte 315 counts, one at byte 316 does not. Getting the end
    // back from std::find means there is no mark.
    return std::find(first, first + kMarkLength, 'p') != first + kMarkLength;
}

void NvrDevicePatchViewController::fetch()
{
    fetchWith<RecordBuffer>(
        [](const RequestContext& context) -> std::optional<RecordBuffer> {
            // The buffer starts zeroed, so bytes beyond the copied record can never match the
            // mark. The record must not be larger than RecordBuffer, since it is copied whole.
            RecordBuffer record {};
            tagNvrDevInfo info {};
            if (!context.center.getDevInfo(&info, &context.device))
                return std::nullopt;
            std::memcpy(record.data(), &info, sizeof info);
            return record;
        },
        [this](RecordBuffer& record) {
            if (hasPatchMark(record))
                uninstallBtn()->setEnabled(true);
        },
        [] {}); // nothing shown, nothing enabled
}

// Each path that locks with false needs a matching call with true, or the user is left with a
// sheet that cannot be closed.
void NvrDevicePatchViewController::btnEnableWhenNvrPatch(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> { pathTf(), browser(), installBtn(), uninstallBtn() })
        w->setEnabled(enabled);
    NVRRestartWait::enableSheetClose(this, enabled);
}

void NvrDevicePatchViewController::onInstall()
{
    if (m_wait.isRunning())
        return;
    // With no file chosen nothing is locked, so the user can still type a path or browse for one.
    if (!pathTf()->text().isEmpty())
        btnEnableWhenNvrPatch(false);
    runCommand(
        pathTf(), KOV_KEY("Please select a patch file"),
        KOV_KEY("Installing patch,Do not power off,Please wait"), KOV_KEY("Install patch Success"),
        KOV_KEY("Failed to install patch"),
        [](const RequestContext& context, QByteArray& path) {
            // The library gets a pointer straight into the path's bytes, and a null reply buffer
            // of length 0.
            NvrConfigParam param { path.data(), nullptr, 0 };
            return context.center.setConfig(&param, NVR_CFG_PATCH_INSTALL, &context.device);
        },
        [this](bool installed) {
            const auto recorder = device();
            // The recorder is looked up again once the command has ended. If it is gone there is
            // nothing to wait for, so the controls come back just as after a refusal.
            if (!installed || !recorder) {
                btnEnableWhenNvrPatch(true);
                return;
            }
            // The controls stay locked past the command's own success, until the wait calls its
            // last callback; progress texts go to the result label meanwhile.
            m_wait.start(
                NVRRestartWait::kPatch, dispatchCenter(), recorder,
                [this](const QString& text) { patchResult()->setText(text); },
                [this] { btnEnableWhenNvrPatch(true); });
        });
}

void NvrDevicePatchViewController::onUninstall()
{
    // Uninstalling needs no file, so both the path field and its prompt are null and the command
    // carries no input.
    runCommand(
        nullptr, nullptr, KOV_KEY("Uninstalling patch,Do not power off,Please wait"),
        KOV_KEY("Uninstall patch Success"), KOV_KEY("Failed to uninstall patch"),
        [](const RequestContext& context, QByteArray&) {
            NvrConfigParam param { nullptr, nullptr, 0 };
            return context.center.setConfig(&param, NVR_CFG_PATCH_UNINSTALL, &context.device);
        },
        [this](bool removed) {
            if (removed)
                closeView();
        });
}
