#pragma once

// What the live view reads of the two group editor sheets, the device-group sheet
// ("AddDeviceGroupSheetController") and the polling-group sheet
// ("AddPollingGroupSheetController"): the sheets are made by those class names from
// GroupEditorSheetRegistry with their parent window, given the group (id -1 for a new
// one) before they are shown, and end their dialog with 1 for Done or 0 for Cancel.
// After Done the device-group sheet has set the group's name and answers its member
// and non-member devices; the polling-group sheet answers its entries in sequence
// order. A sheet does not store anything itself: the opener does. Main thread.

#include "core/app/ClassRegistry.h"

#include <QList>

#include <memory>

class CDevice;
class Group;
class Poll;
class QDialog;
class QWidget;

class GroupEditorSheet {
public:
    virtual ~GroupEditorSheet() = default;

    // The sheet's dialog (the sheet itself for a sheet that is a QDialog).
    virtual QDialog& dialog() = 0;
    virtual void setGroup(std::shared_ptr<Group> group) = 0;
    virtual std::shared_ptr<Group> group() const = 0;
    // Device-group sheet: the devices of the group and the others.
    virtual QList<std::shared_ptr<CDevice>> groupInDevices() const { return {}; }
    virtual QList<std::shared_ptr<CDevice>> groupOutDevices() const { return {}; }
    // Polling-group sheet: the entries in sequence order.
    virtual QList<std::shared_ptr<Poll>> polls() const { return {}; }
};

// Class name -> group editor sheet, given the parent window.
using GroupEditorSheetRegistry = ClassRegistry<GroupEditorSheet, QWidget*>;
