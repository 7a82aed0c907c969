#include "settings/recorder/RecorderSettingPanes.h"

#include "admin/SettingViewController.h"

void RecorderSettingPanes::registerClasses()
{
    auto& registry = SettingPaneRegistry::shared();
    (void)registry;
}
