/*
 * Edits a camera's FTP settings and tries them out against the server. A fetch stores the record
 * and fills the fields through setFtpConfig; Save checks the fields, builds a new record from them
 * and writes it. The test takes its own record from the fields without saving it, sends it from
 * the global queue and returns to the main queue to show the outcome. Texts cross between record
 * and fields through shownText and storedText, except in the test record, which carries them as
 * typed.
 */
#include "settings/camera/FtpViewController.h"

#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/NetViewController.h"
#include "settings/camera/PercentEscaping.h"
#include "settings/camera/RecordText.h"

#include <QFormLayout>
#include <QHBoxLayout>

#include <cstdio>

// Both patterns end in * and so accept an empty text, which lets a field be cleared while editing.
const QString FtpViewController::kUserPattern = QStringLiteral(R"(^[0-9a-zA-Z_@$*\-,.#!]*$)");
// The ranges follow ASCII order and step around single characters: !-% stops before &, '-/ resumes
// after it, and :-< with >-@ leaves out =. Space and the square brackets are excluded too.
const QString FtpViewController::kPasswordPattern = QStringLiteral(R"(^[0-9a-zA-Z!-%'-/:-<>-@{-~^-`\\]*$)");

namespace {
constexpr int kHighestPort = 65535;
}

FtpViewController::FtpViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString FtpViewController::description() const { return KOVLocalizedString(QStringLiteral("FTP_FTP")); }

std::uint64_t FtpViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

QStringList FtpViewController::ftpModes()
{
    // The order is part of the record format: a title's index is the value kept in
    // FtpConfig::mode, so 0 is PASV and 1 is PORT. Reordering the titles would change what gets
    // written.
    return { KOVLocalizedString(QStringLiteral("PASV")), KOVLocalizedString(QStringLiteral("PORT")) };
}

void FtpViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    const auto field = [this, form](const char* captionKey) {
        auto* edit = new QLineEdit(this);
        edit->setFixedWidth(NetViewController::kFieldWidth);
        form->addRow(new QLabel(KOVLocalizedString(QLatin1String(captionKey)), this), edit);
        return edit;
    };
    m_ftpAddr = field(KOV_KEY("FTP_Server"));
    m_ftpPort = field(KOV_KEY("FTP_Port"));
    m_ftpMode = new QComboBox(this);
    m_ftpMode->setFixedWidth(NetViewController::kFieldWidth);
    setControlWithTitles(m_ftpMode, ftpModes());
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("FTP_Mode")), this), m_ftpMode);
    m_ftpUserName = field(KOV_KEY("FTP_User"));
    m_ftpPassword = field(KOV_KEY("FTP_Password"));
    m_ftpPassword->setEchoMode(QLineEdit::Password);
    m_testButton = new QPushButton(KOVLocalizedString(QStringLiteral("FTP_Test")), this);
    connect(m_testButton, &QPushButton::clicked, this, [this] { testFtp(); });
    m_ftpTip = new QLabel(this);
    m_ftpTip->setStyleSheet(QStringLiteral("color: red"));
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_testButton);
    testRow->addWidget(m_ftpTip);
    form->addRow(QString(), testRow);
    m_ftpTestResult = new QLabel(this);
    m_ftpTestResult->setWordWrap(true);
    form->addRow(QString(), m_ftpTestResult);

    // QLineEdit does not take ownership of a validator, so each formatter is created with its
    // field as the parent.
    auto* address = new XStringFomatter(m_ftpAddr);
    address->setMaxLength(kMaxAddress);
    address->setCharSet(QStringLiteral("&="));
    address->setNegate(true);
    m_ftpAddr->setValidator(address);
    // These rules only restrict what can be typed. The port pattern still admits an empty text or
    // 0, which is why checkInputValid tests the range again before a save.
    const struct {
        QLineEdit* field;
        int maxLength;
        QString pattern;
    } rules[] = {
        { m_ftpPort, kMaxPortDigits, QStringLiteral("^[0-9]*$") },
        { m_ftpUserName, kMaxName, kUserPattern },
        { m_ftpPassword, kMaxName, kPasswordPattern },
    };
    for (const auto& r : rules) {
        auto* formatter = new XStringFomatter(r.field);
        formatter->setMaxLength(r.maxLength);
        formatter->setRegex(r.pattern);
        r.field->setValidator(formatter);
    }
}

QString FtpViewController::errMsg(int code) const
{
    switch (code) {
    case CheckOK:
        return KOVLocalizedString(QStringLiteral("KOV_Success"));
    case CheckPort:
        return KOVLocalizedString(QStringLiteral("Net_Invalid_Port"));
    case CheckTextTooLong:
        return KOVLocalizedString(QStringLiteral("Net_Text_Too_Long"));
    default:
        return KOVLocalizedString(QStringLiteral("KOV_Unknowerror"));
    }
}

