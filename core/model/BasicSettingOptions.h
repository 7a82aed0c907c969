#pragma once

// Option bits kept under OPTIONS in the basic section of the settings file.
enum BasicSettingOptions : int {
    BasicSettingOptionSaveLayout = 0x1,
    BasicSettingOptionAutoRun = 0x2,
    BasicSettingOptionAutoLogin = 0x4,
    BasicSettingOptionAutoSearch = 0x8,
    BasicSettingOptionSavePassword = 0x10,
    BasicSettingOptionUpgradeMark = 0x20, // set and cleared only by the start-up version check
};
