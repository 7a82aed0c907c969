#include "admin/SystemSetting/PreferencePanel/GeneralViewController.h"

#include "admin/SystemSetting/PreferencePanel/PreferenceLog.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferencePanelController.h"
#include "core/helpers/IntegerText.h"
#include "core/settings/KOVPathManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kSceneWidth = 560;
constexpr int kMargin = 20;

constexpr const char* kStreamTitleKeys[GeneralViewController::kStreamTypeCount]
    = { KOV_KEY("General_Stream_Auto"), KOV_KEY("General_Stream_Sub"), KOV_KEY("General_Stream_Main") };

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& title)
{
    auto* box = new QCheckBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

std::uint64_t withBit(std::uint64_t options, std::uint64_t bit, bool on)
{
    return on ? options | bit : options & ~bit;
}

} // namespace

GeneralViewController::GeneralViewController(QObject* parent)
    : YRPreferenceViewController(parent)
{
}

GeneralViewController::~GeneralViewController() = default;

QString GeneralViewController::panelTitle() const { return KOVLocalizedString(QStringLiteral("General")); }

void GeneralViewController::loadView(QWidget* view)
{
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto* folderRow = new QHBoxLayout;
    m_capturePathName = new QLineEdit(view);
    m_capturePathName->setObjectName(QStringLiteral("capturePathName"));
    m_onBrowseButton = new QPushButton(view);
    m_onBrowseButton->setObjectName(QStringLiteral("onBrowseButton"));
    m_onBrowseButton->setAutoDefault(false);
    connect(m_onBrowseButton, &QPushButton::clicked, this, &GeneralViewController::onBrowse);
    folderRow->addWidget(m_capturePathName, 1);
    folderRow->addWidget(m_onBrowseButton);
    form->addRow(KOVLocalizedString(QStringLiteral("General_Capture_Folder")), folderRow);

    auto* pollRow = new QHBoxLayout;
    m_pollTimeTF = new QLineEdit(view);
    m_pollTimeTF->setObjectName(QStringLiteral("pollTimeTF"));
    m_pollTimeTF->setMaximumWidth(80);
    pollRow->addWidget(m_pollTimeTF);
    pollRow->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("General_Seconds")), view));
    pollRow->addStretch(1);
    form->addRow(KOVLocalizedString(QStringLiteral("General_Poll_Time")), pollRow);

    auto* matrix = new QWidget(view);
    matrix->setObjectName(QStringLiteral("wndStreamType"));
    auto* matrixLayout = new QVBoxLayout(matrix);
    matrixLayout->setContentsMargins(0, 0, 0, 0);
    m_wndStreamType = new QButtonGroup(matrix);
    for (int row = 0; row < kStreamTypeCount; ++row) {
        auto* button
            = new QRadioButton(KOVLocalizedString(QString::fromLatin1(kStreamTitleKeys[row])), matrix);
        button->setObjectName(QStringLiteral("wndStreamType%1").arg(row));
        m_wndStreamType->addButton(button, row);
        matrixLayout->addWidget(button);
    }
    form->addRow(KOVLocalizedString(QStringLiteral("General_Stream_Type")), matrix);

    auto* options = new QWidget(view);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    m_saveLayout
        = makeCheckBox(options, "saveLayout", KOVLocalizedString(QStringLiteral("General_SaveLayout")));
    m_autoRun = makeCheckBox(options, "autoRun", KOVLocalizedString(QStringLiteral("General_AutoRun")));
    m_autoSearch
        = makeCheckBox(options, "autoSearch", KOVLocalizedString(QStringLiteral("General_AutoSearch")));
    m_autoLogin = makeCheckBox(options, "autoLogin", KOVLocalizedString(QStringLiteral("General_AutoLogin")));
    for (QCheckBox* box : { m_saveLayout, m_autoRun, m_autoSearch, m_autoLogin })
        optionsLayout->addWidget(box);
    form->addRow(KOVLocalizedString(QStringLiteral("General_Startup")), options);

    outer->addLayout(form);
    outer->addStretch(1);
    outer->addWidget(buttonRow(view,
        { { "cancel", KOV_KEY("Preference_Cancel"), [this] { cancel(); } },
            { "done", KOV_KEY("Preference_Done"), [this] { done(); } } }));
    view->setFixedWidth(kSceneWidth);
    view->setFixedHeight(view->sizeHint().height());
}