QString FtpViewController::shownText(const char* field, std::size_t size) const
{
    // Kind and urlNeedEncode() must match those in storedText; otherwise a text would be saved
    // under another escaping rule than the one it was shown by.
    return PercentEscaping::shown(safetyText(field, size), PercentEscaping::Kind::Ftp, urlNeedEncode());
}

std::optional<QByteArray> FtpViewController::storedText(const QString& shown) const
{
    return PercentEscaping::stored(shown, PercentEscaping::Kind::Ftp, urlNeedEncode());
}

void FtpViewController::setFtpConfig(const FtpConfig& config)
{
    m_ftpConfig = config;
    updateFtpUI();
}

void FtpViewController::updateFtpUI()
{
    const FtpConfig& c = m_ftpConfig;
    if (m_ftpPort)
        m_ftpPort->setText(QString::number(c.ftpPort));
    // A mode outside the list selects nothing instead of a wrong entry. With two titles, a mode of
    // 2 gives index -1, and ftpConfigFromUI then falls back to the 2 held in m_ftpConfig.
    if (m_ftpMode)
        m_ftpMode->setCurrentIndex(c.mode >= 0 && c.mode < m_ftpMode->count() ? c.mode : -1);
    if (m_ftpAddr)
        m_ftpAddr->setText(shownText(c.ftpAddr, sizeof c.ftpAddr));
    if (m_ftpUserName)
        m_ftpUserName->setText(shownText(c.userName, sizeof c.userName));
    if (m_ftpPassword)
        m_ftpPassword->setText(shownText(c.password, sizeof c.password));
}

int FtpViewController::checkInputValid() const
{
    const int port = IntegerText::intValue(text(m_ftpPort));
    // 1 and 65535 pass, 0 and 65536 do not. The port is tested before the texts, so it is the
    // error reported when both are wrong.
    if (port < 1 || port > kHighestPort)
        return CheckPort;
    const struct {
        QString shown;
        std::size_t size;
    } texts[] = {
        { text(m_ftpAddr), sizeof m_ftpConfig.ftpAddr },
        { text(m_ftpUserName), sizeof m_ftpConfig.userName },
        { text(m_ftpPassword), sizeof m_ftpConfig.password },
    };
    for (const auto& t : texts) {
        const auto stored = storedText(t.shown);
        // The length is measured on the stored form in bytes, not on the characters typed, since
        // escaping and UTF-8 can make it longer. Using >= keeps a byte for the NUL: a 64-byte
        // field would take at most 63. A text that has no stored form is reported the same way.
        if (!stored || std::size_t(stored->size()) >= t.size)
            return CheckTextTooLong;
    }
    return CheckOK;
}

FtpConfig FtpViewController::ftpConfigFromUI() const
{
    FtpConfig c {};
    c.ftpPort = static_cast<uint32_t>(IntegerText::intValue(text(m_ftpPort)));
    // A mode the pop-up lacks goes back as it was read.
    c.mode = m_ftpMode && m_ftpMode->currentIndex() >= 0 ? m_ftpMode->currentIndex() : m_ftpConfig.mode;
    const struct {
        QString shown;
        char* field;
        std::size_t size;
    } texts[] = {
        { text(m_ftpAddr), c.ftpAddr, sizeof c.ftpAddr },
        { text(m_ftpUserName), c.userName, sizeof c.userName },
        { text(m_ftpPassword), c.password, sizeof c.password },
    };
    for (const auto& t : texts) {
        // The record starts zeroed, so a text without a stored form leaves its field empty. On the
        // save path checkInputValid has already turned such a text away.
        if (const auto stored = storedText(t.shown))
            NetViewController::putText(t.field, t.size, *stored);
    }
    return c;
}

FtpConfig FtpViewController::ftpConfigFromUITest() const
{
    // Port and mode are kept from the normal record; the three texts are then overwritten with the
    // typed UTF-8, cut to fit, in place of their stored form.
    FtpConfig c = ftpConfigFromUI();
    RecordText::putUtf8Cut(c.ftpAddr, text(m_ftpAddr));
    RecordText::putUtf8Cut(c.userName, text(m_ftpUserName));
    RecordText::putUtf8Cut(c.password, text(m_ftpPassword));
    return c;
}

void FtpViewController::fetch()
{
    SettingViewController::fetch();
    std::fprintf(stderr, "model = %d\n", model());
    // Models without the service get the cover and no request, so the fields and m_ftpConfig stay
    // as they were.
    if (CameraConfig::lacksNetworkServices(model())) {
        showNotSupportedCover(QStringLiteral("FTP_Nosupport_FTP"));
        return;
    }
    fetchWith<FtpConfig>(
        CameraConfig::reading<FtpConfig>(NET_CFG_FTP), [this](FtpConfig& config) { setFtpConfig(config); });
}

