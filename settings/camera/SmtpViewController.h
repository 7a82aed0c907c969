#pragma once

// The camera's mail pane: whether the camera sends mail, the SMTP server with its port,
// security and login, the sender and up to four receivers, read and written as
// SMTPConfig with NET_CFG_SMTP, and a test of the entered settings (NET_CFG_SMTP_TEST).
// Saved texts are percent-escaped (urlNeedEncode) and must fit their record fields after
// it; a test sends them as UTF-8, the password as the decimal values of its characters.
// Models without mail get the not-supported cover. The recorder's mail pane derives from
// this one: it replaces fetch, push, performTestSmtp and urlNeedEncode and reuses the
// rest. Main thread.

#include "admin/SettingViewController.h"
#include "core/helpers/XStringFomatter.h"
#include "core/widgets/MailTextField.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>

class SmtpViewController : public SettingViewController {
    Q_OBJECT
public:
    // The codes of the input checks (0 accepted).
    enum Check : int {
        CheckOK = 0,
        CheckServer = 1,
        CheckPort = 2,
        CheckUserName = 3,
        CheckPassword = 4,
        CheckSender = 5,
        CheckReceiver = 6,
        CheckTextTooLong = 7, // a text that does not fit its record field as it is stored
    };
    static const QString kServerPattern;
    static const QString kNamePattern; // user and receivers
    static const QString kPasswordPattern;
    static const QString kAddressPattern; // a whole mail address
    static constexpr int kMaxName = 63;
    static constexpr int kMaxPassword = 16;

    explicit SmtpViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Smtp_Smtp"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // YES: texts are percent-escaped when saved and unescaped when shown.
    virtual bool urlNeedEncode() const { return true; }
    // 0, 5 for a bad sender, 6 for the first bad receiver.
    int checkSmtpFmtInvalid() const;
    // 7 when a text of the save record does not fit its field as stored; else 0.
    int checkTextsFit() const;
    virtual QString errMsg(int code) const;

    // The record to save: every text that fits its field as stored (others stay empty).
    SMTPConfig smtpConfigFromUI() const;
    // The record to test: texts in UTF-8 cut to their fields, the password in decimals.
    SMTPConfig smtpConfigFromUITest() const;
    void setSmtpConfig(const SMTPConfig& config);
    SMTPConfig smtpConfig() const { return m_smtpConfig; }
    void updateSmtpConfigUI();

    // The test button: one test at a time, its outcome in smtpTestResult.
    void testSmtp();
    // The I/O of a test of `record` (run on the global queue): the empty text on success,
    // else the text to show.
    using TestIo = std::function<QString(DispatchCenter&, const CDevice&)>;
    virtual TestIo performTestSmtp(const SMTPConfig& record) const;
    // The outcome of a camera's test reply (nothing: the request failed).
    static QString testOutcome(const std::optional<QByteArray>& reply);
    // Percent escapes to their UTF-8 characters, then "+" to spaces; the text as it came
    // when it holds a malformed escape.
    static QString URLDecodedString(const QString& text);

    bool smtpEnable() const { return m_smtpEnable; }
    void setSmtpEnable(bool enable);
    bool isNeedAuthen() const { return m_isNeedAuthen; }
    void setIsNeedAuthen(bool need);

    // ---- Outlets (not owned)
    QCheckBox* smtpEnableButton() const { return m_enableButton; }
    QLineEdit* smtpServerAddr() const { return m_smtpServerAddr; }
    QLineEdit* smtpPort() const { return m_smtpPort; }
    QLineEdit* smtpUserName() const { return m_smtpUserName; }
    QLineEdit* smtpPassword() const { return m_smtpPassword; }
    QComboBox* smtpNeedAuth() const { return m_smtpNeedAuth; }
    QComboBox* smtpTls() const { return m_smtpTls; }
    MailTextField* smtpSender() const { return m_smtpSender; }
    MailTextField* smtpReciever(int number) const; // 1 to 4
    QLabel* smtpTestResult() const { return m_smtpTestResult; }
    QLabel* smptTip() const { return m_smptTip; }
    QPushButton* testButton() const { return m_testButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    // The formatters' rules.
    static void setSmtpFmt(XStringFomatter* formatter);
    // A record text as shown: ASCII, unescaped when urlNeedEncode; empty otherwise.
    QString shownText(const char* field, std::size_t size) const;
    // A text as stored; nothing when it cannot be.
    std::optional<QByteArray> storedText(const QString& text) const;
    QString joinedReceivers() const;

private:
    SMTPConfig m_smtpConfig {};
    bool m_smtpEnable = false;
    bool m_isNeedAuthen = false;
    QPointer<QCheckBox> m_enableButton;
    QPointer<QLineEdit> m_smtpServerAddr, m_smtpPort, m_smtpUserName, m_smtpPassword;
    QPointer<QComboBox> m_smtpNeedAuth, m_smtpTls;
    QPointer<MailTextField> m_smtpSender;
    QPointer<MailTextField> m_smtpReciever[4];
    QPointer<QLabel> m_smtpTestResult, m_smptTip;
    QPointer<QPushButton> m_testButton;
};
