/*
 * Fills a form from the basic section of the settings file and writes it back when Done is
 * accepted. load reads a new KOVBasicSetting and copies its values into the widgets; done later
 * changes that same object and archives it. Edits stay in the widgets until both checks in done
 * have passed, so a refused Done leaves the settings object as loaded. The start-up check boxes
 * share one 64-bit mask, and bits without a check box are carried through a save.
 */
#include "admin/SystemSetting/PreferencePanel/GeneralViewController.h"

#include "admin/SystemSetting/PreferencePanel/PreferenceLog.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferencePanelController.h"
#include "core/helpers/IntegerText.h"
#include "core/settings/KOVPathManager.h"
#include "platform/foundation/Localization.h"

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

// Indexed by row, and the row number is also the button id and the stored stream type, so
// reordering these titles would change what a stored value means.
constexpr const char* kStreamTitleKeys[GeneralViewController::kStreamTypeCount]
    = { KOV_KEY("General_Stream_Auto"), KOV_KEY("General_Stream_Sub"), KOV_KEY("General_Stream_Main") };

// Returns the mask with one flag set or cleared and the others untouched: from binary 0101,
// switching 0010 on gives 0111 and switching 0100 off gives 0001.
std::uint64_t withBit(std::uint64_t options, std::uint64_t bit, bool on)
{
    return on ? options | bit : options & ~bit;
}

} // namespace

GeneralViewController::GeneralViewController(QObject* parent)
    : FolderSettingViewController(QStringLiteral("capturePathName"), parent)
{
}

GeneralViewController::~GeneralViewController() = default;

QString GeneralViewController::panelTitle() const { return KOVLocalizedString(QStringLiteral("General")); }

void GeneralViewController::loadView(QWidget* view)
{
    QVBoxLayout* outer = sceneLayout(view);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(KOVLocalizedString(QStringLiteral("General_Capture_Folder")), folderRow(view));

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
    // With the row as button id, load can find the button of a stored value by button(value), and
    // done can store checkedId() without a translation table.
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
    m_saveLayout = makeCheckBox(options, "saveLayout", KOV_KEY("General_SaveLayout"));
    m_autoRun = makeCheckBox(options, "autoRun", KOV_KEY("General_AutoRun"));
    m_autoSearch = makeCheckBox(options, "autoSearch", KOV_KEY("General_AutoSearch"));
    m_autoLogin = makeCheckBox(options, "autoLogin", KOV_KEY("General_AutoLogin"));
    for (QCheckBox* box : { m_saveLayout, m_autoRun, m_autoSearch, m_autoLogin })
        optionsLayout->addWidget(box);
    form->addRow(KOVLocalizedString(QStringLiteral("General_Startup")), options);
    outer->addLayout(form);
    finishSceneLayout(view, outer);
}

void GeneralViewController::load()
{
    // The fields used below are null until the view has been built, so this call has to come
    // first.
    view();
    // A new object is made at each load, so changes left in the previous one by an earlier visit
    // are dropped in favour of what the file holds.
    m_basicSetting = std::make_unique<KOVBasicSetting>(KOVPathManager::kovConfPath());
    capturePathName()->setText(m_basicSetting->capturePathName());
    m_pollTimeTF->setText(QString::number(m_basicSetting->pollTime()));
    // A stored choice outside the rows selects none; Done then keeps it as it is.
    if (QAbstractButton* row = m_wndStreamType->button(m_basicSetting->wndStreamType())) {
        row->setChecked(true);
    } else if (QAbstractButton* checked = m_wndStreamType->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // this one step. Example: row 1 is checked from an earlier load and the stored value is
        // now 7; button(7) is null, row 1 is unchecked, and checkedId() becomes -1.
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
    // Changes the text field alone; the setting follows at Done. An empty result keeps the current
    // text, and the log line then shows that unchanged path.
    const QString folder = chooseFolder(capturePathName()->text());
    if (!folder.isEmpty())
        capturePathName()->setText(folder);
    PreferenceLog::line(QStringLiteral("capturePathName path = %1").arg(capturePathName()->text()));
}

void GeneralViewController::done()
{
    // Without a load there is no settings object to fill, so Done does nothing.
    if (!m_basicSetting)
        return;
    const QString capturePath = capturePathName()->text();
    const int pollTime = IntegerText::intValue(m_pollTimeTF->text());
    // Both refusals come before the first setter, so that a rejected form changes nothing. The
    // limits themselves pass: 5 and 3600 are accepted, 4 and 3601 bring up the alert.
    if (pollTime < kMinPollTime || pollTime > kMaxPollTime) {
        alert(KOVLocalizedString(QStringLiteral("General_Patrol_Out_Range")));
        return;
    }
    if (!acceptsFolderPath(capturePath))
        return;
    m_basicSetting->setCapturePathName(capturePath);
    m_basicSetting->setPollTime(pollTime);
    // checkedId() is -1 while no row is selected; the stream type that was loaded then stays in
    // the settings object.
    if (m_wndStreamType->checkedId() >= 0)
        m_basicSetting->setWndStreamType(m_wndStreamType->checkedId());

    // Starts from the loaded mask rather than from zero, which would erase the flags this scene
    // has no check box for.
    std::uint64_t options = m_basicSetting->options();
    options = withBit(options, BasicSettingOptionSaveLayout, saveLayout());
    // The flag is updated only if the start-up registration reports success. Otherwise the loaded
    // bit stays, so the file does not record a choice that was not applied.
    if (YRPreferencePanelController::setStartupAtBoot(autoRun()))
        options = withBit(options, BasicSettingOptionAutoRun, autoRun());
    options = withBit(options, BasicSettingOptionAutoSearch, autoSearch());
    options = withBit(options, BasicSettingOptionAutoLogin, autoLogin());
    m_basicSetting->setOptions(options);

    didArchive(m_basicSetting->archive(), kBasicSettingDidChangeNotification, this);
}

bool GeneralViewController::saveLayout() const { return isChecked(m_saveLayout); }
void GeneralViewController::setSaveLayout(bool on) { setChecked(m_saveLayout, on); }
bool GeneralViewController::autoRun() const { return isChecked(m_autoRun); }
void GeneralViewController::setAutoRun(bool on) { setChecked(m_autoRun, on); }
bool GeneralViewController::autoSearch() const { return isChecked(m_autoSearch); }
void GeneralViewController::setAutoSearch(bool on) { setChecked(m_autoSearch, on); }
bool GeneralViewController::autoLogin() const { return isChecked(m_autoLogin); }
void GeneralViewController::setAutoLogin(bool on) { setChecked(m_autoLogin, on); }
