/*
 * Edits, saves and tests mail settings through SMTPConfig records. A fetched record goes through
 * setSmtpConfig into m_smtpConfig and on into the controls; a save runs the other way, from the
 * controls through two checks and smtpConfigFromUI to the camera. Texts pass shownText when read
 * and storedText when saved. A test builds its own record with smtpConfigFromUITest, does its I/O
 * on the global queue and brings the result text back to the main queue. m_smtpEnable and
 * m_isNeedAuthen mirror the checkbox and the authentication pop-up.
 */
#include "settings/camera/SmtpViewController.h"

#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/NetViewController.h"
#include "settings/camera/PercentEscaping.h"
#include "settings/camera/PopUpTags.h"
#include "settings/camera/RecordText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRegularExpression>

#include <cstdio>

// The star also accepts an empty text, so the field can be cleared. Colons, slashes and spaces are
// refused, which leaves no room for a scheme or a port in front of or behind the host.
const QString SmtpViewController::kServerPattern = QStringLiteral(R"(^[a-z0-9A-Z@_.\-]*$)");
// The server's characters plus $ and *.
const QString SmtpViewController::kNamePattern = QStringLiteral(R"(^[0-9a-zA-Z@_.$*\-]*$)");
// The ranges follow ASCII order: !-# covers ! " #, '-* covers ' ( ) *, ,-/ covers , - . /, :-<
// covers : ; < and >-@ covers > ? @. Left out are the space and $ % & + = [ ] ^.
const QString SmtpViewController::kPasswordPattern
    = QStringLiteral(R"(^[0-9a-zA-Z!-#'-*,-/:-<>-@~{-}`_\\]*$)");
const QString SmtpViewController::kAddressPattern
    = QStringLiteral(R"(^\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*$)");

namespace {

// Must equal the size of m_smtpReciever and the number of receivers listed for setSmtpFmt in
// loadView; a larger value would index past the array.
constexpr int kReceivers = 4;

bool isAddress(const QString& text)
{
    // Compiled once, on the first call. The pattern is anchored at both ends, so a match covers
    // the text and not just a part of it.
    static const QRegularExpression pattern(SmtpViewController::kAddressPattern);
    return pattern.match(text).hasMatch();
}

} // namespace

SmtpViewController::SmtpViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString SmtpViewController::description() const { return KOVLocalizedString(QStringLiteral("Smtp_Smtp")); }

std::uint64_t SmtpViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

// Receivers are numbered from 1, as in their captions: 1 is m_smtpReciever[0] and 4 is
// m_smtpReciever[3]. Other numbers give null, and so does a receiver that is not built yet, so
// callers test the result.
MailTextField* SmtpViewController::smtpReciever(int number) const
{
    return number >= 1 && number <= kReceivers ? m_smtpReciever[number - 1].data() : nullptr;
}

void SmtpViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    // Gives a line edit the common width and a captioned row, then returns it so that creation and
    // assignment fit in one statement.
    const auto field = [this, form](QLineEdit* edit, const char* captionKey) {
        edit->setFixedWidth(NetViewController::kFieldWidth);
        form->addRow(new QLabel(KOVLocalizedString(QLatin1String(captionKey)), this), edit);
        return edit;
    };
    m_enableButton = new QCheckBox(KOVLocalizedString(QStringLiteral("Smtp_Enable")), this);
    connect(m_enableButton, &QCheckBox::toggled, this, [this](bool on) { m_smtpEnable = on; });
    form->addRow(QString(), m_enableButton);
    m_smtpServerAddr = field(new QLineEdit(this), KOV_KEY("Smtp_Server"));
    m_smtpPort = field(new QLineEdit(this), KOV_KEY("Smtp_Port"));
    m_smtpTls = new QComboBox(this);
    m_smtpTls->setFixedWidth(NetViewController::kFieldWidth);
    PopUpTags::fill(m_smtpTls,
        { { KOVLocalizedString(QStringLiteral("None")), 0 }, { QStringLiteral("SSL"), 1 },
            { QStringLiteral("TLS"), 2 } });
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("Smtp_Security")), this), m_smtpTls);
    m_smtpNeedAuth = new QComboBox(this);
    m_smtpNeedAuth->setFixedWidth(NetViewController::kFieldWidth);
    setControlWithTitles(m_smtpNeedAuth,
        { KOVLocalizedString(QStringLiteral("Smtp_No_Auth")),
            KOVLocalizedString(QStringLiteral("Smtp_Auth")) });
    // Connected after the titles are in, so filling the pop-up does not run this. The two login
    // fields are created further down, hence the null tests.
    connect(m_smtpNeedAuth, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_isNeedAuthen = index == 1;
        for (QLineEdit* f : { m_smtpUserName.data(), m_smtpPassword.data() }) {
            if (f)
                f->setEnabled(m_isNeedAuthen);
        }
    });
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("Smtp_Authentication")), this), m_smtpNeedAuth);
    m_smtpUserName = field(new QLineEdit(this), KOV_KEY("Smtp_User"));
    m_smtpPassword = field(new QLineEdit(this), KOV_KEY("Smtp_Password"));
    m_smtpPassword->setEchoMode(QLineEdit::Password);
    m_smtpSender = new MailTextField(this);
    field(m_smtpSender, KOV_KEY("Smtp_Sender"));
    for (int i = 0; i < kReceivers; ++i) {
        m_smtpReciever[i] = new MailTextField(this);
        m_smtpReciever[i]->setFixedWidth(NetViewController::kFieldWidth);
        form->addRow(
            new QLabel(
                QStringLiteral("%1 %2").arg(KOVLocalizedString(QStringLiteral("Smtp_Receiver"))).arg(i + 1),
                this),
            m_smtpReciever[i]);
    }
    m_testButton = new QPushButton(KOVLocalizedString(QStringLiteral("Smtp_Test")), this);
    connect(m_testButton, &QPushButton::clicked, this, [this] { testSmtp(); });
    m_smptTip = new QLabel(this);
    m_smptTip->setStyleSheet(QStringLiteral("color: red"));
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_testButton);
    testRow->addWidget(m_smptTip);
    form->addRow(QString(), testRow);
    m_smtpTestResult = new QLabel(this);
    m_smtpTestResult->setWordWrap(true);
    form->addRow(QString(), m_smtpTestResult);

    const struct {
        QLineEdit* field;
        int maxLength;
        const QString& pattern;
    } rules[] = {
        { m_smtpServerAddr, kMaxName, kServerPattern },
        { m_smtpPassword, kMaxPassword, kPasswordPattern },
    };
    for (const auto& r : rules) {
        auto* formatter = new XStringFomatter(r.field);
        formatter->setMaxLength(r.maxLength);
        formatter->setRegex(r.pattern);
        r.field->setValidator(formatter);
    }
    // The user name and the receivers share one rule, set by setSmtpFmt; the server and the
    // password have their own limits and patterns above.
    for (QLineEdit* f : { m_smtpUserName.data(), static_cast<QLineEdit*>(m_smtpReciever[0].data()),
             static_cast<QLineEdit*>(m_smtpReciever[1].data()),
             static_cast<QLineEdit*>(m_smtpReciever[2].data()),
             static_cast<QLineEdit*>(m_smtpReciever[3].data()) }) {
        auto* formatter = new XStringFomatter(f);
        setSmtpFmt(formatter);
        f->setValidator(formatter);
    }
    // Has to come after the login fields exist. If the pop-up already stands at index 0,
    // setCurrentIndex emits no signal, so it is the loop inside setIsNeedAuthen that disables
    // them.
    setIsNeedAuthen(false);
}

void SmtpViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    // The sender and receivers offer their mail-domain completions themselves (MailTextField).
}

void SmtpViewController::setSmtpFmt(XStringFomatter* formatter)
{
    if (!formatter)
        return;
    formatter->setMaxLength(kMaxName);
    formatter->setRegex(kNamePattern);
}

// Stores the flag before touching the checkbox, so it is right even without one. If the state
// changes, toggled writes the same value again.
void SmtpViewController::setSmtpEnable(bool enable)
{
    m_smtpEnable = enable;
    if (m_enableButton)
        m_enableButton->setChecked(enable);
}

// Does the same work as the pop-up's own handler, because currentIndexChanged fires only when the
// index really changes and the fields must match the flag in either case.
void SmtpViewController::setIsNeedAuthen(bool need)
{
    m_isNeedAuthen = need;
    if (m_smtpNeedAuth)
        m_smtpNeedAuth->setCurrentIndex(need ? 1 : 0);
    for (QLineEdit* f : { m_smtpUserName.data(), m_smtpPassword.data() }) {
        if (f)
            f->setEnabled(need);
    }
}

