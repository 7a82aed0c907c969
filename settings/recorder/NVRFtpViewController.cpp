/*
 * Reads, saves and tests a recorder's FTP settings behind the camera pane's form. A fetch turns
 * the XML reply into an FtpConfig for setFtpConfig; a save checks the form, builds the record with
 * ftpConfigFromUI and sends it under the same code. The test takes no value from the form, so an
 * edit counts in it only once it has been saved.
 */
#include "settings/recorder/NVRFtpViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/recorder/NVRSmtpViewController.h"
#include "settings/recorder/RecorderConfig.h"

NVRFtpViewController::NVRFtpViewController(const QString& nibName, QWidget* parent)
    : FtpViewController(nibName, parent)
{
}

void NVRFtpViewController::fetch()
{
    fetchWith<FtpConfig>(
        [](const RequestContext& context) -> std::optional<FtpConfig> {
            const auto reply = RecorderConfig::get(context, NVR_CFG_FTP);
            if (!reply)
                return std::nullopt;
            // Zero-filled, so a member the reply does not supply reaches setFtpConfig as zero.
            FtpConfig c {};
            c.ftpPort = uint32_t(reply->intValue(QStringLiteral("ftpPort")));
            c.mode = reply->intValue(QStringLiteral("ftpMode"));
            // Texts outside ASCII cannot be shown or written back whole: a failed read.
            if (!reply->copyTexts({ { QStringLiteral("ftpAddr"), c.ftpAddr },
                    { QStringLiteral("ftpuser"), c.userName }, { QStringLiteral("ftppwd"), c.password } }))
                return std::nullopt;
            return c;
        },
        [this](FtpConfig& config) { setFtpConfig(config); });
}

void NVRFtpViewController::push()
{
    // The port and every text must fit the record: refused, never cut.
    const int code = checkInputValid();
    if (code != CheckOK) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), errMsg(code));
        return;
    }
    // The request captures this copy by value, so typing that goes on after Save does not alter
    // the record being sent.
    const FtpConfig config = ftpConfigFromUI();
    pushWith<bool>(
        [config](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::set(context, NVR_CFG_FTP, config))
                return std::nullopt;
            return true;
        },
        {});
}

FtpViewController::TestIo NVRFtpViewController::performTestFtpIo(const FtpConfig&) const
{
    // The recorder tests what it has stored: nothing of the form is sent.
    return [](DispatchCenter& center, const CDevice& device) {
        // The returned function captures nothing of the pane and makes its context from its own
        // arguments.
        const SettingViewController::RequestContext context { center, device, 0 };
        const QString outcome
            = NVRSmtpViewController::recorderTestOutcome(RecorderConfig::exchange(context, NVR_CFG_FTP_TEST));
        // An empty outcome counts as success; other text is passed on unchanged.
        return outcome.isEmpty() ? KOVLocalizedString(QStringLiteral("KOV_Success")) : outcome;
    };
}
