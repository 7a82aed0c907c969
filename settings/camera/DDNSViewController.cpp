/*
 * Turns a DDNSConfig record into controls and the controls back into a record. A read ends in
 * setDdnsConfig(), which keeps the record and fills the controls; push() checks the input,
 * overlays the controls' values on a copy of the record and hands that to the write. The kept
 * record does more than fill the pane: it supplies a provider number the pop-up cannot show, the
 * field sizes for the length check, and the provider whose texts may be displayed.
 * restoreToFactory() clears the controls and then takes the same way out through push().
 */
#include "settings/camera/DDNSViewController.h"

#include "core/helpers/XStringFomatter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/PercentEscaping.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

// Both patterns end in "*", so an empty text matches and a field can be cleared; the length limits
// are set separately on the formatters.
const QString DDNSViewController::kUserNamePattern = QStringLiteral(R"(^[0-9a-zA-Z@.$*\-_]*$)");
const QString DDNSViewController::kPasswordPattern
    = QStringLiteral(R"(^[0-9a-zA-Z~!@#$%^*()_+{}<>?`;',./\-\\]*$)");

DDNSViewController::DDNSViewController(const QString& nibName, QWidget* parent)
    : NetViewController(nibName, parent)
{
}

QString DDNSViewController::description() const { return KOVLocalizedString(QStringLiteral("DDNS_DDNS")); }

// The position is the number written to the camera: 0 is none, 3 is "no-ip". An entry inserted in
// the middle would give the stored numbers after it another meaning, so the order has to stay.
QStringList DDNSViewController::ddnsServers()
{
    return { KOVLocalizedString(QStringLiteral("None")), KOVLocalizedString(QStringLiteral("Oray")),
        QStringLiteral("3322"), QStringLiteral("no-ip"), QStringLiteral("DynDns") };
}

void DDNSViewController::loadView()
{
    auto* form = paneForm(this);
    m_enableButton = new QCheckBox(KOVLocalizedString(QStringLiteral("DDNS_Enable")), this);
    // toggled() also fires when code changes the box, so m_ddnsEnable follows both the operator
    // and setDdnsEnable().
    connect(m_enableButton, &QCheckBox::toggled, this, [this](bool on) { m_ddnsEnable = on; });
    form->addRow(QString(), m_enableButton);
    m_factoryDDNS = new QLabel(this);
    m_factoryDDNS->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("DDNS_Factory")), this), m_factoryDDNS);
    m_restoreToFactoryBtn = new QPushButton(KOVLocalizedString(QStringLiteral("DDNS_Restore")), this);
    connect(m_restoreToFactoryBtn, &QPushButton::clicked, this, [this] { restoreToFactory(); });
    form->addRow(QString(), m_restoreToFactoryBtn);
    m_thridDDNSLab = new QLabel(this);
    form->addRow(m_thridDDNSLab);
    auto* popup = new QComboBox(this);
    popup->setFixedWidth(kFieldWidth);
    // activated() fires only for the operator's choice. Setting the index from a record therefore
    // does not run ddnsServerOption().
    connect(popup, &QComboBox::activated, this, [this] { ddnsServerOption(); });
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("DDNS_Server")), this), popup);
    setDdnsServer(popup);
    m_hostName = addField(form, QStringLiteral(KOV_KEY("DDNS_Host")));
    m_userNameText = new QLabel(KOVLocalizedString(QStringLiteral("DDNS_User")), this);
    m_ddnsUserName = new QLineEdit(this);
    m_ddnsUserName->setFixedWidth(kFieldWidth);
    form->addRow(m_userNameText, m_ddnsUserName);
    m_passwordText = new QLabel(KOVLocalizedString(QStringLiteral("DDNS_Password")), this);
    m_ddnsPassword = new QLineEdit(this);
    m_ddnsPassword->setEchoMode(QLineEdit::Password);
    m_ddnsPassword->setFixedWidth(kFieldWidth);
    form->addRow(m_passwordText, m_ddnsPassword);
    // The formatters come after the two line edits because their setters attach a validator only
    // to a field that already exists.
    setDdnsUserNameFmt(new XStringFomatter(this));
    setDdnsPasswordFmt(new XStringFomatter(this));
    // The text fields stay locked until a record or the pop-up names an outside provider.
    setServerEnable(false);
}

