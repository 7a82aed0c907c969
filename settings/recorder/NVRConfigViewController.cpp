/*
 * Exports a recorder's configuration to a folder and imports one from a file. Export takes two
 * steps: a command has the recorder prepare the file, then fetchConfig downloads it from a URL
 * built from the device's address and port. Import sends the chosen file and, once accepted, hands
 * over to waitForRestart. The buttons carry the state: export turns off only its own, import turns
 * off all of them and the sheet's closing, and each ending has to turn them on again. Messages
 * from both share one label, so the latest replaces the one before.
 */
#include "settings/recorder/NVRConfigViewController.h"

#include "admin/AdminDialogs.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/NetViewController.h"
#include "settings/recorder/RecorderConfig.h"

#include <QDir>
#include <QGridLayout>

#include <cstdio>

namespace {
QString localized(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }
} // namespace

NVRConfigViewController::NVRConfigViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

NVRConfigViewController::~NVRConfigViewController()
{
    // A pane that goes mid-wait leaves the sheet closable.
    if (m_wait.isRunning())
        closeBtnEnabled(true);
}

QString NVRConfigViewController::description() const { return localized(KOV_KEY("ConfigImportExport")); }

void NVRConfigViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    m_exportLab = new QLabel(localized(KOV_KEY("NVRConfig_ExportLab")), this);
    m_btnExportConfig = new QPushButton(localized(KOV_KEY("NVRConfig_Export")), this);
    m_importLab = new QLabel(localized(KOV_KEY("NVRConfig_ImportLab")), this);
    m_textPath = new QLineEdit(this);
    m_textPath->setMinimumWidth(NetViewController::kFieldWidth);
    m_btnBrowse = new QPushButton(localized(KOV_KEY("Browse")), this);
    m_btnImportConfig = new QPushButton(localized(KOV_KEY("NVRConfig_Import")), this);
    m_configResult = new QLabel(this);
    m_configResult->setWordWrap(true);
    grid->addWidget(m_exportLab, 0, 0);
    grid->addWidget(m_btnExportConfig, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_importLab, 1, 0);
    grid->addWidget(m_textPath, 1, 1);
    grid->addWidget(m_btnBrowse, 1, 2);
    grid->addWidget(m_btnImportConfig, 1, 3);
    grid->addWidget(m_configResult, 2, 0, 1, 4);
    // Column 4 and row 3 hold no widgets; they take the spare space and keep the controls together
    // at the top left.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(3, 1);
    connect(m_btnExportConfig, &QPushButton::clicked, this, [this] { exportConfig(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_btnImportConfig, &QPushButton::clicked, this, [this] { importConfig(); });
}

void NVRConfigViewController::showResult(const char* key)
{
    if (m_configResult)
        m_configResult->setText(localized(key));
}

QUrl NVRConfigViewController::exportUrl(const QString& address, int port)
{
    return ConfigDownloader::deviceUrl(address, port, QStringLiteral("/") + QLatin1String(kExportFileName));
}

QString NVRConfigViewController::folderSelect()
{
    return AdminDialogs::shared().chooseFolder(
        window(), localized(KOV_KEY("selectFolder")), QDir::homePath());
}

QString NVRConfigViewController::fileSelect()
{
    return AdminDialogs::shared().chooseFile(
        window(), localized(KOV_KEY("selectFile")), QDir::homePath(), {}, false);
}

void NVRConfigViewController::closeBtnEnabled(bool enabled)
{
    NVRRestartWait::enableSheetClose(this, enabled);
}

// Closing the sheet is tied to the buttons, so an import cannot have its pane closed while they
// are off.
void NVRConfigViewController::allBtnEnabled(bool enabled)
{
    closeBtnEnabled(enabled);
    for (QPushButton* button : { m_btnImportConfig.data(), m_btnExportConfig.data(), m_btnBrowse.data() }) {
        if (button)
            button->setEnabled(enabled);
    }
}

void NVRConfigViewController::exportConfig()
{
    const QString folder = folderSelect();
    // Nothing has been turned off or sent yet, so leaving here needs no clean-up.
    if (folder.isEmpty()) {
        showResult(KOV_KEY("selectFolder"));
        return;
    }
    m_btnExportConfig->setEnabled(false);
    // Not a write of the pane's: an import started while the command is on its way (the
    // import button stays usable) must not drop its answer.
    lookupWith<bool>(
        [](const RequestContext& context) -> std::optional<bool> {
            // Only whether a reply came back counts here; its contents are not used.
            if (!RecorderConfig::command(context, NVR_CFG_EXPORT_CONFIG, RecorderConfig::kLongReply))
                return std::nullopt;
            return true;
        },
        [this, folder](bool&) {
            showResult(KOV_KEY("exportCmdSuccess"));
            // The export button stays off through the download as well; fetchConfig's callback
            // turns it on again.
            fetchConfig(folder);
        },
        [this] {
            // Nothing was prepared: there is nothing to download.
            showResult(KOV_KEY("exportCmdFailed"));
            m_btnExportConfig->setEnabled(true);
        });
}

void NVRConfigViewController::fetchConfig(const QString& folder)
{
    const auto recorder = device();
    // The address is taken from the device at this moment, after the command has succeeded;
    // without a device the URL is empty.
    const QUrl url = recorder ? exportUrl(recorder->ip, recorder->port) : QUrl();
    std::fprintf(stderr, "requestUrl = %s\n", qPrintable(url.toString()));
    m_downloader.start(url, folder, QString::fromLatin1(kExportFileName),
        [this](ConfigDownloader::Outcome outcome, const QString&) {
            // Only the outcome Saved counts as success; every other one shows the same failure
            // text. The button is turned on after both, so a failed download can be tried again.
            showResult(outcome == ConfigDownloader::Outcome::Saved ? KOV_KEY("createFileSuccess")
                                                                   : KOV_KEY("createFileFailed"));
            if (m_btnExportConfig)
                m_btnExportConfig->setEnabled(true);
        });
}

void NVRConfigViewController::browse()
{
    const QString path = fileSelect();
    // An empty path means no file was chosen, and the path entered earlier is kept.
    if (!path.isEmpty() && m_textPath)
        m_textPath->setText(path);
}

void NVRConfigViewController::importConfig()
{
    // Turned off before the path is checked, so the early return below has to turn everything on
    // again.
    allBtnEnabled(false);
    const QString path = m_textPath ? m_textPath->text() : QString();
    // A path needs at least two characters: an empty field or a lone "/" asks for a file, while
    // "/a" goes on to the import.
    if (path.size() < 2) {
        showResult(KOV_KEY("selectFile"));
        allBtnEnabled(true);
        return;
    }
    // The path is captured by value, so the request does not read the line edit. Unlike the export
    // command, this runs as the pane's write.
    pushWith<bool>(
        [path](const RequestContext& context) -> std::optional<bool> {
            const bool success = context.center.importConfig(path, &context.device);
            std::fprintf(stderr, "success = %d\n", success ? 1 : 0);
            if (!success)
                return std::nullopt;
            return true;
        },
        [this](bool&) {
            showResult(KOV_KEY("importCmdSuccess"));
            // The buttons stay off after success, since the wait for the restart now decides when
            // they return; the failure callback turns them on itself.
            waitForRestart();
        },
        [this] {
            showResult(KOV_KEY("importCmdFailed"));
            allBtnEnabled(true);
        });
}

void NVRConfigViewController::waitForRestart()
{
    const auto recorder = device();
    // With no device there is nothing to wait for, so the controls are released at once.
    if (!recorder) {
        allBtnEnabled(true);
        return;
    }
    // The first callback puts the wait's texts in the result label, over the import message; the
    // second releases the buttons and the sheet when the wait ends. If the pane goes before that,
    // the destructor makes the sheet closable.
    m_wait.start(
        NVRRestartWait::kImport, dispatchCenter(), recorder,
        [this](const QString& text) {
            if (m_configResult)
                m_configResult->setText(text);
        },
        [this] { allBtnEnabled(true); });
}
