#pragma once

// The camera's NAA pane: one popup (off, on). The read (NET_CFG_NAA) answers XML in a
// 1024-byte buffer: "result" 0 shows the switch with "enable" and the support tip,
// "result" -3 hides it behind the not-supported tip; any other answer leaves the pane as
// it was. Save writes the popup's index as one int32. Main thread.

#include "settings/camera/CameraSwitchViewController.h"

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

class NAAViewController : public CameraSwitchViewController {
    Q_OBJECT
public:
    explicit NAAViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "NAA_Title"
    void fetch() override; // getNAA
    void push() override; // setNAA
    void setSubView();
    // Reads a reply of the NAA code (up to its first NUL).
    void onGetConfig(const QByteArray& reply);

    QLabel* naaLab() const { return m_naaLab; }
    QComboBox* naaButton() const { return m_naaButton; }
    QLabel* noSupportNAALab() const { return m_noSupportNAALab; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QPointer<QLabel> m_naaLab;
    QPointer<QComboBox> m_naaButton;
    QPointer<QLabel> m_noSupportNAALab;
};
