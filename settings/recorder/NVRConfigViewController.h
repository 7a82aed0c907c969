#pragma once

// The recorder's configuration pane (no Refresh, no Save): export saves the recorder's
// configuration as "config.bin" in a folder the operator chooses (NVR_CFG_EXPORT_CONFIG
// prepares it; ConfigDownloader fetches "/config.bin" from the recorder's web port once
// the command succeeded); import hands a chosen file to the recorder, which restarts,
// and the pane waits for it to come back (NVRRestartWait, the import row) with every
// button and the sheet's close button disabled. Every result and count-down text goes to
// the one status line; no request of this pane raises an alert. An export that fails
// leaves a "config.bin" already in the folder as it was. Main thread.

#include "admin/SettingViewController.h"
#include "settings/camera/ConfigDownloader.h"
#include "settings/recorder/NVRRestartWait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

class NVRConfigViewController : public SettingViewController {
    Q_OBJECT
public:
    static constexpr const char* kExportFileName = "config.bin";

    explicit NVRConfigViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~NVRConfigViewController() override;

    QString description() const override; // "ConfigImportExport"
    std::uint64_t option() const override { return 0; }

    // The export button: a folder, the export command, then the download.
    void exportConfig();
    // The browse button: one existing file of any type into textPath.
    void browse();
    // The import button: the chosen file to the recorder, then the restart wait.
    void importConfig();

    // A folder or an existing file chosen by the operator; empty when cancelled.
    QString folderSelect();
    QString fileSelect();
    // Starts the download of the prepared file into `folder`.
    void fetchConfig(const QString& folder);
    // "http://<address>:<port>/config.bin"; invalid without an address.
    static QUrl exportUrl(const QString& address, int port);

    // The sheet's close button, and with it the pane's three buttons.
    void closeBtnEnabled(bool enabled);
    void allBtnEnabled(bool enabled);

    // The download's size cap and transfer time-out (tests shorten the time-out).
    void setDownloadLimits(const ConfigDownloader::Limits& limits) { m_downloader.setLimits(limits); }
    bool isWaiting() const { return m_wait.isRunning(); }

    QPushButton* btnExportConfig() const { return m_btnExportConfig; }
    QPushButton* btnImportConfig() const { return m_btnImportConfig; }
    QPushButton* btnBrowse() const { return m_btnBrowse; }
    QLineEdit* textPath() const { return m_textPath; }
    QLabel* configResult() const { return m_configResult; }

protected:
    void loadView() override;

private:
    void showResult(const char* key);
    void waitForRestart();

    ConfigDownloader m_downloader;
    NVRRestartWait m_wait { this };
    QPointer<QLabel> m_exportLab;
    QPointer<QPushButton> m_btnExportConfig;
    QPointer<QLabel> m_importLab;
    QPointer<QLineEdit> m_textPath;
    QPointer<QPushButton> m_btnBrowse;
    QPointer<QPushButton> m_btnImportConfig;
    QPointer<QLabel> m_configResult;
};
