/*
 * Shows a device switch as a two-item pop-up, but reads it only on platforms 3 and 4. The shown
 * value has two sources, the answer to fetch and a change notice observed from viewDidLoad on, and
 * both go through updateWdrUI. On other platforms fetch sends no request and turns to
 * showNotSupported.
 */
#include "settings/camera/WdrViewController.h"

#include "core/helpers/CommonModel.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/CameraNotice.h"
#include "settings/camera/NetViewController.h"

#include <QFormLayout>

WdrViewController::WdrViewController(const QString& nibName, QWidget* parent)
    : CameraSwitchViewController(nibName, parent)
{
}

// The destructor body runs before members are destroyed, so the observer is gone before the pop-up
// pointer its callback uses.
WdrViewController::~WdrViewController() { m_observer.reset(); }

QString WdrViewController::description() const { return KOVLocalizedString(QStringLiteral("WDR_Title")); }

void WdrViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_wdrLab = new QLabel(this);
    m_wdrButton = new QComboBox(this);
    m_wdrButton->setFixedWidth(NetViewController::kFieldWidth);
    m_noSupportWdrLab = new QLabel(this);
    m_noSupportWdrLab->hide();
    form->addRow(m_wdrLab, m_wdrButton);
    form->addRow(m_noSupportWdrLab);
}

void WdrViewController::viewDidLoad()
{
    CameraSwitchViewController::viewDidLoad();
    // The device id is read once, here; -1 takes its place when the pane has no device.
    m_observer = CameraNotice::observe<tagWdrValue>(GatewayNotifications::kWdrChange,
        GatewayNotifications::kWdrChangeKey, device() ? device()->uniqueId : -1, this,
        [this](const tagWdrValue& value) { updateWdrUI(value.wdr); });
    setSubView();
}

void WdrViewController::setSubView()
{
    if (m_wdrLab)
        m_wdrLab->setText(KOVLocalizedString(QStringLiteral("WDR_Label")));
    if (m_noSupportWdrLab)
        m_noSupportWdrLab->setText(KOVLocalizedString(QStringLiteral("WDR_NoSupport")));
    setControlWithTitles(m_wdrButton,
        { KOVLocalizedString(QStringLiteral("KOV_No")), KOVLocalizedString(QStringLiteral("KOV_Yes")) });
}

void WdrViewController::updateWdrUI(int value)
{
    if (m_wdrButton)
        m_wdrButton->setCurrentIndex(value != 0 ? 1 : 0);
}

void WdrViewController::fetch()
{
    const std::optional<TvxAbility> ability = dispatchCenter().abilityOfDevice(device().get(), 0);
    // Without an ability record the platform is worked out from model 0.
    const int platform = CommonModel::getPlatform(ability ? ability->model : 0);
    if (platform != 3 && platform != 4) {
        showNotSupported({ m_wdrLab, m_wdrButton }, m_noSupportWdrLab);
        return;
    }
    fetchWith<tagWdrValue>(CameraConfig::reading<tagWdrValue>(NET_CFG_WDR), [this](tagWdrValue& value) {
        // Set only when a value has been read, so the early return above never marks the switch as
        // Shown.
        setSwitchState(SwitchState::Shown);
        updateWdrUI(value.wdr);
    });
}

void WdrViewController::push()
{
    // Index 1 gives 1; index 0, no selection or a missing pop-up gives 0.
    pushSwitch(NET_CFG_WDR, m_wdrButton && m_wdrButton->currentIndex() == 1 ? 1 : 0);
}