// Turns a Check code into the text push shows in its alert. It is virtual, so a subclass can word
// codes differently; a code outside the enum gets the unknown-error text.
QString SmtpViewController::errMsg(int code) const
{
    switch (code) {
    case CheckOK:
        return KOVLocalizedString(QStringLiteral("KOV_Success"));
    case CheckServer:
        return KOVLocalizedString(QStringLiteral("Net_Server_Format_Error"));
    case CheckPort:
        return KOVLocalizedString(QStringLiteral("Net_Invalid_Port"));
    case CheckUserName:
        return KOVLocalizedString(QStringLiteral("Smtp_Usrename_Format_Error"));
    case CheckPassword:
        return KOVLocalizedString(QStringLiteral("Smtp_Password_Format_Error"));
    case CheckSender:
        return KOVLocalizedString(QStringLiteral("Smtp_Sender_Format_Error"));
    case CheckReceiver:
        return KOVLocalizedString(QStringLiteral("Smtp_Receiver_Format_Error"));
    case CheckTextTooLong:
        return KOVLocalizedString(QStringLiteral("Net_Text_Too_Long"));
    default:
        return KOVLocalizedString(QStringLiteral("KOV_Unknowerror"));
    }
}

// This and storedText pass the same kind and the same virtual urlNeedEncode, so a subclass that
// switches escaping off changes reading and saving together.
QString SmtpViewController::shownText(const char* field, std::size_t size) const
{
    return PercentEscaping::shown(safetyText(field, size), PercentEscaping::Kind::Mail, urlNeedEncode());
}

std::optional<QByteArray> SmtpViewController::storedText(const QString& text) const
{
    return PercentEscaping::stored(text, PercentEscaping::Kind::Mail, urlNeedEncode());
}

// Empty receivers keep their place: with only the first one filled in, the result is its text
// followed by three commas. Splitting at the commas therefore puts each address back into the
// field it came from.
QString SmtpViewController::joinedReceivers() const
{
    QStringList receivers;
    for (int i = 1; i <= kReceivers; ++i)
        receivers.append(smtpReciever(i) ? smtpReciever(i)->text() : QString());
    return receivers.join(QLatin1Char(','));
}

void SmtpViewController::setSmtpConfig(const SMTPConfig& config)
{
    m_smtpConfig = config;
    updateSmtpConfigUI();
}

// Fills the controls from m_smtpConfig. Any nonzero isEnable checks the box, while only an
// isNeedAuth of exactly 1 selects authentication.
void SmtpViewController::updateSmtpConfigUI()
{
    const SMTPConfig& c = m_smtpConfig;
    setSmtpEnable(c.isEnable != 0);
    setIsNeedAuthen(c.isNeedAuth == 1);
    if (m_smtpPort)
        m_smtpPort->setText(QString::number(c.port));
    PopUpTags::selectItemWithTag(m_smtpTls, c.tls);
    // The text is unescaped first and split afterwards. split keeps empty parts, so ",x,," fills
    // the second receiver and clears the other three.
    const QStringList receivers = shownText(c.reciever, sizeof c.reciever).split(QLatin1Char(','));
    for (int i = 0; i < kReceivers && i < receivers.size(); ++i)
        m_smtpReciever[i]->setText(receivers.at(i));
    if (m_smtpSender)
        m_smtpSender->setText(shownText(c.sender, sizeof c.sender));
    if (m_smtpServerAddr)
        m_smtpServerAddr->setText(shownText(c.server, sizeof c.server));
    if (m_smtpUserName)
        m_smtpUserName->setText(shownText(c.user, sizeof c.user));
    if (m_smtpPassword)
        m_smtpPassword->setText(shownText(c.password, sizeof c.password));
}

// Checks the sender first, then the receivers in order, and returns the code of the first failure.
// Empty fields pass, so a record without a sender or receivers is accepted here.
int SmtpViewController::checkSmtpFmtInvalid() const
{
    const QString sender = m_smtpSender ? m_smtpSender->text() : QString();
    if (!sender.isEmpty() && !isAddress(sender))
        return CheckSender;
    for (int i = 1; i <= kReceivers; ++i) {
        const QString receiver = smtpReciever(i) ? smtpReciever(i)->text() : QString();
        if (!receiver.isEmpty() && !isAddress(receiver))
            return CheckReceiver;
    }
    return CheckOK;
}

