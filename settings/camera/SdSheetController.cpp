/*
 * Shows the state and space of the camera's card and its FTP address, and formats the card on
 * request. fetch first finds the camera's model, which showModel uses on the main thread to decide
 * whether the format button is visible, and then reads card state and address. setDeviceState
 * fills the labels from that reading. onFormat asks, format sends the command, and a successful
 * format runs fetch again so the labels follow the card.
 */
#include "settings/camera/SdSheetController.h"

#include "admin/AdminDialogs.h"
#include "core/helpers/CommonModel.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/DeviceStateViewController.h"
#include "settings/camera/NetViewController.h"

#include <QFormLayout>

#include <cstdio>

namespace {
QString localized(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }
} // namespace

SdSheetController::SdSheetController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString SdSheetController::description() const { return localized(KOV_KEY("SD Card Management")); }

std::uint64_t SdSheetController::option() const { return SVCOptionRefresh; }

void SdSheetController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    // Adds a captioned row and returns its empty value label, which setDeviceState fills later.
    const auto row = [&](const char* captionKey) {
        auto* value = new QLabel(this);
        form->addRow(new QLabel(localized(captionKey), this), value);
        return value;
    };
    m_sdState = row(KOV_KEY("DeviceState_SdState_Lab"));
    m_sdFreeSpace = row(KOV_KEY("DeviceState_SdFree_Lab"));
    m_sdTotalSpace = row(KOV_KEY("DeviceState_SdTotal_Lab"));
    m_ftpServer = new QLabel(this);
    form->addRow(QString(), m_ftpServer);
    m_sdFormatButton = new QPushButton(localized(KOV_KEY("SD_Format")), this);
    connect(m_sdFormatButton, &QPushButton::clicked, this, [this] { onFormat(); });
    form->addRow(QString(), m_sdFormatButton);
    m_msgTf = new QLabel(this);
    form->addRow(QString(), m_msgTf);
}

int SdSheetController::getPlatform(int model) { return CommonModel::getPlatform(model); }

QString SdSheetController::stringFromSdCardState(int state)
{
    return DeviceStateViewController::stringFromSdCardState(state);
}

QString SdSheetController::stringFromKUnitSpace(const char* text, std::size_t size)
{
    return DeviceStateViewController::stringFromKUnitSpace(text, size);
}

QString SdSheetController::ftpServerText(const IpInfo& info)
{
    return QStringLiteral("FTP Server:[ ftp://%1:%2]").arg(safetyText(info.ip)).arg(kCardFtpPort);
}

void SdSheetController::showModel(int model)
{
    setModel(model);
    // The model is recorded even when it is unknown, but m_platform and the button then keep their
    // earlier state.
    if (model < 1)
        return;
    m_platform = getPlatform(model);
    if (m_sdFormatButton)
        m_sdFormatButton->setVisible(m_platform == kFormattingPlatform);
}

void SdSheetController::fetch()
{
    QPointer<SdSheetController> self(this);
    fetchWith<Reading>(
        [self](const RequestContext& context) -> std::optional<Reading> {
            const auto ability = context.center.abilityOfDevice(&context.device, context.channel);
            // Missing capabilities give model 0, which is handled below like any other model under
            // 1.
            const int model = ability ? int(ability->model) : 0;
            std::fprintf(stderr, "sd card: model = %d\n", model);
            // Widgets may be touched only on the main thread, so the model is posted there; the
            // QPointer covers a pane closed in the meantime. This happens even if the reads below
            // fail.
            DispatchQueue::main().async([self, model] {
                if (self)
                    self->showModel(model);
            });
            Reading reading;
            // Returns a reading with knownModel false rather than nullopt, so that the answer
            // handler runs and can show its own message.
            if (model < 1)
                return reading;
            reading.knownModel = true;
            // Both reads are needed. If the first fails, the second is not sent and the pane keeps
            // its old values.
            if (!CameraConfig::get(context, NET_CFG_DEV_STATE, reading.state)
                || !CameraConfig::get(context, NET_CFG_IP_INFO, reading.ipInfo))
                return std::nullopt;
            return reading;
        },
        [this](Reading& reading) {
            if (!reading.knownModel) {
                alert(localized(KOV_KEY("KOV_Failed_Get_Settings")),
                    localized(KOV_KEY("MotionDetect_NoipcORnosupportprivacymasking")));
                return;
            }
            // Must come before setDeviceState, which builds the FTP text from m_ipInfo.
            m_ipInfo = reading.ipInfo;
            setDeviceState(reading.state);
        });
}

void SdSheetController::push() { }

void SdSheetController::setDeviceState(const DevState& state)
{
    m_deviceState = state;
    if (m_sdState)
        m_sdState->setText(stringFromSdCardState(state.sdState));
    // The field's size goes along because the space text sits in a fixed-size array.
    if (m_sdFreeSpace)
        m_sdFreeSpace->setText(stringFromKUnitSpace(state.sdFreeSpace, sizeof state.sdFreeSpace));
    if (m_sdTotalSpace)
        m_sdTotalSpace->setText(stringFromKUnitSpace(state.sdTotalSpace, sizeof state.sdTotalSpace));
    if (m_ftpServer)
        m_ftpServer->setText(ftpServerText(m_ipInfo));
}

void SdSheetController::onFormat()
{
    AdminDialogs::Alert question;
    question.message = localized(
        KOV_KEY("Please confirm you want to format SD card, The files in SD card will be deleted!"));
    question.style = AdminDialogs::Style::Warning;
    question.buttons = { localized(KOV_KEY("Cancel")), localized(KOV_KEY("OK")) };
    // 1 is the position of OK in the list above; Cancel is 0.
    if (AdminDialogs::shared().confirm(window(), question) == 1)
        format();
}

void SdSheetController::format()
{
    // The notice stays up while the command runs and is cleared on success and failure alike.
    if (m_msgTf)
        m_msgTf->setText(localized(KOV_KEY("Formating,Do not power off,Please wait")));
    // Shared ending for both outcomes. The notice is cleared before the alert appears, so the user
    // doesn't see "please wait" next to the result.
    const auto done = [this](bool formatted) {
        if (m_msgTf)
            m_msgTf->clear();
        alert(localized(formatted ? KOV_KEY("Format SD card success") : KOV_KEY("Failed to format SD card")),
            QString());
        // The card is empty now: show its new space.
        if (formatted)
            fetch();
    };
    // Each callback holds its own copy of done, so neither refers to a local of this method after
    // it has returned.
    pushWith<bool>(
        CameraConfig::commanding(NET_CFG_SD_FORMAT), [done](bool&) { done(true); }, [done] { done(false); });
}