void DDNSViewController::viewDidLoad()
{
    NetViewController::viewDidLoad();
    if (m_restoreToFactoryBtn && hideRestoreToFactory())
        m_restoreToFactoryBtn->hide();
    if (m_thridDDNSLab)
        m_thridDDNSLab->setText(KOVLocalizedString(QStringLiteral("Third_Party_DDNS")));
}

void DDNSViewController::setDdnsServer(QComboBox* popup)
{
    m_ddnsServer = popup;
    setControlWithTitles(popup, ddnsServers());
}

// With a null formatter only the member changes; the field keeps the validator it has.
void DDNSViewController::setDdnsUserNameFmt(XStringFomatter* formatter)
{
    m_ddnsUserNameFmt = formatter;
    if (!formatter)
        return;
    formatter->setMaxLength(kMaxUserName);
    formatter->setRegex(kUserNamePattern);
    if (m_ddnsUserName)
        m_ddnsUserName->setValidator(formatter);
}

void DDNSViewController::setDdnsPasswordFmt(XStringFomatter* formatter)
{
    m_ddnsPasswordFmt = formatter;
    if (!formatter)
        return;
    formatter->setMaxLength(kMaxPassword);
    formatter->setRegex(kPasswordPattern);
    if (m_ddnsPassword)
        m_ddnsPassword->setValidator(formatter);
}

void DDNSViewController::setDdnsEnable(bool enable)
{
    // Set directly as well, since setChecked() emits nothing when the box is already in that
    // state, and the box may be missing.
    m_ddnsEnable = enable;
    if (m_enableButton)
        m_enableButton->setChecked(enable);
}

// Locks only the three texts. The pop-up stays usable, as choosing a provider there is what
// unlocks them.
void DDNSViewController::setServerEnable(bool enable)
{
    m_serverEnable = enable;
    for (QLineEdit* f : { hostName(), ddnsUserName(), ddnsPassword() }) {
        if (f)
            f->setEnabled(enable);
    }
}

// Keeps an unlisted provider intact: if the camera reports 7, the five-entry pop-up has index -1,
// so 7 is returned here and written back by the next save.
int DDNSViewController::selectedServer() const
{
    const int index = m_ddnsServer ? m_ddnsServer->currentIndex() : -1;
    return index >= 0 ? index : m_ddnsConfig.ddnsServer;
}

QString DDNSViewController::shownText(const char* field, std::size_t size) const
{
    return PercentEscaping::shown(safetyText(field, size), PercentEscaping::Kind::Ddns, urlNeedEncode());
}

std::optional<QByteArray> DDNSViewController::storedText(const QString& text) const
{
    return PercentEscaping::stored(text, PercentEscaping::Kind::Ddns, urlNeedEncode());
}

void DDNSViewController::setDdnsConfig(const DDNSConfig& config)
{
    m_ddnsConfig = config;
    updateDDNSUI();
}

void DDNSViewController::updateDDNSUI()
{
    const DDNSConfig& c = m_ddnsConfig;
    if (m_factoryDDNS)
        m_factoryDDNS->setText(safetyText(c.factoryDDNS));
    // The index has to be set before updateServerUI(), which compares the selected provider with
    // the record.
    if (m_ddnsServer) {
        // A provider the list lacks selects nothing (and is kept, see selectedServer).
        m_ddnsServer->setCurrentIndex(
            c.ddnsServer >= 0 && c.ddnsServer < m_ddnsServer->count() ? c.ddnsServer : -1);
    }
    setDdnsEnable(c.isEnable != 0);
    // Any number above 0 unlocks the texts, including one that the list lacks.
    setServerEnable(c.ddnsServer > 0);
    if (m_hostName)
        m_hostName->setText(shownText(c.hostName, sizeof c.hostName));
    updateServerUI();
}

void DDNSViewController::updateServerUI()
{
    // The stored texts belong to the stored provider. With 2 in the record, choosing 3 empties the
    // fields, and going back to 2 shows the record's texts again, not what was typed in between.
    const bool reported = selectedServer() == m_ddnsConfig.ddnsServer;
    const struct {
        QLineEdit* field;
        const char* text;
        std::size_t size;
    } fields[] = {
        { hostName(), m_ddnsConfig.hostName, sizeof m_ddnsConfig.hostName },
        { ddnsUserName(), m_ddnsConfig.user, sizeof m_ddnsConfig.user },
        { ddnsPassword(), m_ddnsConfig.password, sizeof m_ddnsConfig.password },
    };
    for (const auto& f : fields) {
        if (f.field)
            f.field->setText(reported ? shownText(f.text, f.size) : QString());
    }
}

