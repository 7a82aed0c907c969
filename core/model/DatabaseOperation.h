#pragma once

// Operation codes of "database changed notification", under "notification key database operation";
// the device concerned, if any, travels under "notification key device".
enum DatabaseOperation : int {
    DatabaseOperationRecordPlanChanged = 1,
    DatabaseOperationAllDevicesRemoved = 2,
    DatabaseOperationDeviceAdded = 3,
    DatabaseOperationDeviceRemoved = 4,
    DatabaseOperationDeviceUpdated = 5,
};
