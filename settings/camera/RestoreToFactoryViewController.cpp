/*
 * Offers a single button that resets the camera after a confirmation. Control runs from
 * factoryReset through performReset, which sends the command, to onRestore, which reports the
 * reset to the sheet. The last two are virtual, so a subclass can send another command and keep
 * the same dialog and follow-up.
 */
#include "settings/camera/RestoreToFactoryViewController.h"

#include "admin/AdminDialogs.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Position of OK in the button list given to confirm, where Cancel is 0. Reordering that list
// means changing this value.
constexpr int kConfirmOk = 1;
} // namespace

RestoreToFactoryViewController::RestoreToFactoryViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString RestoreToFactoryViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("RestoreToFactory_Title"));
}

std::uint64_t RestoreToFactoryViewController::option() const { return 0; }

void RestoreToFactoryViewController::fetch() { }

void RestoreToFactoryViewController::push() { }

void RestoreToFactoryViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    m_caption = new QLabel(KOVLocalizedString(QStringLiteral("RestoreToFactory_Label")), this);
    m_resetButton = new QPushButton(KOVLocalizedString(QStringLiteral("RestoreToFactory_Button")), this);
    connect(m_resetButton, &QPushButton::clicked, this, [this] { factoryReset(); });
    grid->addWidget(m_caption, 0, 0);
    grid->addWidget(m_resetButton, 0, 1);
    // The empty column 2 and row 1 take the spare space, so caption and button stay together at
    // the top.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
}

void RestoreToFactoryViewController::factoryReset()
{
    const int answer = AdminDialogs::shared().confirm(window(),
        { KOVLocalizedString(QStringLiteral("Restore_Factory_Tip")),
            KOVLocalizedString(QStringLiteral("RestoreToFactory_Reboot_Restoreconfiguration")),
            AdminDialogs::Style::Warning,
            { KOVLocalizedString(QStringLiteral("Cancel")), KOVLocalizedString(QStringLiteral("OK")) } });
    // Any answer other than OK ends here without sending anything.
    if (answer == kConfirmOk)
        performReset();
}

void RestoreToFactoryViewController::performReset()
{
    // Success calls onRestore; failure shows only the alert, so the sheet is not told to wait for
    // a camera that was not reset.
    pushWith<bool>(
        CameraConfig::commanding(NET_CFG_RESTORE_FACTORY), [this](bool&) { onRestore(); },
        [this] { alert(KOVLocalizedString(QStringLiteral("NVRRestore_Factory_Failed")), QString()); });
}

void RestoreToFactoryViewController::onRestore()
{
    deviceInfoDidChange(SVCNotice::kRestoreToFactory, kReloadWait);
}