void DDNSViewController::ddnsServerOption()
{
    setServerEnable(m_ddnsServer && m_ddnsServer->currentIndex() > 0);
    updateServerUI();
}

NetCheckResult DDNSViewController::checkInputValid() const
{
    // Uses the pop-up's own index, not selectedServer(), so an unlisted provider (-1) passes
    // without its texts being required, as does none (0). The order of the checks below decides
    // which missing entry is reported first.
    const int index = m_ddnsServer ? m_ddnsServer->currentIndex() : -1;
    if (!m_ddnsEnable || index <= 0)
        return NetCheckOK;
    if (!m_hostName || m_hostName->text().isEmpty())
        return NetCheckNoDomain;
    if (!m_ddnsUserName || m_ddnsUserName->text().isEmpty())
        return NetCheckNoUser;
    if (!m_ddnsPassword || m_ddnsPassword->text().isEmpty())
        return NetCheckNoPassword;
    return NetCheckOK;
}

NetCheckResult DDNSViewController::checkTextsFit() const
{
    const struct {
        const QLineEdit* field;
        std::size_t size;
    } fields[] = {
        { m_hostName, sizeof m_ddnsConfig.hostName },
        { m_ddnsUserName, sizeof m_ddnsConfig.user },
        { m_ddnsPassword, sizeof m_ddnsConfig.password },
    };
    for (const auto& f : fields) {
        const auto stored = storedText(f.field ? f.field->text() : QString());
        // The ">=" leaves room for the terminating NUL: a 32-byte field takes at most 31 bytes.
        // The size is counted after escaping, so a text within the field's character limit can
        // still be refused. This check applies even while DDNS is off.
        if (!stored || std::size_t(stored->size()) >= f.size)
            return NetCheckTextTooLong;
    }
    return NetCheckOK;
}

DDNSConfig DDNSViewController::ddnsConfigFromUI()
{
    // Starting from the stored record preserves whatever in it has no control here.
    DDNSConfig c = m_ddnsConfig;
    if (m_factoryDDNS)
        putText(c.factoryDDNS, m_factoryDDNS->text().toLatin1());
    c.ddnsServer = selectedServer();
    c.isEnable = m_ddnsEnable ? 1 : 0;
    const struct {
        const QLineEdit* field;
        char* text;
        std::size_t size;
    } fields[] = {
        { m_hostName, c.hostName, sizeof c.hostName },
        { m_ddnsUserName, c.user, sizeof c.user },
        { m_ddnsPassword, c.password, sizeof c.password },
    };
    // A text that cannot be stored leaves the record's old value in the copy. push() has already
    // refused such a text through checkTextsFit(); a caller that uses this method directly has to
    // check for itself.
    for (const auto& f : fields) {
        if (const auto stored = storedText(f.field ? f.field->text() : QString()))
            putText(f.text, f.size, *stored);
    }
    return c;
}

void DDNSViewController::fetch()
{
    fetchWith<DDNSConfig>(CameraConfig::reading<DDNSConfig>(NET_CFG_DDNS),
        [this](DDNSConfig& config) { setDdnsConfig(config); });
}

void DDNSViewController::push()
{
    // Missing entries are reported before texts that are too long, and either one ends the save
    // with an alert before any write is started.
    NetCheckResult check = checkInputValid();
    if (check == NetCheckOK)
        check = checkTextsFit();
    if (check != NetCheckOK) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), errMsg(check));
        return;
    }
    // The stored record stays as read: the pop-up is still compared with the provider read.
    pushWith<DDNSConfig>(CameraConfig::writing(NET_CFG_DDNS, ddnsConfigFromUI()), [](DDNSConfig&) {});
}

void DDNSViewController::restoreToFactory()
{
    // Refused before anything is cleared: a pane that read nothing has no factory domain to send.
    if (refusesPush())
        return;
    for (QLineEdit* f : { hostName(), ddnsUserName(), ddnsPassword() }) {
        if (f)
            f->clear();
    }
    // Setting the pop-up by code does not trigger its action, so the clearing and locking are done
    // by hand here.
    setServerEnable(false);
    if (m_ddnsServer)
        m_ddnsServer->setCurrentIndex(0);
    // With index 0, checkInputValid() accepts the empty fields whether DDNS is on or off; the
    // enable state is sent as the box shows it. The kept record is untouched, so choosing the old
    // provider again brings its texts back until the next read.
    push();
}
