#include "admin/SystemSetting/PreferencePanel/RecordSettingViewController.h"

#include "admin/SystemSetting/PreferencePanel/PreferenceLog.h"
#include "core/settings/KOVPathManager.h"
#include "libplay/recording/RecordingNotifications.h"
#include "platform/foundation/FolderBookmark.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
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

constexpr int kSceneWidth = 560;
constexpr int kMargin = 20;
constexpr int kGibibyteShift = 30;

RecordSettingViewController::FreeBytesFunction& freeBytesFunction()
{
    static RecordSettingViewController::FreeBytesFunction function;
    return function;
}

std::int64_t freeBytesOf(const QString& folder)
{
    const auto& function = freeBytesFunction();
    return function ? function(folder) : HostStatistics::freeBytes(folder);
}

} // namespace

const QString RecordSettingViewController::kBookmarkDataPathKey = QStringLiteral("bookmarkDataPath");

void RecordSettingViewController::setFreeBytesFunction(FreeBytesFunction function)
{
    freeBytesFunction() = std::move(function);
}

RecordSettingViewController::RecordSettingViewController(QObject* parent)
    : YRPreferenceViewController(parent)
{
}

RecordSettingViewController::~RecordSettingViewController() = default;

QString RecordSettingViewController::panelTitle() const
{
    return KOVLocalizedString(QStringLiteral("Record Settings"));
}

void RecordSettingViewController::loadView(QWidget* view)
{
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_enableRecording = new QCheckBox(KOVLocalizedString(QStringLiteral("Record_Enable")), view);
    m_enableRecording->setObjectName(QStringLiteral("enableRecording"));
    outer->addWidget(m_enableRecording);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* folderRow = new QHBoxLayout;
    m_recordingPathName = new QLineEdit(view);
    m_recordingPathName->setObjectName(QStringLiteral("recordingPathName"));
    m_onBrowseButton = new QPushButton(view);
    m_onBrowseButton->setObjectName(QStringLiteral("onBrowseButton"));
    m_onBrowseButton->setAutoDefault(false);
    connect(m_onBrowseButton, &QPushButton::clicked, this, &RecordSettingViewController::onBrowse);
    folderRow->addWidget(m_recordingPathName, 1);
    folderRow->addWidget(m_onBrowseButton);
    form->addRow(KOVLocalizedString(QStringLiteral("Record_Folder")), folderRow);
    m_freeSpace = new QLabel(view);
    m_freeSpace->setObjectName(QStringLiteral("freeSpace"));
    form->addRow(QString(), m_freeSpace);
    outer->addLayout(form);

    m_cycleRecord = new QCheckBox(KOVLocalizedString(QStringLiteral("Record_Loop")), view);
    m_cycleRecord->setObjectName(QStringLiteral("cycleRecord"));
    outer->addWidget(m_cycleRecord);
    outer->addStretch(1);
    outer->addWidget(buttonRow(view,
        { { "cancel", KOV_KEY("Preference_Cancel"), [this] { cancel(); } },
            { "done", KOV_KEY("Preference_Done"), [this] { done(); } } }));
    view->setFixedWidth(kSceneWidth);
    view->setFixedHeight(view->sizeHint().height());
}

void RecordSettingViewController::viewDidLoad()
{
    m_onBrowseButton->setText(KOVLocalizedString(QStringLiteral("Backup_LookButton")));
}

void RecordSettingViewController::load()
{
    view();
    m_recordSetting = std::make_unique<KOVRecordSetting>(KOVPathManager::kovConfPath());
    setEnableRecording(m_recordSetting->enable() != 0);
    m_recordingPathName->setText(m_recordSetting->recordingPathName());
    setCycleRecord(m_recordSetting->enableLoopRecord());
    const std::int64_t free = freeBytesOf(m_recordSetting->recordingPathName());
    if (free >= 0) {
        m_freeSpace->setText(QStringLiteral("%1:%2GB")
                                 .arg(KOVLocalizedString(QStringLiteral("Record_Available_space")))
                                 .arg(free >> kGibibyteShift));
    }
}

void RecordSettingViewController::onBrowse()
{
    const QString folder = chooseFolder(m_recordingPathName->text());
    if (!folder.isEmpty() && acceptsFolderPath(folder)) {
        PreferenceLog::line(QStringLiteral("URLs = %1").arg(folder));
        m_recordingPathName->setText(folder);
        const QString path = m_recordingPathName->text();
        PreferenceLog::line(QStringLiteral("URLs = %1, path = %2").arg(folder, path));
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setObject(path, kBookmarkDataPathKey);
        const QByteArray bookmark = FolderBookmark::bookmarkDataForFolder(path);
        bool stored = !bookmark.isEmpty() && defaults.setObject(bookmark, path);
        stored = defaults.synchronize() && stored;
        PreferenceLog::line(
            QStringLiteral("saveOpenFileToBookmarkWithFilePath ret = %1").arg(stored ? 1 : 0));
    }
    PreferenceLog::line(QStringLiteral("recordingPathName path = %1").arg(m_recordingPathName->text()));
}

void RecordSettingViewController::done()
{
    if (!m_recordSetting || !acceptsFolderPath(m_recordingPathName->text()))
        return;
    m_recordSetting->setEnable(enableRecording() ? 1 : 0);
    m_recordSetting->setRecordingPathName(m_recordingPathName->text());
    m_recordSetting->setEnableLoopRecord(cycleRecord());
    const bool written = m_recordSetting->archive();
    // Posted either way: keys written before the one that failed are in the file.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kRecordSettingDidChangeNotification));
    if (!written) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")));
        return;
    }
    goBack();
}

void RecordSettingViewController::cancel() { goBack(); }

bool RecordSettingViewController::enableRecording() const
{
    return m_enableRecording && m_enableRecording->isChecked();
}
void RecordSettingViewController::setEnableRecording(bool on)
{
    view();
    m_enableRecording->setChecked(on);
}
bool RecordSettingViewController::cycleRecord() const { return m_cycleRecord && m_cycleRecord->isChecked(); }
void RecordSettingViewController::setCycleRecord(bool on)
{
    view();
    m_cycleRecord->setChecked(on);
}