// Measures the bytes after escaping, which the typing limits do not bound. The receivers are
// measured as one joined text: four of 63 characters and three commas already make 4 * 63 + 3 =
// 255 characters before any escaping.
int SmtpViewController::checkTextsFit() const
{
    const QString texts[] = { joinedReceivers(), m_smtpSender ? m_smtpSender->text() : QString(),
        m_smtpServerAddr ? m_smtpServerAddr->text() : QString(),
        m_smtpUserName ? m_smtpUserName->text() : QString(),
        m_smtpPassword ? m_smtpPassword->text() : QString() };
    // In the same order as texts; entry i of one belongs to entry i of the other.
    const std::size_t sizes[] = { sizeof m_smtpConfig.reciever, sizeof m_smtpConfig.sender,
        sizeof m_smtpConfig.server, sizeof m_smtpConfig.user, sizeof m_smtpConfig.password };
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const auto stored = storedText(texts[i]);
        // A size equal to the field's is refused too, which keeps one byte for the terminating
        // zero: a field of n bytes takes at most n - 1.
        if (!stored || std::size_t(stored->size()) >= sizes[i])
            return CheckTextTooLong;
    }
    return CheckOK;
}

SMTPConfig SmtpViewController::smtpConfigFromUI() const
{
    // Starts from zeros and not from m_smtpConfig, so a text that cannot be stored leaves an empty
    // field instead of the one read earlier.
    SMTPConfig c {};
    c.isEnable = m_smtpEnable ? 1 : 0;
    // A pop-up with no selection has index -1, which max turns into 0, no authentication.
    c.isNeedAuth = m_smtpNeedAuth ? std::max(0, m_smtpNeedAuth->currentIndex()) : 0;
    c.port = IntegerText::intValue(m_smtpPort ? m_smtpPort->text() : QString());
    c.tls = PopUpTags::selectedTag(m_smtpTls, m_smtpConfig.tls);
    const struct {
        QString text;
        char* field;
        std::size_t size;
    } texts[] = {
        { joinedReceivers(), c.reciever, sizeof c.reciever },
        { m_smtpSender ? m_smtpSender->text() : QString(), c.sender, sizeof c.sender },
        { m_smtpServerAddr ? m_smtpServerAddr->text() : QString(), c.server, sizeof c.server },
        { m_smtpUserName ? m_smtpUserName->text() : QString(), c.user, sizeof c.user },
        { m_smtpPassword ? m_smtpPassword->text() : QString(), c.password, sizeof c.password },
    };
    for (const auto& t : texts) {
        // storedText may give nothing, and the field then stays zeroed. push runs checkTextsFit
        // first, so a save does not get here with such a text.
        if (const auto stored = storedText(t.text))
            NetViewController::putText(t.field, t.size, *stored);
    }
    return c;
}

// Takes the numbers and flags from the save record and replaces its five texts with unescaped
// ones. Nothing is refused for its length here; long texts are cut.
SMTPConfig SmtpViewController::smtpConfigFromUITest() const
{
    SMTPConfig c = smtpConfigFromUI();
    // Clears the escaped texts first, so that none of their bytes can remain behind a shorter
    // unescaped text.
    std::memset(c.reciever, 0, sizeof c.reciever);
    std::memset(c.sender, 0, sizeof c.sender);
    std::memset(c.server, 0, sizeof c.server);
    std::memset(c.user, 0, sizeof c.user);
    std::memset(c.password, 0, sizeof c.password);
    RecordText::putUtf8Cut(c.reciever, joinedReceivers());
    RecordText::putUtf8Cut(c.sender, m_smtpSender ? m_smtpSender->text() : QString());
    RecordText::putUtf8Cut(c.server, m_smtpServerAddr ? m_smtpServerAddr->text() : QString());
    RecordText::putUtf8Cut(c.user, m_smtpUserName ? m_smtpUserName->text() : QString());
    // The password as the decimal values of its UTF-16 code units: "abc" is "97,98,99".
    QStringList codes;
    for (const QChar ch : m_smtpPassword ? m_smtpPassword->text() : QString())
        codes.append(QString::number(ch.unicode()));
    // Sixteen characters of kPasswordPattern need at most three digits each and fifteen commas
    // between them, 16 * 3 + 15 = 63 bytes.
    RecordText::putUtf8Cut(c.password, codes.join(QLatin1Char(',')));
    return c;
}

