/*
 * Supplies the common parts of a settings scene with a folder field: the outer layout, the field
 * with its browse button, the Cancel and Done row, and the ending of a save. sceneLayout() comes
 * first, since the other parts go into its layout, and finishSceneLayout() last, since it fixes
 * the size. didArchive() then takes the result of a save and either leaves the scene or keeps it
 * open.
 */
#include "admin/SystemSetting/PreferencePanel/FolderSettingViewController.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSceneWidth = 560;
constexpr int kMargin = 20;

} // namespace

FolderSettingViewController::FolderSettingViewController(const QString& folderFieldName, QObject* parent)
    : YRPreferenceViewController(parent)
    , m_folderFieldName(folderFieldName)
{
}

void FolderSettingViewController::cancel() { goBack(); }

QVBoxLayout* FolderSettingViewController::sceneLayout(QWidget* view)
{
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    return layout;
}

QHBoxLayout* FolderSettingViewController::folderRow(QWidget* view)
{
    auto* row = new QHBoxLayout;
    m_folderField = new QLineEdit(view);
    m_folderField->setObjectName(m_folderFieldName);
    m_onBrowseButton = new QPushButton(view);
    m_onBrowseButton->setObjectName(QStringLiteral("onBrowseButton"));
    // In a dialog, Enter can press an auto-default button; turning this off keeps Enter in the
    // folder field from opening the browser.
    m_onBrowseButton->setAutoDefault(false);
    connect(m_onBrowseButton, &QPushButton::clicked, this, &FolderSettingViewController::onBrowse);
    row->addWidget(m_folderField, 1);
    row->addWidget(m_onBrowseButton);
    return row;
}

void FolderSettingViewController::finishSceneLayout(QWidget* view, QVBoxLayout* layout)
{
    layout->addStretch(1);
    layout->addWidget(buttonRow(view,
        { { "cancel", KOV_KEY("Preference_Cancel"), [this] { cancel(); } },
            { "done", KOV_KEY("Preference_Done"), [this] { done(); } } }));
    view->setFixedWidth(kSceneWidth);
    // The height is measured from what the layout holds now, so rows added later would have to
    // squeeze into it.
    view->setFixedHeight(view->sizeHint().height());
}

void FolderSettingViewController::didArchive(bool written, const char* notification, const void* object)
{
    // Posted before the result is looked at, so observers are notified of a failed write too, and
    // before the scene is left.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(notification), object);
    if (!written) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")));
        // Staying in the scene keeps the entered values on show for another try.
        return;
    }
    goBack();
}

void FolderSettingViewController::viewDidLoad()
{
    // The button exists only once folderRow() has run.
    if (m_onBrowseButton)
        m_onBrowseButton->setText(KOVLocalizedString(QStringLiteral("Backup_LookButton")));
}
