#include "settings/recorder/NVRSmtpViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/camera/NetViewController.h"
#include "settings/recorder/RecorderConfig.h"

const QString NVRSmtpViewController::kEmptySlot = QStringLiteral("#");

NVRSmtpViewController::NVRSmtpViewController(const QString& nibName, QWidget* parent)
    : SmtpViewController(nibName, parent)
{
}

QString NVRSmtpViewController::redefineReciver(const QString& receivers)
{
    QStringList parts = receivers.split(QLatin1Char(','));
    for (QString& part : parts) {
        if (part.isEmpty())
            part = kEmptySlot;
    }
    return parts.join(QLatin1Char(','));
}

void NVRSmtpViewController::fetch()
{
    fetchWith<SMTPConfig>(
        [](const RequestContext& context) -> std::optional<SMTPConfig> {
            const auto reply = RecorderConfig::get(context, NVR_CFG_SMTP);
            if (!reply)
                return std::nullopt;
            SMTPConfig c {};
            c.isEnable = reply->intValue(QStringLiteral("isEnable"));
            c.port = reply->intValue(QStringLiteral("port"));
            c.isNeedAuth = reply->intValue(QStringLiteral("isNeedAuthen"));
            c.tls = reply->intValue(QStringLiteral("isEnableSSL"));
            // Texts outside ASCII cannot be shown or written back whole: a failed read.
            bool ascii = reply->copyTexts(
                { { QStringLiteral("server"), c.server }, { QStringLiteral("username"), c.user },
                    { QStringLiteral("password"), c.password }, { QStringLiteral("sender"), c.sender } });
            QStringList receivers;
            for (int i = 1; i <= kReceivers; ++i) {
                // An empty slot's mark is shown as the empty field it stands for.
                const QString receiver = reply->text(QStringLiteral("reciever%1").arg(i));
                receivers.append(receiver == kEmptySlot ? QString() : receiver);
            }
            RecorderReply joined({ { QStringLiteral("r"), receivers.join(QLatin1Char(',')) } });
            ascii = joined.copyText(QStringLiteral("r"), c.reciever) && ascii;
            if (!ascii)
                return std::nullopt;
            return c;
        },
        [this](SMTPConfig& config) { setSmtpConfig(config); });
}

void NVRSmtpViewController::push()
{
    int code = checkSmtpFmtInvalid();
    if (code == CheckOK)
        code = checkTextsFit();
    SMTPConfig config = smtpConfigFromUI();
    const QByteArray receivers = redefineReciver(joinedReceivers()).toLatin1();
    // The list with its marks must fit as well: it is refused, never cut.
    if (code == CheckOK && std::size_t(receivers.size()) >= sizeof config.reciever)
        code = CheckTextTooLong;
    if (code != CheckOK) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), errMsg(code));
        return;
    }
    NetViewController::putText(config.reciever, receivers);
    pushWith<bool>(
        [config](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::set(context, NVR_CFG_SMTP, config))
                return std::nullopt;
            return true;
        },
        {});
}

QString NVRSmtpViewController::recorderTestOutcome(const std::optional<RecorderReply>& reply)
{
    if (reply && reply->contains(QStringLiteral("testResult"))
        && reply->intValue(QStringLiteral("testResult")) == 0)
        return QString();
    return KOVLocalizedString(QStringLiteral("Failed"));
}

SmtpViewController::TestIo NVRSmtpViewController::performTestSmtp(const SMTPConfig&) const
{
    // The recorder tests what it has stored: nothing of the form is sent.
    return [](DispatchCenter& center, const CDevice& device) {
        const SettingViewController::RequestContext context { center, device, 0 };
        return recorderTestOutcome(RecorderConfig::exchange(context, NVR_CFG_SMTP_TEST));
    };
}
