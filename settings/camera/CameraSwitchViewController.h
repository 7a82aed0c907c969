#pragma once

// Base of the camera panes that switch one function with one popup and the sheet's
// Refresh and Save (WDR, NAA, status light): what the last read showed, and a Save
// that writes only a switch the last read showed. Under the not-supported text Save
// sends nothing and says nothing; before a read showed the switch it is refused with
// the set alert. Main thread.

#include "admin/SettingViewController.h"

#include <initializer_list>

class CameraSwitchViewController : public SettingViewController {
    Q_OBJECT
public:
    // What the last read left on screen.
    enum class SwitchState { Unknown, Shown, NotSupported };

    explicit CameraSwitchViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    std::uint64_t option() const override; // Refresh and Save
    SwitchState switchState() const { return m_switchState; }

protected:
    void setSwitchState(SwitchState state) { m_switchState = state; }
    // A read that the camera's capabilities rule out: busy on and off at once, no
    // request, the switch's controls hidden and the not-supported text shown.
    void showNotSupported(std::initializer_list<QWidget*> switchControls, QWidget* notSupportedText);
    // Save's write of `value` with `code` (a block whose slot 0 points at one int32),
    // gated as above; a failed write shows the set alert.
    void pushSwitch(int code, int32_t value);

private:
    SwitchState m_switchState = SwitchState::Unknown;
};
