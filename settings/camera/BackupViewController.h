#pragma once

// The camera's configuration backup pane (no Refresh, no Save): export saves the
// camera's configuration as "configs.bin" in a folder the operator chooses (camera
// code NET_CFG_EXPORT_CONFIG names the prepared file, which ConfigDownloader fetches
// from the camera's web port); import sends a chosen ".bin" file with
// NET_CFG_IMPORT_CONFIG and closes the sheet when the camera took it. An export that
// fails leaves a "configs.bin" already in the folder as it was. Releasing the pane
// aborts its download. Main thread.

#include "admin/SettingViewController.h"
#include "settings/camera/ConfigDownloader.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

class BackupViewController : public SettingViewController {
    Q_OBJECT
public:
    static constexpr const char* kExportFileName = "configs.bin";

    explicit BackupViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Backup_Title"
    void fetch() override; // nothing
    void push() override; // nothing

    // The export button: a folder, then the export command, then the download.
    void exportAction();
    // A folder chosen by the operator; empty when cancelled.
    QString folderSelect();
    void fetchConfig(const QString& folder, const QString& fileName);
    // The browse button: one existing ".bin" file into importFilePath.
    void onBrowse();
    // The import button: nothing with an empty path.
    void importAction();

    // "http://<address>:<port>/configs/export/<name>", the name percent-encoded as one
    // path segment; an invalid URL for a name that is not one plain segment.
    static QUrl exportUrl(const QString& address, int port, const QString& fileName);

    // The download's size cap and transfer time-out (tests shorten the time-out).
    void setDownloadLimits(const ConfigDownloader::Limits& limits) { m_downloader.setLimits(limits); }
    bool isExporting() const { return m_exporting; }

    QLabel* tipLab() const { return m_tipLab; }
    QPushButton* backupButton() const { return m_backupButton; }
    QLabel* importLab() const { return m_importLab; }
    QLabel* pathLab() const { return m_pathLab; }
    QPushButton* lookButton() const { return m_lookButton; }
    QPushButton* importButton() const { return m_importButton; }
    QLabel* noteLab() const { return m_noteLab; }
    QLineEdit* importFilePath() const { return m_importFilePath; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void setSubView();
    void endExport(bool saved);

    ConfigDownloader m_downloader;
    bool m_exporting = false;
    QPointer<QLabel> m_tipLab;
    QPointer<QPushButton> m_backupButton;
    QPointer<QLabel> m_importLab;
    QPointer<QLabel> m_pathLab;
    QPointer<QPushButton> m_lookButton;
    QPointer<QPushButton> m_importButton;
    QPointer<QLabel> m_noteLab;
    QPointer<QLineEdit> m_importFilePath;
};
