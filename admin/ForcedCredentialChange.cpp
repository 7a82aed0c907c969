/*
 * Recognises a login made with the factory account and, on request, has the operator choose a new
 * account and writes it to the device. Only a write that the device accepted gives a result
 * carrying the new name and password.
 */
#include "admin/ForcedCredentialChange.h"

#include "admin/AdminDialogs.h"
#include "admin/ModifyLoginInfoSheetController.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"

bool ForcedCredentialChange::isFactoryAccount(const QString& userName, const QString& password)
{
    return userName == ModifyLoginInfoSheetController::kDefaultUser && password.isEmpty();
}

ForcedCredentialChange::Result ForcedCredentialChange::run(
    QWidget* sheet, const CDevice& device, int64_t handle)
{
    // A new dialog for every change, so that each starts with empty fields.
    ModifyLoginInfoSheetController dialog(sheet);
    dialog.setUseDefaultUser(device.type == DeviceTypeNVR);
    Result result;
    // A fresh result already reads Cancelled, so a dialog that ends with anything but 1, or
    // without info, returns it unchanged.
    if (AdminDialogs::shared().runDialog(sheet, dialog) != 1 || !dialog.info())
        return result;
    const ModifyLoginInfo& info = *dialog.info();
    if (!DispatchCenter::modifyDeviceLoginInfo(&device, handle, info.modifiedName, info.modifiedPwd)) {
        result.outcome = Outcome::Refused;
        return result;
    }
    result.outcome = Outcome::Changed;
    result.userName = info.modifiedName;
    result.password = info.modifiedPwd;
    return result;
}