void FtpViewController::push()
{
    const int code = checkInputValid();
    if (code != CheckOK) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), errMsg(code));
        return;
    }
    // The record is built here, before the request is queued, because it reads widgets. The fields
    // already show what was sent, so success needs no refresh; m_ftpConfig keeps the record last
    // read.
    pushWith<FtpConfig>(CameraConfig::writing(NET_CFG_FTP, ftpConfigFromUI()), [](FtpConfig&) {});
}

QString FtpViewController::testOutcome(const std::optional<QByteArray>& reply)
{
    const QString timeOut = KOVLocalizedString(QStringLiteral("KOV_TimeOut"));
    if (!reply)
        return timeOut;
    // A reply that is no XML, or lacks either verdict, says nothing of the server.
    const auto values = XMLHelper::parserCGIXml(*reply, nullptr);
    if (!values || !values->contains(QStringLiteral("result"))
        || !values->contains(QStringLiteral("testResult")))
        return timeOut;
    const int result = IntegerText::intValue(values->value(QStringLiteral("result")));
    const int testResult = IntegerText::intValue(values->value(QStringLiteral("testResult")));
    // testResult decides first and result counts only when it is 0. For example, testResult -2
    // gives the connection error whatever result says, while testResult 0 with result 5 shows the
    // reply's own errorMsg. A code outside 0 to -4 yields an empty text, which blanks the result
    // line.
    switch (testResult) {
    case 0:
        return result == 0 ? KOVLocalizedString(QStringLiteral("KOV_Success"))
                           : values->value(QStringLiteral("errorMsg"));
    case -1:
        return KOVLocalizedString(QStringLiteral("IDS_BS_FTP_ADDR_FORMAT_ERROR"));
    case -2:
        return KOVLocalizedString(QStringLiteral("IDS_BS_FTP_CONNECT_ERROR"));
    case -3:
        return KOVLocalizedString(QStringLiteral("IDS_BS_FTP_LOGIN_ERROR"));
    case -4:
        return KOVLocalizedString(QStringLiteral("IDS_BS_FTP_DIR_ERROR"));
    default:
        return QString();
    }
}

void FtpViewController::testFtp() { performTestFtp(m_testButton); }

// Common ending of each test, which undoes what performTestFtp set at its start: the button is
// enabled again and the waiting tip cleared. Both the early exit and the queued path must come
// through here, or the button would stay disabled.
void FtpViewController::showTestOutcome(QPushButton* button, const QString& outcome)
{
    if (m_ftpTestResult)
        m_ftpTestResult->setText(outcome);
    if (button)
        button->setEnabled(true);
    if (m_ftpTip)
        m_ftpTip->clear();
}

void FtpViewController::performTestFtp(QPushButton* button)
{
    if (button)
        button->setEnabled(false);
    if (m_ftpTip)
        m_ftpTip->setText(KOVLocalizedString(QStringLiteral("KOV_Please_Waitting")));
    if (text(m_ftpAddr).isEmpty()) {
        showTestOutcome(button, KOVLocalizedString(QStringLiteral("FTP_Serveraddress_NULL")));
        return;
    }
    // The record is taken on the main thread, and the device is copied, so the queued work depends
    // neither on widgets nor on the pane's own device object.
    TestIo io = performTestFtpIo(ftpConfigFromUITest());
    std::shared_ptr<const CDevice> device = this->device() ? this->device()->copy() : nullptr;
    DispatchCenter* center = &dispatchCenter();
    // The pane or the button may be destroyed while the test is running. The guarded pointers are
    // only passed along on the global queue and are dereferenced back on the main queue, where a
    // vanished pane drops the outcome.
    QPointer<FtpViewController> self(this);
    QPointer<QPushButton> sender(button);
    DispatchQueue::global().async([self, sender, io = std::move(io), device, center] {
        // With no device nothing is sent, and the outcome is the same time-out text as for a
        // missing reply.
        const QString outcome = device && io ? io(*center, *device) : testOutcome(std::nullopt);
        DispatchQueue::main().async([self, sender, outcome] {
            if (self)
                self->showTestOutcome(sender, outcome);
        });
    });
}

FtpViewController::TestIo FtpViewController::performTestFtpIo(const FtpConfig& record) const
{
    // The closure holds the record by value and does not capture the pane, so it can still run
    // after the pane is gone.
    return [record](DispatchCenter& center, const CDevice& device) {
        return testOutcome(CameraConfig::test(center, device, NET_CFG_FTP_TEST, record));
    };
}
