/*
 * Edits the recording section of the settings file and shows the free space of the stored folder.
 * load reads the section into the widgets, and done copies them back into the same object and
 * archives it. The chosen folder goes to two places at different times: onBrowse puts the path and
 * its bookmark in the user defaults at once, while the settings file gets the path at Done. Cancel
 * therefore does not take back what Browse stored.
 */
#include "admin/SystemSetting/PreferencePanel/RecordSettingViewController.h"

#include "admin/SystemSetting/PreferencePanel/PreferenceLog.h"
#include "core/settings/KOVPathManager.h"
#include "libplay/recording/RecordingNotifications.h"
#include "platform/foundation/FolderBookmark.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/HostStatistics.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kGibibyteShift = 30;

RecordSettingViewController::FreeBytesFunction& freeBytesFunction()
{
    // Created on first use and shared by the scenes of the process. It starts empty, which selects
    // the real measurement in freeBytesOf.
    static RecordSettingViewController::FreeBytesFunction function;
    return function;
}

std::int64_t freeBytesOf(const QString& folder)
{
    const auto& function = freeBytesFunction();
    // Calling an empty std::function throws, hence the test before the call.
    return function ? function(folder) : HostStatistics::freeBytes(folder);
}

} // namespace

const QString RecordSettingViewController::kBookmarkDataPathKey = QStringLiteral("bookmarkDataPath");

void RecordSettingViewController::setFreeBytesFunction(FreeBytesFunction function)
{
    // Takes effect at the next load, which is where the space is measured; passing an empty
    // function restores the default.
    freeBytesFunction() = std::move(function);
}

RecordSettingViewController::RecordSettingViewController(QObject* parent)
    : FolderSettingViewController(QStringLiteral("recordingPathName"), parent)
{
}

RecordSettingViewController::~RecordSettingViewController() = default;

QString RecordSettingViewController::panelTitle() const
{
    return KOVLocalizedString(QStringLiteral("Record Settings"));
}

void RecordSettingViewController::loadView(QWidget* view)
{
    QVBoxLayout* outer = sceneLayout(view);
    m_enableRecording = makeCheckBox(view, "enableRecording", KOV_KEY("Record_Enable"));
    outer->addWidget(m_enableRecording);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(KOVLocalizedString(QStringLiteral("Record_Folder")), folderRow(view));
    // Stays without text until load has measured the folder.
    m_freeSpace = new QLabel(view);
    m_freeSpace->setObjectName(QStringLiteral("freeSpace"));
    form->addRow(QString(), m_freeSpace);
    outer->addLayout(form);
    m_cycleRecord = makeCheckBox(view, "cycleRecord", KOV_KEY("Record_Loop"));
    outer->addWidget(m_cycleRecord);
    finishSceneLayout(view, outer);
}

void RecordSettingViewController::load()
{
    // Builds the widgets that the setters and fields below need.
    view();
    m_recordSetting = std::make_unique<KOVRecordSetting>(KOVPathManager::kovConfPath());
    setEnableRecording(m_recordSetting->enable() != 0);
    recordingPathName()->setText(m_recordSetting->recordingPathName());
    setCycleRecord(m_recordSetting->enableLoopRecord());
    const std::int64_t free = freeBytesOf(m_recordSetting->recordingPathName());
    // A negative result means the folder could not be examined, and no figure is written. The
    // shift rounds down to whole units of 2^30 bytes: 5,905,580,032 bytes are 5.5 units and show
    // as 5GB.
    if (free >= 0) {
        m_freeSpace->setText(QStringLiteral("%1:%2GB")
                                 .arg(KOVLocalizedString(QStringLiteral("Record_Available_space")))
                                 .arg(free >> kGibibyteShift));
    }
}

void RecordSettingViewController::onBrowse()
{
    const QString folder = chooseFolder(recordingPathName()->text());
    // An empty result or a refused path leaves both the field and the user defaults as they were.
    if (!folder.isEmpty() && acceptsFolderPath(folder)) {
        PreferenceLog::line(QStringLiteral("URLs = %1").arg(folder));
        recordingPathName()->setText(folder);
        // Read back from the field so that the defaults hold the same text that done will take
        // from it.
        const QString path = recordingPathName()->text();
        PreferenceLog::line(QStringLiteral("URLs = %1, path = %2").arg(folder, path));
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        // Two entries form a chain: the fixed key gives the path, and the path is itself the key
        // of the bookmark. With /Volumes/Rec chosen, "bookmarkDataPath" holds /Volumes/Rec and
        // "/Volumes/Rec" holds the bookmark bytes.
        defaults.setObject(path, kBookmarkDataPathKey);
        const QByteArray bookmark = FolderBookmark::bookmarkDataForFolder(path);
        bool stored = !bookmark.isEmpty() && defaults.setObject(bookmark, path);
        // synchronize() stands on the left so that it runs even if the bookmark failed; with the
        // operands swapped, a false `stored` would skip it and the path set above would not be
        // flushed here.
        stored = defaults.synchronize() && stored;
        PreferenceLog::line(
            QStringLiteral("saveOpenFileToBookmarkWithFilePath ret = %1").arg(stored ? 1 : 0));
    }
    PreferenceLog::line(QStringLiteral("recordingPathName path = %1").arg(recordingPathName()->text()));
}

void RecordSettingViewController::done()
{
    // The null test covers Done before a load and has to precede the setters below, which
    // dereference the object.
    if (!m_recordSetting || !acceptsFolderPath(recordingPathName()->text()))
        return;
    // Stored as a number, of which load tests only whether it is nonzero: a stored 2 shows as
    // checked and is saved back as 1.
    m_recordSetting->setEnable(enableRecording() ? 1 : 0);
    m_recordSetting->setRecordingPathName(recordingPathName()->text());
    m_recordSetting->setEnableLoopRecord(cycleRecord());
    didArchive(m_recordSetting->archive(), kRecordSettingDidChangeNotification, nullptr);
}

bool RecordSettingViewController::enableRecording() const { return isChecked(m_enableRecording); }
void RecordSettingViewController::setEnableRecording(bool on) { setChecked(m_enableRecording, on); }
bool RecordSettingViewController::cycleRecord() const { return isChecked(m_cycleRecord); }
void RecordSettingViewController::setCycleRecord(bool on) { setChecked(m_cycleRecord, on); }
