/*
 * Reads the camera's start-up mode, start-up preset and preset list in one request, shows them in
 * two pop-ups, and writes the operator's choice back. The stored mode, preset name, preset list
 * and model are the state, and the pop-ups are refilled from them. The titles and tags of the
 * options depend on the model, so a change of model rebuilds the option pop-up and chooses the
 * stored mode again. The preset list has to be stored before the preset name, because storing the
 * name is what refills the preset pop-up. Whether the preset row is visible follows the selected
 * tag through a change signal.
 */
#include "settings/camera/PTZStartupOptionViewController.h"

#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/PopUpTags.h"

#include <QGridLayout>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kControlWidth = 200;

QString text(const char* key) { return KOVLocalizedString(QLatin1String(key)); }

// The three camera values a fetch needs together, zeroed so that the name field starts out as an
// empty string.
struct Reading {
    int mode = 0;
    char presetName[NET_CFG_PRESET_NAME_LEN] = {};
    PresetPointList presets {};
};

} // namespace

PTZStartupOptionViewController::PTZStartupOptionViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

PTZStartupOptionViewController::~PTZStartupOptionViewController() = default;

QString PTZStartupOptionViewController::description() const { return text("PTZStartupOption_Title"); }

QStringList PTZStartupOptionViewController::availableSelfTestMode() const
{
    return { text("Disable Start-Up"), text("Go to home position"),
        hasGuardPosition(model()) ? text("Go to guard position") : text("Go to preset position") };
}

void PTZStartupOptionViewController::updateStartUpOption()
{
    if (!m_startUpOptionsBtn)
        return;
    const QStringList titles = availableSelfTestMode();
    QVector<PopUpTags::Item> items;
    // The tag equals the position except for the third item on a guard model. Model 50 gives the
    // tags 0, 1, 3; a model such as 7001 gives 0, 1, 2.
    for (int i = 0; i < titles.size(); ++i)
        items.append({ titles[i], i == PresetTag && hasGuardPosition(model()) ? int(GuardTag) : i });
    PopUpTags::fill(m_startUpOptionsBtn, items);
    // Refilling dropped the selection, so the stored mode has to be chosen again.
    updateStartUpModeUI();
}

void PTZStartupOptionViewController::setModel(int model)
{
    // The base goes first: the titles and tags below are worked out from model().
    SettingViewController::setModel(model);
    updateStartUpOption();
}

void PTZStartupOptionViewController::setStartUpOptionsBtn(QComboBox* popup)
{
    m_startUpOptionsBtn = popup;
    updateStartUpOption();
}

void PTZStartupOptionViewController::setSelfTestMode(int mode)
{
    m_selfTestMode = mode;
    updateStartUpModeUI();
}

void PTZStartupOptionViewController::updateStartUpModeUI()
{
    PopUpTags::selectItemWithTag(m_startUpOptionsBtn, m_selfTestMode);
    // kNoTag rather than the stored mode is the fallback here. With mode 2 on model 50 no item is
    // tagged 2, so nothing is selected, the tag reads -1 and the preset row stays hidden.
    setHidePresetOption(PopUpTags::selectedTag(m_startUpOptionsBtn, PopUpTags::kNoTag) == PresetTag);
}

void PTZStartupOptionViewController::setSelfTestPresetName(const QString& name)
{
    m_selfTestPresetName = name;
    updateStartUpPresetUI();
}

void PTZStartupOptionViewController::updateStartUpPresetUI()
{
    if (!m_presetOptionBtn)
        return;
    m_presetOptionBtn->clear();
    // The count comes from the camera; the cap keeps the loop inside the pointName array.
    const int count = std::min(int(m_presetPointList.pointCnt), int(PTZ_PRESET_MAX));
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
        const QString name = safetyText(m_presetPointList.pointName[i]);
        m_presetOptionBtn->addItem(name);
        // An empty stored name matches nothing, even an unnamed preset. If two presets share the
        // name, the later one is chosen.
        if (!m_selfTestPresetName.isEmpty() && name == m_selfTestPresetName)
            chosen = i;
    }
    // A start-up preset the list lacks is not stood in for by the first one.
    m_presetOptionBtn->setCurrentIndex(chosen);
}

void PTZStartupOptionViewController::startOptionButtonAction()
{
    setHidePresetOption(PopUpTags::selectedTag(m_startUpOptionsBtn, PopUpTags::kNoTag) == PresetTag);
}

void PTZStartupOptionViewController::setHidePresetOption(bool on)
{
    // Signals on a real change only, so a listener that needs the initial state has to be set up
    // by hand, as loadView does.
    if (m_hidePresetOption == on)
        return;
    m_hidePresetOption = on;
    emit hidePresetOptionChanged(on);
}

