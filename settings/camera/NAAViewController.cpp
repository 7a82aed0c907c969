/*
 * Builds a one-popup pane, fills it from the camera's XML reply and writes the popup's index back.
 * A reply passes from fetch into onGetConfig, which sorts it into shown, not supported or unknown
 * and records that through setSwitchState. push then hands 0 or 1 to the base class's pushSwitch
 * under the same code the read used.
 */
#include "settings/camera/NAAViewController.h"

#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/CameraXmlReply.h"
#include "settings/camera/NetViewController.h"

#include <QFormLayout>

namespace {

// The one non-zero result taken as a valid answer; other non-zero results count as a failed read.
constexpr int kNotSupported = -3;

} // namespace

NAAViewController::NAAViewController(const QString& nibName, QWidget* parent)
    : CameraSwitchViewController(nibName, parent)
{
}

QString NAAViewController::description() const { return KOVLocalizedString(QStringLiteral("NAA_Title")); }

void NAAViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_naaLab = new QLabel(this);
    m_naaButton = new QComboBox(this);
    m_naaButton->setFixedWidth(NetViewController::kFieldWidth);
    m_noSupportNAALab = new QLabel(this);
    m_noSupportNAALab->setWordWrap(true);
    form->addRow(m_naaLab, m_naaButton);
    form->addRow(m_noSupportNAALab);
}

void NAAViewController::viewDidLoad()
{
    CameraSwitchViewController::viewDidLoad();
    setSubView();
}

void NAAViewController::setSubView()
{
    if (m_naaLab)
        m_naaLab->setText(KOVLocalizedString(QStringLiteral("NAA_Title")));
    // The order ties index to value: 0 is No and 1 is Yes. onGetConfig and push both rely on it,
    // so reordering the titles would invert the setting.
    setControlWithTitles(m_naaButton,
        { KOVLocalizedString(QStringLiteral("KOV_No")), KOVLocalizedString(QStringLiteral("KOV_Yes")) });
}

void NAAViewController::fetch()
{
    fetchWith<QByteArray>(
        CameraXmlReply::reading(NET_CFG_NAA), [this](QByteArray& reply) { onGetConfig(reply); });
}

void NAAViewController::onGetConfig(const QByteArray& reply)
{
    const auto values = XMLHelper::parserCGIXml(reply, nullptr);
    if (!values) {
        setSwitchState(SwitchState::Unknown);
        return;
    }
    const int result = IntegerText::intValue(values->value(QStringLiteral("result")));
    const bool supported = result == 0;
    if (!supported && result != kNotSupported) {
        setSwitchState(SwitchState::Unknown);
        return;
    }
    if (m_naaLab)
        m_naaLab->setVisible(supported);
    if (m_naaButton)
        m_naaButton->setVisible(supported);
    // This label stays visible in both states and carries either tip, unlike the caption and
    // popup, which are hidden when the result is -3.
    if (m_noSupportNAALab)
        m_noSupportNAALab->setText(KOVLocalizedString(
            supported ? QStringLiteral("NAA_Support_Tip") : QStringLiteral("NAA_NoSupport")));
    // Any non-zero value selects Yes: an "enable" of 2 gives index 1, and push would then send 1,
    // not 2.
    if (supported && m_naaButton)
        m_naaButton->setCurrentIndex(
            IntegerText::intValue(values->value(QStringLiteral("enable"))) != 0 ? 1 : 0);
    setSwitchState(supported ? SwitchState::Shown : SwitchState::NotSupported);
}

void NAAViewController::push()
{
    pushSwitch(NET_CFG_NAA, m_naaButton && m_naaButton->currentIndex() == 1 ? 1 : 0);
}
