#include "admin/AddDeviceSheetController.h"

#include "core/db/KOVDatabase.h"

bool AddDeviceSheetController::insertDevice(const std::shared_ptr<CDevice>& device)
{
    return device && KOVDatabase::sharedKOVDatabase().insertDeviceWithChannels(device) > 0;
}
