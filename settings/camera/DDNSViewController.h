#pragma once

// The camera's DDNS pane: the camera's factory DDNS domain, whether DDNS is on, an
// outside provider with its host name, user and password, read and written as
// DDNSConfig with NET_CFG_DDNS (no reconnection follows), and a way back to the factory
// DDNS. The camera's texts are percent-escaped on the way in and unescaped when shown
// (urlNeedEncode); the recorder's DDNS pane derives from this one, passes its texts
// unchanged and has no restore button. Main thread.

#include "core/helpers/XStringFomatter.h"
#include "settings/camera/NetViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

class DDNSViewController : public NetViewController {
    Q_OBJECT
public:
    // The longest user name and password the fields take.
    static constexpr int kMaxUserName = 20;
    static constexpr int kMaxPassword = 12;
    static const QString kUserNamePattern;
    static const QString kPasswordPattern;

    explicit DDNSViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "DDNS_DDNS"
    void fetch() override;
    void push() override;

    // YES: texts are percent-escaped when written and unescaped when shown.
    virtual bool urlNeedEncode() const { return true; }
    // NO: the restore button is shown.
    virtual bool hideRestoreToFactory() const { return false; }

    // The providers in pop-up order; the index is the record's ddnsServer.
    static QStringList ddnsServers();

    void setDdnsConfig(const DDNSConfig& config);
    DDNSConfig ddnsConfig() const { return m_ddnsConfig; }
    // Shows the stored record.
    virtual void updateDDNSUI();
    // Fills the host, user and password fields from the stored record when the provider
    // shown is the one it holds, else empties them.
    virtual void updateServerUI();
    // The pop-up's action.
    void ddnsServerOption();
    // The restore button's action: back to the factory DDNS, then Save.
    void restoreToFactory();

    // 0, or the first of 11 (no host), 12 (no user), 13 (no password) while DDNS is on
    // with a provider chosen.
    NetCheckResult checkInputValid() const;
    // 14 when the host, user or password is not ASCII or does not fit its record field
    // (after its escaping when urlNeedEncode); else 0.
    NetCheckResult checkTextsFit() const;
    // The stored record with the controls' values.
    DDNSConfig ddnsConfigFromUI();

    bool ddnsEnable() const { return m_ddnsEnable; }
    void setDdnsEnable(bool enable);
    bool serverEnable() const { return m_serverEnable; }
    void setServerEnable(bool enable);

    // ---- Outlets (not owned)
    QComboBox* ddnsServer() const { return m_ddnsServer; }
    QLineEdit* hostName() const { return m_hostName; }
    QLineEdit* ddnsUserName() const { return m_ddnsUserName; }
    QLineEdit* ddnsPassword() const { return m_ddnsPassword; }
    QLabel* factoryDDNS() const { return m_factoryDDNS; }
    QLabel* thridDDNSLab() const { return m_thridDDNSLab; }
    QPushButton* restoreToFactoryBtn() const { return m_restoreToFactoryBtn; }
    QLabel* userNameText() const { return m_userNameText; }
    QLabel* passwordText() const { return m_passwordText; }
    QCheckBox* ddnsEnableButton() const { return m_enableButton; }
    XStringFomatter* ddnsUserNameFmt() const { return m_ddnsUserNameFmt; }
    XStringFomatter* ddnsPasswordFmt() const { return m_ddnsPasswordFmt; }
    // Fills the pop-up with the providers.
    void setDdnsServer(QComboBox* popup);
    // Limit the user name to kMaxUserName and the password to kMaxPassword characters of
    // their patterns.
    void setDdnsUserNameFmt(XStringFomatter* formatter);
    void setDdnsPasswordFmt(XStringFomatter* formatter);

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

    // The provider shown: the pop-up's, or the stored one when the pop-up shows none (a
    // provider the camera reported that the list lacks).
    int selectedServer() const;
    // A record text as shown: ASCII and, when urlNeedEncode, unescaped; empty otherwise.
    QString shownText(const char* field, std::size_t size) const;
    // A field's text as stored; nothing when it cannot be.
    std::optional<QByteArray> storedText(const QString& text) const;

private:
    DDNSConfig m_ddnsConfig {};
    bool m_ddnsEnable = false;
    bool m_serverEnable = false;
    QPointer<QComboBox> m_ddnsServer;
    QPointer<QLineEdit> m_hostName, m_ddnsUserName, m_ddnsPassword;
    QPointer<QLabel> m_factoryDDNS, m_thridDDNSLab, m_userNameText, m_passwordText;
    QPointer<QPushButton> m_restoreToFactoryBtn;
    QPointer<QCheckBox> m_enableButton;
    QPointer<XStringFomatter> m_ddnsUserNameFmt, m_ddnsPasswordFmt;
};
