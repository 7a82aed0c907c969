#pragma once

// The camera's WDR pane: one popup (off, on) read and written as tagWdrValue with
// NET_CFG_WDR on the cameras whose platform has WDR (3 and 4); the others show the
// not-supported text at once, without a request. The popup follows the camera's WDR
// change notice. Main thread.

#include "platform/foundation/NotificationCenter.h"
#include "settings/camera/CameraSwitchViewController.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

class WdrViewController : public CameraSwitchViewController {
    Q_OBJECT
public:
    explicit WdrViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~WdrViewController() override;

    QString description() const override; // "WDR_Title"
    void fetch() override; // getWDR
    void push() override; // setWDR
    // The captions and the popup's items "KOV_No" (index 0) and "KOV_Yes" (index 1).
    void setSubView();
    // Index 1 for a non-zero value, else index 0.
    void updateWdrUI(int value);

    QLabel* wdrLab() const { return m_wdrLab; }
    QComboBox* wdrButton() const { return m_wdrButton; }
    QLabel* noSupportWdrLab() const { return m_noSupportWdrLab; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QPointer<QLabel> m_wdrLab;
    QPointer<QComboBox> m_wdrButton;
    QPointer<QLabel> m_noSupportWdrLab;
    NotificationObserver m_observer;
};
