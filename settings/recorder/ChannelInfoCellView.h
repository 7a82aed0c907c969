#pragma once

// The editor of one recorder channel in the channel table: the channel's display name
// (or "None"), the protocols the camera offers, its name, address and web port (read
// only) and the login user name and password, which take at most 127 printable ASCII
// characters. The password is never filled from the record. Main thread.

#include "sdk/include/TarvexNetSDK.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ChannelInfoCellView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLogin = 127;

    explicit ChannelInfoCellView(QWidget* parent = nullptr);

    // Keeps a copy of `entry` and shows it.
    void setChnInfo(const NvrChannelEntry& entry);
    const NvrChannelEntry& chnInfo() const { return m_chnInfo; }
    // The edited entry: the chosen protocol as a one-bit product type, the login fields.
    NvrChannelEntry chnInfoFromUI() const;
    // The protocol names of the application resource "Protocols", loaded once.
    static const QStringList& protocols();

    QLabel* textField() const { return m_textField; }
    QComboBox* protocolBtn() const { return m_protocolBtn; }
    QLineEdit* devNameTF() const { return m_devNameTF; }
    QLineEdit* urlTF() const { return m_urlTF; }
    QLineEdit* webPortTF() const { return m_webPortTF; }
    QLineEdit* usernameTF() const { return m_usernameTF; }
    QLineEdit* passwordTF() const { return m_passwordTF; }

private:
    void updateChannelInfoUI();

    NvrChannelEntry m_chnInfo {};
    QPointer<QLabel> m_textField;
    QPointer<QComboBox> m_protocolBtn;
    QPointer<QLineEdit> m_devNameTF;
    QPointer<QLineEdit> m_urlTF;
    QPointer<QLineEdit> m_webPortTF;
    QPointer<QLineEdit> m_usernameTF;
    QPointer<QLineEdit> m_passwordTF;
};
