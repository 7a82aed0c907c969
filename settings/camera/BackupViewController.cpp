/*
 * Runs a camera's configuration export and import from one pane. An export goes in steps: choose a
 * folder, ask the camera for the name of its prepared file, download that file, then report the
 * result. m_exporting stays set across these steps, keeps a second export from starting, and has
 * to be cleared on every way out. An import is a single request that carries the path of the
 * chosen file.
 */
#include "settings/camera/BackupViewController.h"

#include "admin/AdminDialogs.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "sdk/include/TarvexNetSDK.h"
#include "settings/camera/NetViewController.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace {
QString localized(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }
} // namespace

BackupViewController::BackupViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString BackupViewController::description() const { return localized(KOV_KEY("Backup_Title")); }

void BackupViewController::fetch() { std::fprintf(stderr, "backup: nothing to fetch\n"); }

void BackupViewController::push() { std::fprintf(stderr, "backup: nothing to save\n"); }

// Only builds and lays out the widgets; their texts come later from setSubView(). Each widget is a
// child of the pane, which deletes it, and the QPointer members turn null when that happens.
void BackupViewController::loadView()
{
    auto* column = new QVBoxLayout(this);
    m_tipLab = new QLabel(this);
    m_tipLab->setWordWrap(true);
    column->addWidget(m_tipLab);
    m_backupButton = new QPushButton(this);
    connect(m_backupButton, &QPushButton::clicked, this, [this] { exportAction(); });
    column->addWidget(m_backupButton, 0, Qt::AlignLeft);
    m_noteLab = new QLabel(this);
    m_noteLab->setWordWrap(true);
    column->addWidget(m_noteLab);
    column->addSpacing(16);
    m_importLab = new QLabel(this);
    column->addWidget(m_importLab);
    auto* pathRow = new QHBoxLayout;
    m_pathLab = new QLabel(this);
    m_importFilePath = new QLineEdit(this);
    m_importFilePath->setFixedWidth(NetViewController::kFieldWidth);
    m_lookButton = new QPushButton(this);
    connect(m_lookButton, &QPushButton::clicked, this, [this] { onBrowse(); });
    m_importButton = new QPushButton(this);
    connect(m_importButton, &QPushButton::clicked, this, [this] { importAction(); });
    pathRow->addWidget(m_pathLab);
    pathRow->addWidget(m_importFilePath);
    pathRow->addWidget(m_lookButton);
    pathRow->addWidget(m_importButton);
    pathRow->addStretch();
    column->addLayout(pathRow);
    column->addStretch();
}

// setSubView() uses the labels and buttons without null checks, so loadView() must have run before
// this.
void BackupViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    setSubView();
}

void BackupViewController::setSubView()
{
    m_tipLab->setText(localized(KOV_KEY("Backup_TipLab")));
    m_backupButton->setText(localized(KOV_KEY("Backup_BackupButton")));
    m_importLab->setText(localized(KOV_KEY("Backup_ImportLab")));
    m_pathLab->setText(localized(KOV_KEY("Backup_PathLab")));
    m_lookButton->setText(localized(KOV_KEY("Backup_LookButton")));
    m_importButton->setText(localized(KOV_KEY("Backup_ImportButton")));
    m_noteLab->setText(localized(KOV_KEY("Backup_Note")));
}

// The file name comes from the camera, so it is checked before it becomes part of a path. Encoding
// comes after the check; a space in a name that passed goes out as %20.
QUrl BackupViewController::exportUrl(const QString& address, int port, const QString& fileName)
{
    if (!ConfigDownloader::isPlainSegment(fileName))
        return {};
    return ConfigDownloader::deviceUrl(address, port,
        QStringLiteral("/configs/export/") + QString::fromLatin1(QUrl::toPercentEncoding(fileName)));
}

QString BackupViewController::folderSelect()
{
    return AdminDialogs::shared().chooseFolder(
        window(), localized(KOV_KEY("Backup_BackupButton")), QDir::homePath());
}

