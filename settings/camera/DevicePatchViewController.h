#pragma once

// The camera's patch pane: a local patch file sent to the camera, and the removal
// of the installed patch, offered once the firmware version carries the patch mark
// (a lower-case "p" anywhere in its 64 bytes); success closes the sheet. The
// recorder's patch pane reuses the outlets with its own commands. Main thread.

#include "settings/camera/FirmwarePaneBase.h"

#include <QPushButton>

class DevicePatchViewController : public FirmwarePaneBase {
    Q_OBJECT
public:
    explicit DevicePatchViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Patch Installation"

    virtual void onBrowse();
    virtual void onInstall();
    virtual void onUninstall();

    // Whether a version field shows an installed patch.
    static bool hasPatchMark(const char (&firmwareVer)[64]);

    QPushButton* uninstallBtn() const { return m_uninstallBtn; }
    QLineEdit* pathTf() const { return m_pathTf; }
    QLabel* patchResult() const { return m_patchResult; }
    QPushButton* browser() const { return m_browser; }
    QPushButton* installBtn() const { return m_installBtn; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void showDevInfo() override;

private:
    QPointer<QPushButton> m_uninstallBtn;
    QPointer<QLineEdit> m_pathTf;
    QPointer<QLabel> m_patchResult;
    QPointer<QPushButton> m_browser;
    QPointer<QPushButton> m_installBtn;
};
