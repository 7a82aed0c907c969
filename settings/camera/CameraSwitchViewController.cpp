/*
 * Gates a one-switch pane's Save by what the last read left in m_switchState. Derived panes set
 * that state after a read, or call showNotSupported() when the camera lacks the function, and then
 * route Save through pushSwitch().
 */
#include "settings/camera/CameraSwitchViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

CameraSwitchViewController::CameraSwitchViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

std::uint64_t CameraSwitchViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void CameraSwitchViewController::showNotSupported(
    std::initializer_list<QWidget*> switchControls, QWidget* notSupportedText)
{
    setActivity(true);
    for (QWidget* control : switchControls) {
        if (control)
            control->hide();
    }
    if (notSupportedText)
        notSupportedText->show();
    // Set along with the hidden controls, so a later Save returns silently instead of raising the
    // alert of the Unknown state.
    m_switchState = SwitchState::NotSupported;
    setActivity(false);
}

void CameraSwitchViewController::pushSwitch(int code, int32_t value)
{
    switch (m_switchState) {
    case SwitchState::NotSupported:
        return;
    case SwitchState::Unknown:
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
            KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")));
        return;
    case SwitchState::Shown:
        break;
    }
    // The value is captured by copy for the request's thread. The success handler is empty because
    // the popup already shows what was sent.
    pushWith<int32_t>(CameraConfig::writing(code, value), [](int32_t&) {});
}
