/*
 * Gathers start-up class registration in one call that passes it on to the three parts concerned.
 */
#include "admin/AdminClasses.h"

#include "admin/GroupEditorSheets.h"
#include "admin/LogQuerySheetController.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferencePanelController.h"

void AdminClasses::registerClasses()
{
    YRPreferencePanelController::registerClasses();
    LogQuerySheetController::registerClass();
    GroupEditorSheets::registerClasses();
}