void SmtpViewController::fetch()
{
    SettingViewController::fetch();
    std::fprintf(stderr, "smtp model = %d\n", model());
    // These models get the cover and no request is sent.
    if (CameraConfig::lacksNetworkServices(model())) {
        showNotSupportedCover(QStringLiteral("FTP_Nosupport_Mail"));
        return;
    }
    fetchWith<SMTPConfig>(CameraConfig::reading<SMTPConfig>(NET_CFG_SMTP),
        [this](SMTPConfig& config) { setSmtpConfig(config); });
}

// Checks addresses before lengths and reports only the first failure; nothing is sent in that
// case. The record is built on this thread, before the request is handed over, and the empty reply
// handler leaves m_smtpConfig as last read.
void SmtpViewController::push()
{
    int code = checkSmtpFmtInvalid();
    if (code == CheckOK)
        code = checkTextsFit();
    if (code != CheckOK) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), errMsg(code));
        return;
    }
    pushWith<SMTPConfig>(CameraConfig::writing(NET_CFG_SMTP, smtpConfigFromUI()), [](SMTPConfig&) {});
}

QString SmtpViewController::URLDecodedString(const QString& text)
{
    return PercentEscaping::unescape(text.toUtf8(), PercentEscaping::Kind::Mail).value_or(text);
}

// An empty result means success, which testSmtp relies on. A missing reply and one that does not
// parse both give the time-out text. Success needs both result and testResult to be 0; otherwise
// the unescaped errorMsg is preferred, and without one the raw result value is shown.
QString SmtpViewController::testOutcome(const std::optional<QByteArray>& reply)
{
    const auto values = reply ? XMLHelper::parserCGIXml(*reply, nullptr) : std::nullopt;
    if (!values)
        return KOVLocalizedString(QStringLiteral("KOV_TimeOut"));
    std::fprintf(stderr, "dict = %d entries\n", int(values->size()));
    const QString result = values->value(QStringLiteral("result"));
    if (IntegerText::intValue(result) == 0
        && IntegerText::intValue(values->value(QStringLiteral("testResult"))) == 0)
        return QString();
    if (values->contains(QStringLiteral("errorMsg")))
        return URLDecodedString(values->value(QStringLiteral("errorMsg")));
    return result;
}

// The returned function holds its own copy of the record and does not use this object, so it can
// run on the global queue after the pane is gone. A subclass replaces this to send the test
// another way.
SmtpViewController::TestIo SmtpViewController::performTestSmtp(const SMTPConfig& record) const
{
    return [record](DispatchCenter& center, const CDevice& device) {
        return testOutcome(CameraConfig::test(center, device, NET_CFG_SMTP_TEST, record));
    };
}

void SmtpViewController::testSmtp()
{
    // Disabled until the result arrives, so clicks cannot start a second test meanwhile.
    if (m_testButton)
        m_testButton->setEnabled(false);
    if (m_smptTip)
        m_smptTip->setText(KOVLocalizedString(QStringLiteral("KOV_Please_Waitting")));
    // The controls are read here, on the main thread; the queued block below works only on the
    // record and the device copy.
    TestIo io = performTestSmtp(smtpConfigFromUITest());
    std::shared_ptr<const CDevice> device = this->device() ? this->device()->copy() : nullptr;
    DispatchCenter* center = &dispatchCenter();
    // Tested only on the main queue, where widgets are destroyed, so the pane cannot vanish
    // between the test and its use.
    QPointer<SmtpViewController> self(this);
    DispatchQueue::global().async([self, io = std::move(io), device, center] {
        // Without a device no request is made, and the missing reply becomes the time-out text.
        const QString outcome = device && io ? io(*center, *device) : testOutcome(std::nullopt);
        DispatchQueue::main().async([self, outcome] {
            if (!self)
                return;
            if (self->m_testButton)
                self->m_testButton->setEnabled(true);
            if (self->m_smptTip)
                self->m_smptTip->clear();
            if (!self->m_smtpTestResult)
                return;
            // Success is decided first. The hint about an empty server address replaces the
            // reported text only when the test failed, and it looks at the field as it is now, not
            // as it was when the test began.
            if (outcome.isEmpty())
                self->m_smtpTestResult->setText(KOVLocalizedString(QStringLiteral("KOV_Success")));
            else if (self->m_smtpServerAddr && self->m_smtpServerAddr->text().isEmpty())
                self->m_smtpTestResult->setText(
                    KOVLocalizedString(QStringLiteral("Smtp_Serveraddress_NULL")));
            else
                self->m_smtpTestResult->setText(outcome);
        });
    });
}
