#pragma once

// The recorder's date and time pane: the camera time pane's controls and clock, read
// and written with NVR_CFG_SYSTEM_TIME in one request each way (the read as XML, the
// write as NvrSystemTimeSet: the time record with the summer-time rule inside and the
// switch that sets the cameras' clocks behind it). The recorder's clock is GMT; with
// summer time on it is shown with the offset added, which the save takes off again.
// A successful save is followed by a fetch. A format or rule value the pop-ups lack
// leaves the pop-up as it was and is saved as read until the operator picks another.
// Main thread.

#include "settings/camera/SystemTimeViewController.h"

#include <map>
#include <optional>

class NVRSystemTimeViewController : public SystemTimeViewController {
    Q_OBJECT
public:
    explicit NVRSystemTimeViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    bool gmt() const override { return true; }
    void fetch() override;
    void push() override;

    // The eight rule pop-ups usable or not.
    void enableSummerTime(bool on);
    // Selects the rule pop-ups (month - 1, week - 1, weekday 7 as the first item, hour).
    void updateSummerTime(const _SUMMER_TIME_& rule);
    // The rule of the pop-ups; start month 0, end month 1 and all else 0 with summer time off.
    _SUMMER_TIME_ getSummerTimeFromUI() const;
    // NO while summer time is on and it starts and ends in the same month.
    bool dstCheck() const;
    // The record a save sends; nothing when the date shown is no valid date.
    std::optional<NvrSystemTimeSet> nvrSysTimeFromUI();

protected:
    void viewDidLoad() override;

private:
    struct Read {
        DevSystemTime time {};
        _SUMMER_TIME_ rule {};
        bool sync = false;
    };
    // Selects `index` when the pop-up has it; otherwise keeps the pop-up and `value`.
    void selectOrKeep(QComboBox* popup, int index, int value);
    // The pop-up's value: `fromIndex` of its item, or the value read that it lacks.
    int valueOf(const QComboBox* popup, int fromIndex) const;

    // Values read that no item of their pop-up carries, until the operator picks one.
    std::map<const QComboBox*, int> m_unlisted;
};
