/*
 * Maps one device flag to a two-item pop-up by position. loadView creates the empty controls and
 * viewDidLoad fills them in through setSubView. After that fetch and push carry the flag through
 * the request helpers of the base class, and both hand the resulting config to showEnable.
 */
#include "settings/camera/UPnPViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include <cstdio>

UPnPViewController::UPnPViewController(const QString& nibName, QWidget* parent)
    : NetViewController(nibName, parent)
{
}

QString UPnPViewController::description() const { return KOVLocalizedString(QStringLiteral("UPnP_Title")); }

void UPnPViewController::loadView()
{
    auto* form = paneForm(this);
    m_upnpButtonLab = new QLabel(this);
    m_upnpButton = new QComboBox(this);
    m_upnpButton->setFixedWidth(kFieldWidth);
    form->addRow(m_upnpButtonLab, m_upnpButton);
}

void UPnPViewController::viewDidLoad()
{
    NetViewController::viewDidLoad();
    std::fprintf(stderr, "upnp viewDidLoad\n");
    setSubView();
}

void UPnPViewController::setSubView()
{
    if (m_upnpButtonLab)
        m_upnpButtonLab->setText(KOVLocalizedString(QStringLiteral("UPnP_Label")));
    // The order matters: showEnable and push take index 0 as off and index 1 as on, with no tags
    // to look up.
    setControlWithTitles(m_upnpButton,
        { KOVLocalizedString(QStringLiteral("KOV_No")), KOVLocalizedString(QStringLiteral("KOV_Yes")) });
}

void UPnPViewController::showEnable(int32_t isEnable)
{
    if (m_upnpButton)
        m_upnpButton->setCurrentIndex(isEnable != 0 ? 1 : 0);
}

void UPnPViewController::fetch()
{
    std::fprintf(stderr, "upnp fetch\n");
    fetchWith<UPnPConfig>(CameraConfig::reading<UPnPConfig>(NET_CFG_UPNP),
        [this](UPnPConfig& config) { showEnable(config.isEnable); });
}

void UPnPViewController::push()
{
    std::fprintf(stderr, "UPnP push\n");
    UPnPConfig config {};
    // The config is built from the pop-up alone, so a device value of 5 is shown as item 1 and
    // written back as 1.
    config.isEnable = m_upnpButton && m_upnpButton->currentIndex() != 0 ? 1 : 0;
    pushWith<UPnPConfig>(CameraConfig::writing(NET_CFG_UPNP, config),
        [this](UPnPConfig& written) { showEnable(written.isEnable); });
}
