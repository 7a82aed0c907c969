#pragma once

// The camera's FTP pane: the server the camera uploads to (address, port, transfer mode,
// user and password), read and written as FtpConfig with NET_CFG_FTP, and a test of the
// entered settings (NET_CFG_FTP_TEST). Saved texts are percent-escaped (urlNeedEncode)
// and must fit their record fields after it, the port must be 1 to 65535; a test sends
// the texts as UTF-8 cut to their fields. Models without FTP get the not-supported cover.
// The recorder's FTP pane derives from this one: it replaces fetch, push and
// urlNeedEncode and the test's I/O, and reuses the rest. Main thread.

#include "admin/SettingViewController.h"
#include "core/helpers/XStringFomatter.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <optional>

class FtpViewController : public SettingViewController {
    Q_OBJECT
public:
    enum Check : int {
        CheckOK = 0,
        CheckPort = 1, // outside 1..65535
        CheckTextTooLong = 2, // a text that does not fit its record field as it is stored
    };
    static constexpr int kMaxAddress = 127;
    static constexpr int kMaxPortDigits = 5;
    static constexpr int kMaxName = 63;
    static const QString kUserPattern;
    static const QString kPasswordPattern;

    explicit FtpViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "FTP_FTP"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // YES: texts are percent-escaped when saved and unescaped when shown.
    virtual bool urlNeedEncode() const { return true; }
    // The mode pop-up's titles; the index is the record's mode.
    static QStringList ftpModes();
    // 0, or the first of 1 (port) and 2 (a text that does not fit).
    int checkInputValid() const;
    virtual QString errMsg(int code) const;

    FtpConfig ftpConfigFromUI() const;
    FtpConfig ftpConfigFromUITest() const;
    void setFtpConfig(const FtpConfig& config);
    FtpConfig ftpConfig() const { return m_ftpConfig; }
    void updateFtpUI();

    // The test button: no request without an address; one test at a time.
    void testFtp();
    void performTestFtp(QPushButton* button);
    // The I/O of a test of `record` (run on the global queue): the text to show.
    using TestIo = std::function<QString(DispatchCenter&, const CDevice&)>;
    virtual TestIo performTestFtpIo(const FtpConfig& record) const;
    // The outcome text of a test reply (nothing: the request failed).
    static QString testOutcome(const std::optional<QByteArray>& reply);

    // ---- Outlets (not owned)
    QLineEdit* ftpAddr() const { return m_ftpAddr; }
    QLineEdit* ftpPort() const { return m_ftpPort; }
    QLineEdit* ftpUserName() const { return m_ftpUserName; }
    QLineEdit* ftpPassword() const { return m_ftpPassword; }
    QComboBox* ftpMode() const { return m_ftpMode; }
    QLabel* ftpTip() const { return m_ftpTip; }
    QLabel* ftpTestResult() const { return m_ftpTestResult; }
    QPushButton* testButton() const { return m_testButton; }

protected:
    void loadView() override;
    QString shownText(const char* field, std::size_t size) const;
    std::optional<QByteArray> storedText(const QString& text) const;
    QString text(const QLineEdit* field) const { return field ? field->text() : QString(); }

private:
    void showTestOutcome(QPushButton* button, const QString& outcome);

    FtpConfig m_ftpConfig {};
    QPointer<QLineEdit> m_ftpAddr, m_ftpPort, m_ftpUserName, m_ftpPassword;
    QPointer<QComboBox> m_ftpMode;
    QPointer<QLabel> m_ftpTip, m_ftpTestResult;
    QPointer<QPushButton> m_testButton;
};
