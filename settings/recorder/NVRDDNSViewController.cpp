/*
 * Adapts the camera's DDNS pane to a recorder: the base class keeps the controls, and this code
 * replaces how they are read, written and labelled. fetch() turns the recorder's reply into a
 * DDNSConfig and hands it to the base's setter. push() goes the other way: it checks the texts,
 * takes one DDNSConfig from the controls and sends that.
 */
#include "settings/recorder/NVRDDNSViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/recorder/RecorderConfig.h"

// The star lets an empty password match; a space, a double quote or a letter outside ASCII does
// not.
const QString NVRDDNSViewController::kRecorderPasswordPattern
    = QStringLiteral(R"(^[0-9a-zA-Z~!@#$%^&*()_+{}<>?`;',./\-\\]*$)");

NVRDDNSViewController::NVRDDNSViewController(const QString& nibName, QWidget* parent)
    : DDNSViewController(nibName, parent)
{
}

void NVRDDNSViewController::updateServerUI()
{
    // The base runs first, so the lengths and patterns set below are the ones that stay.
    DDNSViewController::updateServerUI();
    if (auto* user = ddnsUserNameFmt()) {
        user->setMaxLength(kMaxText);
        user->setRegex(kUserNamePattern);
    }
    if (auto* password = ddnsPasswordFmt()) {
        password->setMaxLength(kMaxText);
        password->setRegex(kRecorderPasswordPattern);
    }
    // The captions go; the fields name themselves instead.
    const struct {
        QLabel* caption;
        QLineEdit* field;
    } rows[] = { { userNameText(), ddnsUserName() }, { passwordText(), ddnsPassword() } };
    for (const auto& row : rows) {
        if (row.caption)
            row.caption->hide();
        // A hidden label keeps its text, so the caption can still be read here. A field without a
        // caption keeps its own placeholder.
        if (row.caption && row.field)
            row.field->setPlaceholderText(row.caption->text());
    }
}

void NVRDDNSViewController::fetch()
{
    fetchWith<DDNSConfig>(
        [](const RequestContext& context) -> std::optional<DDNSConfig> {
            const auto reply = RecorderConfig::get(context, NVR_CFG_DDNS);
            if (!reply)
                return std::nullopt;
            DDNSConfig c {};
            c.isEnable = reply->intValue(QStringLiteral("isEnable"));
            c.ddnsServer = reply->intValue(QStringLiteral("server"));
            // Texts outside ASCII cannot be shown or written back whole: a failed read.
            if (!reply->copyTexts({ { QStringLiteral("hostName"), c.hostName },
                    { QStringLiteral("userName"), c.user }, { QStringLiteral("passWord"), c.password },
                    { QStringLiteral("factoryddns"), c.factoryDDNS } }))
                return std::nullopt;
            return c;
        },
        [this](DDNSConfig& config) { setDdnsConfig(config); });
}

void NVRDDNSViewController::push()
{
    // No provider check: an empty host is the recorder's to judge. A text that does not
    // fit its field is refused, never cut.
    const NetCheckResult check = checkTextsFit();
    if (check != NetCheckOK) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), errMsg(check));
        return;
    }
    // Captured by value, so edits made while the request runs do not change what is sent.
    const DDNSConfig config = ddnsConfigFromUI();
    pushWith<bool>(
        [config](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::set(context, NVR_CFG_DDNS, config))
                return std::nullopt;
            return true;
        },
        {});
}
