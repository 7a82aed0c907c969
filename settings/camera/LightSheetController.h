#pragma once

// The camera's status-light pane: one popup whose item tags are the light's values.
// Only a camera whose capability record has isEnableLedOnOff 1 is read (NET_CFG_STATUS_LED,
// XML in 1024 bytes: "result" 0 and "isEnable" select the item of that tag); any other
// shows the not-supported text without a request. Save writes the selected tag. Main thread.

#include "settings/camera/CameraSwitchViewController.h"

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

class LightSheetController : public CameraSwitchViewController {
    Q_OBJECT
public:
    explicit LightSheetController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Status light"
    void fetch() override;
    void push() override;
    void setSubView();
    // Reads a reply of the status-light code (up to its first NUL).
    void onGetConfig(const QByteArray& reply);

    QComboBox* statusBtn() const { return m_statusBtn; }
    QLabel* statusTitle() const { return m_statusTitle; }
    QLabel* noSupportLab() const { return m_noSupportLab; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QPointer<QComboBox> m_statusBtn;
    QPointer<QLabel> m_statusTitle;
    QPointer<QLabel> m_noSupportLab;
};
