#pragma once

// A pane fixture (camera or recorder) with the real settings sheet: the sheet shown on a
// device with the compiled-in pane list, once its filter ran, and the tab of one pane
// selected (the pane fetched as the sheet fetches it). The sheet ends before the fixture
// tears down.

#include "admin/DeviceSettingSheetController.h"

#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

namespace settingstest {

template <typename Fixture> class SheetFixture : public Fixture {
protected:
    void TearDown() override
    {
        if (sheet && !sheet->hasEnded())
            sheet->done(1);
        sheet.reset();
        Fixture::TearDown();
    }

    // A shown sheet on the device with the compiled-in pane list, once its filter ran.
    void openSheet(const std::shared_ptr<CDevice>& device)
    {
        sheet = std::make_unique<DeviceSettingSheetController>(
            DeviceSettingSheetController::kNibName, device, *this->center);
        sheet->show();
        ASSERT_TRUE(kovtest::waitUntil([] { return DeviceSettingSheetController::filtersInFlight() == 0; }));
        ASSERT_TRUE(Fixture::waitIdle());
    }
    // Selects the tab of the pane of class `className` (and its group); the pane, fetched.
    template <typename Pane> Pane* selectPane(const char* className)
    {
        const auto& entries = sheet->entries();
        for (int row = 0; row < entries.size(); ++row) {
            for (int tab = 0; tab < entries[row].items.size(); ++tab) {
                if (entries[row].items[tab].className != QLatin1String(className))
                    continue;
                sheet->sourceview()->setCurrentItem(sheet->sourceview()->topLevelItem(row));
                Pane* found = nullptr;
                for (SettingViewController* pane : sheet->panes()) {
                    if (auto* p = dynamic_cast<Pane*>(pane))
                        found = p;
                }
                if (!found)
                    return nullptr;
                sheet->tabView()->setCurrentIndex(sheet->panes().indexOf(found));
                EXPECT_TRUE(Fixture::waitIdle());
                return found;
            }
        }
        ADD_FAILURE() << className << " is in no group of the pane list";
        return nullptr;
    }

    std::unique_ptr<DeviceSettingSheetController> sheet;
};

} // namespace settingstest
