/*
 * Installs a patch file on the camera or removes the installed patch. Both actions go through the
 * base class's runCommand, which gets the path field and the message keys; the base also holds the
 * version record that decides whether removal is offered. The uninstall button starts disabled,
 * and showDevInfo enables it when the record carries the mark.
 */
#include "settings/camera/DevicePatchViewController.h"

#include "platform/foundation/Localization.h"

#include <QGridLayout>

#include <algorithm>
#include <iterator>

DevicePatchViewController::DevicePatchViewController(const QString& nibName, QWidget* parent)
    : FirmwarePaneBase(nibName, parent)
{
}

QString DevicePatchViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("Patch Installation"));
}

void DevicePatchViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    m_pathTf = new QLineEdit(this);
    m_browser = new QPushButton(KOVLocalizedString(QStringLiteral("Browse")), this);
    m_installBtn = new QPushButton(KOVLocalizedString(QStringLiteral("Install patch")), this);
    m_uninstallBtn = new QPushButton(KOVLocalizedString(QStringLiteral("Uninstall patch")), this);
    // This label is a member of the base class, not of this one.
    m_msgTf = new QLabel(this);
    m_patchResult = new QLabel(this);
    grid->addWidget(m_pathTf, 0, 0);
    grid->addWidget(m_browser, 0, 1);
    grid->addWidget(m_installBtn, 1, 1);
    grid->addWidget(m_uninstallBtn, 2, 1);
    grid->addWidget(m_msgTf, 3, 0, 1, 2);
    grid->addWidget(m_patchResult, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    // The lambdas call virtual methods, so a subclass that overrides an action is reached through
    // these same connections.
    connect(m_browser, &QPushButton::clicked, this, [this] { onBrowse(); });
    connect(m_installBtn, &QPushButton::clicked, this, [this] { onInstall(); });
    connect(m_uninstallBtn, &QPushButton::clicked, this, [this] { onUninstall(); });
}

void DevicePatchViewController::viewDidLoad()
{
    FirmwarePaneBase::viewDidLoad();
    clearDevInfo();
    // Must start disabled, since showDevInfo can only enable it.
    m_uninstallBtn->setEnabled(false);
}

// The array reference fixes the length at 64, so no terminator is needed. "V1.2p1" has the mark;
// "V1.2P1" has not, unless a "p" lies in the bytes after it.
bool DevicePatchViewController::hasPatchMark(const char (&firmwareVer)[64])
{
    // All 64 bytes, past the text's end too.
    return std::find(std::begin(firmwareVer), std::end(firmwareVer), 'p') != std::end(firmwareVer);
}

void DevicePatchViewController::showDevInfo()
{
    // Enabled by a version with the mark; a later read never disables it again.
    if (hasPatchMark(devInfo().firmwareVer))
        m_uninstallBtn->setEnabled(true);
}

void DevicePatchViewController::onBrowse() { chooseFile(m_pathTf); }

void DevicePatchViewController::onInstall()
{
    runCommand(m_pathTf, KOV_KEY("Please select a patch file"),
        KOV_KEY("Installing patch,Do not power off,Please wait"), KOV_KEY("Install patch Success"),
        KOV_KEY("Failed to install patch"));
}

void DevicePatchViewController::onUninstall()
{
    // Removal needs no file, hence no path field and no "please select" text.
    runCommand(nullptr, nullptr, KOV_KEY("Uninstalling patch,Do not power off,Please wait"),
        KOV_KEY("Uninstall patch Success"), KOV_KEY("Failed to uninstall patch"));
}