void GeneralViewController::viewDidLoad()
{
    m_onBrowseButton->setText(KOVLocalizedString(QStringLiteral("Backup_LookButton")));
}

void GeneralViewController::load()
{
    view();
    m_basicSetting = std::make_unique<KOVBasicSetting>(KOVPathManager::kovConfPath());
    m_capturePathName->setText(m_basicSetting->capturePathName());
    m_pollTimeTF->setText(QString::number(m_basicSetting->pollTime()));
    // A stored choice outside the rows selects none; Done then keeps it as it is.
    if (QAbstractButton* row = m_wndStreamType->button(m_basicSetting->wndStreamType())) {
        row->setChecked(true);
    } else if (QAbstractButton* checked = m_wndStreamType->checkedButton()) {
        m_wndStreamType->setExclusive(false);
        checked->setChecked(false);
        m_wndStreamType->setExclusive(true);
    }
    const std::uint64_t options = m_basicSetting->options();
    setSaveLayout(options & BasicSettingOptionSaveLayout);
    setAutoRun(options & BasicSettingOptionAutoRun);
    setAutoSearch(options & BasicSettingOptionAutoSearch);
    setAutoLogin(options & BasicSettingOptionAutoLogin);
}

void GeneralViewController::onBrowse()
{
    const QString folder = chooseFolder(m_capturePathName->text());
    if (!folder.isEmpty())
        m_capturePathName->setText(folder);
    PreferenceLog::line(QStringLiteral("capturePathName path = %1").arg(m_capturePathName->text()));
}

void GeneralViewController::done()
{
    if (!m_basicSetting)
        return;
    const QString capturePathName = m_capturePathName->text();
    const int pollTime = IntegerText::intValue(m_pollTimeTF->text());
    if (pollTime < kMinPollTime || pollTime > kMaxPollTime) {
        alert(KOVLocalizedString(QStringLiteral("General_Patrol_Out_Range")));
        return;
    }
    if (!acceptsFolderPath(capturePathName))
        return;
    m_basicSetting->setCapturePathName(capturePathName);
    m_basicSetting->setPollTime(pollTime);
    if (m_wndStreamType->checkedId() >= 0)
        m_basicSetting->setWndStreamType(m_wndStreamType->checkedId());

    std::uint64_t options = m_basicSetting->options();
    options = withBit(options, BasicSettingOptionSaveLayout, saveLayout());
    if (YRPreferencePanelController::setStartupAtBoot(autoRun()))
        options = withBit(options, BasicSettingOptionAutoRun, autoRun());
    options = withBit(options, BasicSettingOptionAutoSearch, autoSearch());
    options = withBit(options, BasicSettingOptionAutoLogin, autoLogin());
    m_basicSetting->setOptions(options);

    const bool written = m_basicSetting->archive();
    // Posted either way: keys written before the one that failed are in the file.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kBasicSettingDidChangeNotification), this);
    if (!written) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")));
        return;
    }
    goBack();
}

void GeneralViewController::cancel() { goBack(); }

bool GeneralViewController::saveLayout() const { return m_saveLayout && m_saveLayout->isChecked(); }
void GeneralViewController::setSaveLayout(bool on)
{
    view();
    m_saveLayout->setChecked(on);
}
bool GeneralViewController::autoRun() const { return m_autoRun && m_autoRun->isChecked(); }
void GeneralViewController::setAutoRun(bool on)
{
    view();
    m_autoRun->setChecked(on);
}
bool GeneralViewController::autoSearch() const { return m_autoSearch && m_autoSearch->isChecked(); }
void GeneralViewController::setAutoSearch(bool on)
{
    view();
    m_autoSearch->setChecked(on);
}
bool GeneralViewController::autoLogin() const { return m_autoLogin && m_autoLogin->isChecked(); }
void GeneralViewController::setAutoLogin(bool on)
{
    view();
    m_autoLogin->setChecked(on);
}
