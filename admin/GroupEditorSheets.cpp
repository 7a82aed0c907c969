/*
 * Makes the two group sheets available by class name behind one interface. A registered factory
 * builds a wrapper, the wrapper builds and owns the real sheet, and calls on the wrapper go
 * straight through to that sheet. registerClasses has to run before the registry is asked for
 * either name.
 */
#include "admin/GroupEditorSheets.h"

#include "admin/AddDeviceGroupSheetController.h"
#include "admin/AddPollingGroupSheetController.h"
#include "admin/GroupEditorSheet.h"

namespace {

// Owns its sheet; the sheet also has the opener's window as its Qt parent, and
// deleting it first takes it off that parent's children.
template <typename Sheet> class GroupEditorSheetOf : public GroupEditorSheet {
public:
    // The wrapper has to go before the parent window: Qt deletes a window's children with it, and
    // the unique_ptr would then delete the sheet a second time.
    explicit GroupEditorSheetOf(QWidget* parent)
        : m_sheet(std::make_unique<Sheet>(Sheet::kNibName, parent))
    {
    }

    QDialog& dialog() override { return *m_sheet; }
    void setGroup(std::shared_ptr<Group> group) override { m_sheet->setGroup(std::move(group)); }
    std::shared_ptr<Group> group() const override { return m_sheet->group(); }

protected:
    // Kept as the concrete sheet type, so the subclasses can reach the list getters that
    // GroupEditorSheet answers with empty lists by default.
    std::unique_ptr<Sheet> m_sheet;
};

class DeviceGroupEditor final : public GroupEditorSheetOf<AddDeviceGroupSheetController> {
public:
    using GroupEditorSheetOf::GroupEditorSheetOf;
    QList<std::shared_ptr<CDevice>> groupInDevices() const override { return m_sheet->groupInDevices(); }
    QList<std::shared_ptr<CDevice>> groupOutDevices() const override { return m_sheet->groupOutDevices(); }
};

class PollingGroupEditor final : public GroupEditorSheetOf<AddPollingGroupSheetController> {
public:
    using GroupEditorSheetOf::GroupEditorSheetOf;
    QList<std::shared_ptr<Poll>> polls() const override { return m_sheet->polls(); }
};

} // namespace

void GroupEditorSheets::registerClasses()
{
    auto& registry = GroupEditorSheetRegistry::shared();
    registry.registerClass(QStringLiteral("AddDeviceGroupSheetController"),
        [](QWidget* parent) -> std::unique_ptr<GroupEditorSheet> {
            return std::make_unique<DeviceGroupEditor>(parent);
        });
    registry.registerClass(QStringLiteral("AddPollingGroupSheetController"),
        [](QWidget* parent) -> std::unique_ptr<GroupEditorSheet> {
            return std::make_unique<PollingGroupEditor>(parent);
        });
}