void BackupViewController::exportAction()
{
    if (m_exporting)
        return;
    // Asked before m_exporting is set, so a cancelled dialog has nothing to undo.
    const QString folder = folderSelect();
    if (folder.isEmpty())
        return;
    const auto cameraDevice = device();
    if (!cameraDevice || cameraDevice->ip.isEmpty()) {
        // Nowhere to download from.
        alert(localized(KOV_KEY("Backup_Export_Failed")), QString());
        return;
    }
    // From here on the export must end in endExport() or in the failure handler below; otherwise
    // the button stays dead.
    m_exporting = true;
    setActivity(true);
    // The block queued further down may run after the pane is gone; the guarded pointer is null by
    // then.
    QPointer<BackupViewController> self(this);
    lookupWith<QString>(
        [](const RequestContext& context) -> std::optional<QString> {
            // The request writes the file name into this buffer through slot[0], so the buffer has
            // to live until getConfig() returns.
            char name[NET_CFG_EXPORT_NAME_LEN] = {};
            NetConfigParam block {};
            block.slot[0] = name;
            if (!context.center.getConfig(&block, NET_CFG_EXPORT_CONFIG, &context.device))
                return std::nullopt;
            // strnlen() stops at the end of the buffer, so a name that fills it without a final
            // NUL is not read past.
            return QString::fromUtf8(name, qsizetype(strnlen(name, sizeof name)));
        },
        [this, self, folder](QString& name) {
            fetchConfig(folder, name);
            // The request's end marks the pane idle; the download keeps it busy.
            DispatchQueue::main().async([self] {
                // fetchConfig() may already have ended the export, for example on a refused name.
                // m_exporting is then false, and marking the pane busy again would leave it so.
                if (self && self->m_exporting)
                    self->setActivity(true);
            });
        },
        [this] {
            // No download has begun, so only the flag is reset; the end of the request itself
            // marks the pane idle.
            m_exporting = false;
            alert(localized(KOV_KEY("KOV_Failed_Get_Settings")), localized(KOV_KEY("KOV_TimeOut")));
        });
}

void BackupViewController::fetchConfig(const QString& folder, const QString& fileName)
{
    // The device is looked up again because it may have gone while the request ran. That gives an
    // empty URL, which is invalid and takes the same failure path as a refused name.
    const auto cameraDevice = device();
    const QUrl url = cameraDevice ? exportUrl(cameraDevice->ip, cameraDevice->port, fileName) : QUrl();
    std::fprintf(stderr, "requestUrl = %s\n", qPrintable(url.toString()));
    if (!url.isValid()) {
        std::fprintf(stderr, "export file name is not one plain path segment\n");
        endExport(false);
        return;
    }
    // The camera's name only selects what to fetch; on disk the file gets the fixed export name.
    // The callback can use the pane directly because the downloader is its member and is aborted
    // with it.
    m_downloader.start(url, folder, QString::fromLatin1(kExportFileName),
        [this](ConfigDownloader::Outcome outcome, const QString&) {
            endExport(outcome == ConfigDownloader::Outcome::Saved);
        });
}

// Common end of every export that got as far as fetchConfig(). It clears the busy mark itself,
// since the download outlasts the request that would otherwise do so.
void BackupViewController::endExport(bool saved)
{
    m_exporting = false;
    setActivity(false);
    alert(localized(saved ? KOV_KEY("Backup_Export_Success") : KOV_KEY("Backup_Export_Failed")), QString());
}

void BackupViewController::onBrowse()
{
    const QString path = AdminDialogs::shared().chooseFile(window(), localized(KOV_KEY("Backup_Select_File")),
        QDir::homePath(), { QStringLiteral("*.bin") }, false);
    // A cancelled dialog gives an empty path and leaves the one already in the field.
    if (!path.isEmpty() && m_importFilePath)
        m_importFilePath->setText(path);
}

void BackupViewController::importAction()
{
    // The field can also be typed into, so the path need not come from onBrowse() and may name a
    // file that does not exist.
    const QString path = m_importFilePath ? m_importFilePath->text() : QString();
    if (path.isEmpty())
        return;
    // Copied by value into the request, which therefore never reads the text field.
    const QByteArray utf8 = path.toUtf8();
    pushWith<bool>(
        [utf8](const RequestContext& context) -> std::optional<bool> {
            QByteArray text = utf8; // NUL-terminated, alive until the request returns
            NetConfigParam block {};
            block.slot[0] = text.data();
            if (!context.center.setConfig(&block, NET_CFG_IMPORT_CONFIG, &context.device))
                return std::nullopt;
            return true;
        },
        [this](bool&) {
            // The message comes before closeView(), while the pane that raises it is still open. A
            // failed import leaves the pane open with its path, ready for another try.
            alert(localized(KOV_KEY("Backup_Import_Success")), QString());
            closeView();
        },
        [this] { alert(localized(KOV_KEY("Backup_Import_Failed")), QString()); });
}
