/*
 * Builds the upgrade pane's widgets and turns its three buttons into a file choice, a browser page
 * or an upgrade command. The base class does the file choosing, supplies the device information
 * and runs the command. loadView has to come before viewDidLoad and showDevInfo, which write into
 * the widgets it creates. The download page is put together from the site in the settings and the
 * model name the device reports.
 */
#include "settings/camera/DeviceUpgrateViewController.h"

#include "core/settings/KOVBasicSetting.h"
#include "core/settings/KOVPathManager.h"
#include "platform/foundation/Localization.h"
#include "platform/host/AddressOpener.h"
#include "settings/camera/DeviceText.h"

#include <QGridLayout>

DeviceUpgrateViewController::DeviceUpgrateViewController(const QString& nibName, QWidget* parent)
    : FirmwarePaneBase(nibName, parent)
{
}

QString DeviceUpgrateViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("Upgrade"));
}

void DeviceUpgrateViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    m_fvTf = new QLineEdit(this);
    m_fvTf->setReadOnly(true);
    m_downloadBtn = new QPushButton(KOVLocalizedString(QStringLiteral("Download firmware")), this);
    m_binFilePathTf = new QLineEdit(this);
    m_browseBtn = new QPushButton(KOVLocalizedString(QStringLiteral("Browse")), this);
    m_upgradeBtn = new QPushButton(KOVLocalizedString(QStringLiteral("Upgrade")), this);
    m_msgTf = new QLabel(this);
    grid->addWidget(m_fvTf, 0, 0);
    grid->addWidget(m_downloadBtn, 0, 1);
    grid->addWidget(m_binFilePathTf, 1, 0);
    grid->addWidget(m_browseBtn, 1, 1);
    grid->addWidget(m_upgradeBtn, 2, 1);
    grid->addWidget(m_msgTf, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    // The lambdas call virtual handlers, so a subclass that overrides onUpgrade gets its own
    // command from the same button.
    connect(m_downloadBtn, &QPushButton::clicked, this, [this] { onDownload(); });
    connect(m_browseBtn, &QPushButton::clicked, this, [this] { onBrowse(); });
    connect(m_upgradeBtn, &QPushButton::clicked, this, [this] { onUpgrade(); });
}

void DeviceUpgrateViewController::viewDidLoad()
{
    FirmwarePaneBase::viewDidLoad();
    m_msgTf->clear();
    clearDevInfo();
}

void DeviceUpgrateViewController::showDevInfo()
{
    m_fvTf->setText(KOVLocalizedString(QStringLiteral("Current firmware version")) + QLatin1Char(' ')
        + safetyText(devInfo().firmwareVer));
}

void DeviceUpgrateViewController::onBrowse() { chooseFile(m_binFilePathTf); }

QUrl DeviceUpgrateViewController::downloadAddress(
    const QString& scheme, const QString& host, int port, const QString& model)
{
    // Lower case first, so that "HTTPS" in the settings passes the comparison below.
    const QString s = scheme.toLower();
    if ((s != QLatin1String("http") && s != QLatin1String("https")) || host.isEmpty() || model.isEmpty())
        return {};
    // Everything but the unreserved characters is escaped: "/", "?", "#" and "%" stay in the segment.
    const QString segment = QString::fromLatin1(model.toUtf8().toPercentEncoding());
    QUrl url;
    url.setScheme(s);
    url.setHost(host, QUrl::StrictMode);
    // A port outside 1..65535 is left out, and the scheme's default port applies.
    if (port > 0 && port <= 65535)
        url.setPort(port);
    // Strict mode takes the escapes as they stand: model "A/B" gives "/update/A%2FB/A%2FB.zip".
    // The default mode would escape the percent signs again, to "%252F".
    url.setPath(QStringLiteral("/update/%1/%1.zip").arg(segment), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

void DeviceUpgrateViewController::onDownload()
{
    // A name that does not decode reads as empty, and then no page is opened.
    const QString model = DeviceText::fromGb18030(devInfo().productName);
    if (model.isEmpty())
        return;
    const KOVBasicSetting settings(KOVPathManager::kovConfPath());
    const QUrl address = downloadAddress(
        settings.firmwareSiteScheme(), settings.firmwareSiteHost(), settings.firmwareSitePort(), model);
    if (!address.isEmpty())
        AddressOpener::shared().open(address);
}

void DeviceUpgrateViewController::onUpgrade()
{
    runCommand(m_binFilePathTf, KOV_KEY("Please select a update file"),
        KOV_KEY("Upgrading,Do not power off,Please wait"), KOV_KEY("Upgrade Success"),
        KOV_KEY("Failed to upgrade"));
}