void PTZStartupOptionViewController::fetch()
{
    struct Fetched {
        Reading reading;
        int model = 0;
    };
    fetchWith<Fetched>(
        [](const RequestContext& c) -> std::optional<Fetched> {
            Fetched f;
            Reading& r = f.reading;
            // The reads stop at the first failure, and a failed one discards the whole result, so
            // the pane is not filled from a partial reading.
            const bool read = CameraConfig::get(c, NET_CFG_PTZ_SELFTEST_MODE, r.mode)
                && CameraConfig::get(c, NET_CFG_PTZ_SELFTEST_PRESET, r.presetName)
                && CameraConfig::get(c, NET_CFG_PRESET_POINT_LIST, r.presets);
            const auto ability = c.center.abilityOfDevice(&c.device, 0);
            // A missing ability record does not fail the fetch: model 0 is no guard model, so the
            // third option becomes the preset position.
            f.model = ability ? ability->model : 0;
            if (!read)
                return std::nullopt;
            return f;
        },
        [this](Fetched& f) {
            setSelfTestMode(f.reading.mode);
            // The list comes before the name, since setSelfTestPresetName looks the name up in the
            // stored list while refilling the pop-up.
            setPresetPointList(f.reading.presets);
            setSelfTestPresetName(safetyText(f.reading.presetName));
            setModel(f.model);
            updateStartUpModeUI();
        });
}

void PTZStartupOptionViewController::push()
{
    // The choices are read from the controls here and copied into the request, which then touches
    // no widget. With no option selected, the mode last stored is sent back.
    const int tag = PopUpTags::selectedTag(m_startUpOptionsBtn, m_selfTestMode);
    const QString preset = m_presetOptionBtn && m_presetOptionBtn->currentIndex() >= 0
        ? m_presetOptionBtn->currentText()
        : QString();
    // The name as the camera keeps it: ASCII with its NUL in the field, else none.
    std::string name;
    // The length must stay below the field size so that a terminating NUL still fits.
    if (!preset.isEmpty() && preset.size() < NET_CFG_PRESET_NAME_LEN
        && std::all_of(preset.begin(), preset.end(), [](QChar ch) { return ch.unicode() < 0x80; }))
        name = preset.toStdString();
    pushWith<bool>(
        [tag, name](const RequestContext& c) -> std::optional<bool> {
            int mode = tag;
            if (!CameraConfig::set(c, NET_CFG_PTZ_SELFTEST_MODE, mode))
                return std::nullopt;
            // Modes other than 2 need no preset. For mode 2 without a usable name only the mode is
            // written, and the camera's preset field is left alone.
            if (tag != PresetTag || name.empty())
                return true;
            // The zeroed field supplies the NUL and clears the rest, as the copy below brings no
            // terminator.
            char field[NET_CFG_PRESET_NAME_LEN] = {};
            std::memcpy(field, name.data(), name.size());
            if (!CameraConfig::set(c, NET_CFG_PTZ_SELFTEST_PRESET, field))
                return std::nullopt;
            return true;
        },
        [](bool&) {});
}

void PTZStartupOptionViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    auto* optionTitle = new QLabel(text("PTZStartup_Option"), this);
    auto* options = new QComboBox(this);
    options->setObjectName(QStringLiteral("startUpOptionsBtn"));
    options->setMinimumWidth(kControlWidth);
    // Qt emits activated for the operator's choices only; selections made in code update the
    // preset row through updateStartUpModeUI.
    connect(options, &QComboBox::activated, this, [this] { startOptionButtonAction(); });
    m_presetLabel = new QLabel(text("PTZStartup_Preset"), this);
    m_presetOptionBtn = new QComboBox(this);
    m_presetOptionBtn->setObjectName(QStringLiteral("presetOptionBtn"));
    m_presetOptionBtn->setMinimumWidth(kControlWidth);
    grid->addWidget(optionTitle, 0, 0);
    grid->addWidget(options, 0, 1);
    grid->addWidget(m_presetLabel, 1, 0);
    grid->addWidget(m_presetOptionBtn, 1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    // The preset row goes with "Go to preset position".
    const auto follow = [this](bool preset) {
        m_presetLabel->setVisible(preset);
        m_presetOptionBtn->setVisible(preset);
    };
    connect(this, &PTZStartupOptionViewController::hidePresetOptionChanged, this, follow);
    setStartUpOptionsBtn(options);
    // With the initial mode 0 the flag stays false and no signal comes, so the row is hidden by
    // this direct call.
    follow(m_hidePresetOption);
}
