#pragma once

// The camera's firmware upgrade pane: the current firmware version, the download
// page of the camera's model on the maker's site (opened in the desktop's
// browser), and a local firmware file sent to the camera; success closes the
// sheet. The recorder's upgrade pane reuses the outlets with its own command.
// Main thread.

#include "settings/camera/FirmwarePaneBase.h"

#include <QPushButton>
#include <QUrl>

class DeviceUpgrateViewController : public FirmwarePaneBase {
    Q_OBJECT
public:
    explicit DeviceUpgrateViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Upgrade"

    virtual void onBrowse();
    // Opens the download page; nothing without a model name or a site of http or https.
    virtual void onDownload();
    virtual void onUpgrade();

    // The download page of `model` on the site: "/update/<model>/<model>.zip", the model one
    // percent-escaped path segment; empty when the site is not http or https or has no host.
    static QUrl downloadAddress(const QString& scheme, const QString& host, int port, const QString& model);

    QLineEdit* fvTf() const { return m_fvTf; }
    QPushButton* downloadBtn() const { return m_downloadBtn; }
    QLineEdit* binFilePathTf() const { return m_binFilePathTf; }
    QPushButton* browseBtn() const { return m_browseBtn; }
    QPushButton* upgradeBtn() const { return m_upgradeBtn; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void showDevInfo() override;

private:
    QPointer<QLineEdit> m_fvTf;
    QPointer<QPushButton> m_downloadBtn;
    QPointer<QLineEdit> m_binFilePathTf;
    QPointer<QPushButton> m_browseBtn;
    QPointer<QPushButton> m_upgradeBtn;
};
