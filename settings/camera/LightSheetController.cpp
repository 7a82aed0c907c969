/*
 * Shows one popup for a camera's status light, filled from the camera and written back by push. A
 * fetch first looks at the capability record of channel 0, then either shows the not-supported
 * text or starts the XML read whose reply goes to onGetConfig. The item data of the popup holds
 * the camera's own value, so reading and writing both go by value and not by the position of an
 * item.
 */
#include "settings/camera/LightSheetController.h"

#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraXmlReply.h"
#include "settings/camera/NetViewController.h"

#include <QFormLayout>

#include <cstdio>

namespace {

// The popup's items: the caption and the light's value as the camera reports it.
struct LightItem {
    const char* key;
    int value;
};
constexpr LightItem kLightItems[] = { { KOV_KEY("LightSheet_Off"), 0 }, { KOV_KEY("LightSheet_On"), 1 } };

} // namespace

LightSheetController::LightSheetController(const QString& nibName, QWidget* parent)
    : CameraSwitchViewController(nibName, parent)
{
}

QString LightSheetController::description() const
{
    return KOVLocalizedString(QStringLiteral("Status light"));
}

void LightSheetController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_statusTitle = new QLabel(KOVLocalizedString(QStringLiteral("LightSheet_Status")), this);
    m_statusBtn = new QComboBox(this);
    m_statusBtn->setFixedWidth(NetViewController::kFieldWidth);
    for (const LightItem& item : kLightItems)
        m_statusBtn->addItem(KOVLocalizedString(QLatin1String(item.key)), item.value);
    m_noSupportLab = new QLabel(this);
    m_noSupportLab->hide();
    form->addRow(m_statusTitle, m_statusBtn);
    form->addRow(m_noSupportLab);
}

void LightSheetController::viewDidLoad()
{
    CameraSwitchViewController::viewDidLoad();
    setSubView();
}

void LightSheetController::setSubView()
{
    if (m_noSupportLab)
        m_noSupportLab->setText(KOVLocalizedString(QStringLiteral("LightSheet_NosupportLab")));
}

void LightSheetController::fetch()
{
    const std::optional<TvxAbility> ability = dispatchCenter().abilityOfDevice(device().get(), 0);
    // A device without a capability record counts as 0 and takes the not-supported path below.
    const int flag = ability ? ability->isEnableLedOnOff : 0;
    std::fprintf(stderr, "isEnableLedOnOff = %d\n", flag);
    if (flag != 1) {
        showNotSupported({ m_statusBtn, m_statusTitle }, m_noSupportLab);
        return;
    }
    fetchWith<QByteArray>(
        CameraXmlReply::reading(NET_CFG_STATUS_LED), [this](QByteArray& reply) { onGetConfig(reply); });
}

void LightSheetController::onGetConfig(const QByteArray& reply)
{
    const auto values = XMLHelper::parserCGIXml(reply, nullptr);
    // A reply that does not parse, or whose result is not 0, leaves the popup untouched and marks
    // the state unknown.
    if (!values || IntegerText::intValue(values->value(QStringLiteral("result"))) != 0) {
        setSwitchState(SwitchState::Unknown);
        return;
    }
    if (m_statusBtn) {
        const int index
            = m_statusBtn->findData(IntegerText::intValue(values->value(QStringLiteral("isEnable"))));
        // findData gives -1 for a value outside kLightItems, such as 2. Passing -1 on would clear
        // the popup, so the earlier selection is kept instead.
        if (index >= 0)
            m_statusBtn->setCurrentIndex(index);
    }
    setSwitchState(SwitchState::Shown);
}

void LightSheetController::push()
{
    // With no item selected currentData is an invalid QVariant, whose toInt is 0, the same value
    // as when the popup is gone.
    pushSwitch(NET_CFG_STATUS_LED, m_statusBtn ? m_statusBtn->currentData().toInt() : 0);
}
