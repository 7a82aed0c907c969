/*
 * Reboots the camera on request and edits its timed reboot. The button runs reboot, performReboot
 * and, on success, onReboot. The schedule takes a separate path: fetch reads the capability and
 * the record on the request's thread, then its handlers update the controls, and push sends the
 * stored record back with the user's choices in it. Both directions share m_timingRebootConfig and
 * m_reBootEnable, so a save relies on an earlier fetch.
 */
#include "settings/camera/DeviceRebootViewController.h"

#include "admin/AdminDialogs.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <memory>

namespace {
// Position of OK in the button list given to confirm: Cancel is 0, OK is 1.
constexpr int kConfirmOk = 1;
constexpr int kControlWidth = 160;
} // namespace

DeviceRebootViewController::DeviceRebootViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString DeviceRebootViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("DeviceReboot_Title"));
}

std::uint64_t DeviceRebootViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void DeviceRebootViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    m_reBootLab = new QLabel(KOVLocalizedString(QStringLiteral("DeviceReboot_Label")), this);
    m_reBootButton = new QPushButton(KOVLocalizedString(QStringLiteral("DeviceReboot_Button")), this);
    connect(m_reBootButton, &QPushButton::clicked, this, [this] { reboot(); });
    m_enableLab = new QLabel(this);
    m_enableButton = new QCheckBox(this);
    connect(m_enableButton, &QCheckBox::clicked, this, [this](bool on) {
        m_reBootEnable = on;
        enableAction();
    });
    m_periodLab = new QLabel(this);
    m_periodButton = new QComboBox(this);
    // The texts of the period come with the first fetch.
    m_periodButton->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QWidget* w : std::initializer_list<QWidget*> { m_reBootButton, m_periodButton })
        w->setMinimumWidth(kControlWidth);
    grid->addWidget(m_reBootLab, 0, 0);
    grid->addWidget(m_reBootButton, 0, 1);
    grid->addWidget(m_enableLab, 1, 0);
    grid->addWidget(m_enableButton, 1, 1);
    grid->addWidget(m_periodLab, 2, 0);
    grid->addWidget(m_periodButton, 2, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
}

void DeviceRebootViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    m_enableLab->setText(KOVLocalizedString(QStringLiteral("Reboot_Maintenance")));
    m_periodLab->setText(KOVLocalizedString(QStringLiteral("Reboot_Period")));
}

// push reads the member, not the check box, so both are set here; the check box's click handler
// updates the member in the other direction.
void DeviceRebootViewController::setReBootEnable(bool enable)
{
    m_reBootEnable = enable;
    if (m_enableButton)
        m_enableButton->setChecked(enable);
}

void DeviceRebootViewController::enableAction()
{
    if (m_periodButton)
        m_periodButton->setEnabled(m_reBootEnable);
}

bool DeviceRebootViewController::isHideScheduleReboot(const RequestContext& context)
{
    ProductAllInfo product {};
    // A failed read counts as "not offered", so the controls are hidden rather than shown for a
    // camera that may lack the function.
    if (!CameraConfig::get(context, NET_CFG_PRODUCT_ALL_INFO, product))
        return true;
    return (product.features[3] & PRODUCT_FEATURE_TIMING_REBOOT) == 0;
}

// Hiding leaves the controls' values alone, so push can still read them. Nothing in this class
// shows them again.
void DeviceRebootViewController::hideScheduleReboot()
{
    for (QWidget* w :
        std::initializer_list<QWidget*> { m_enableLab, m_enableButton, m_periodLab, m_periodButton }) {
        if (w)
            w->hide();
    }
}

// Intervals other than 7 all select the month: 7 gives item 0, 30 gives item 1, and so does 14.
// Saving after a 14 therefore writes 30, since push knows only the two items.
void DeviceRebootViewController::setPeriodView()
{
    setReBootEnable(m_timingRebootConfig.isEnable != 0);
    if (m_periodButton)
        m_periodButton->setCurrentIndex(m_timingRebootConfig.intervalDay == kWeek ? 0 : 1);
}

void DeviceRebootViewController::fetch()
{
    // The items must exist before the answer arrives, because setCurrentIndex cannot select in an
    // empty pop-up. Their order is fixed too: setPeriodView and push both take item 0 as the week.
    setControlWithTitles(m_periodButton,
        { KOVLocalizedString(QStringLiteral("Reboot_AWeek")),
            KOVLocalizedString(QStringLiteral("Reboot_AMonth")) });
    // The capability's answer comes back whether or not the timed reboot could be read.
    auto hide = std::make_shared<std::atomic<bool>>(false);
    // The lambdas outlive this call, so they share ownership of the flag. It is atomic because the
    // request's thread writes it and the handlers read it. The capability is asked first, so the
    // flag is set even when the schedule read then fails.
    fetchWith<TimingRebootConfig>(
        [hide](const RequestContext& context) -> std::optional<TimingRebootConfig> {
            hide->store(isHideScheduleReboot(context));
            TimingRebootConfig config {};
            if (!CameraConfig::get(context, NET_CFG_TIMING_REBOOT, config))
                return std::nullopt;
            return config;
        },
        [this, hide](TimingRebootConfig& config) {
            if (hide->load())
                hideScheduleReboot();
            // Stored before setPeriodView, which takes its values from the member.
            m_timingRebootConfig = config;
            setPeriodView();
        },
        [this, hide] {
            if (hide->load())
                hideScheduleReboot();
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

void DeviceRebootViewController::push()
{
    // Only these two fields change; the rest of the record goes back as last read, which is why
    // pushNeedsFetch returns true.
    m_timingRebootConfig.isEnable = m_reBootEnable ? 1 : 0;
    m_timingRebootConfig.intervalDay = m_periodButton && m_periodButton->currentIndex() != 0 ? kMonth : kWeek;
    pushWith<TimingRebootConfig>(
        CameraConfig::writing(NET_CFG_TIMING_REBOOT, m_timingRebootConfig), [](TimingRebootConfig&) {});
}

void DeviceRebootViewController::reboot()
{
    const int answer = AdminDialogs::shared().confirm(window(),
        { KOVLocalizedString(QStringLiteral("DeviceReboot_Tip")), QString(), AdminDialogs::Style::Warning,
            { KOVLocalizedString(QStringLiteral("Cancel")), KOVLocalizedString(QStringLiteral("OK")) } });
    // Answers other than OK leave the camera alone. The command itself is virtual, so a subclass
    // keeps this confirmation and replaces only what is sent.
    if (answer == kConfirmOk)
        performReboot();
}

void DeviceRebootViewController::performReboot()
{
    // Not the pane's Save: a Save pressed while the command is on its way must not drop its
    // answer (the reboot's notice, or its failure alert).
    lookupWith<bool>(
        CameraConfig::commanding(NET_CFG_REBOOT), [this](bool&) { onReboot(); },
        [this] { alert(KOVLocalizedString(QStringLiteral("DeviceReboot_Failed")), QString()); });
}

// Here it is called only from the command's success handler, so a refused or failed reboot does
// not start the sheet's wait.
void DeviceRebootViewController::onReboot() { deviceInfoDidChange(SVCNotice::kReboot, kReloadWait); }
