/*
 * Shows the camera's IR-cut state and sends each choice of mode or light as its own write, with no
 * save step. State flows in by two routes, fetch() and the notice observed in viewDidLoad(), and
 * both end in setIrcutState(), which redraws the controls. Choices flow out through writeLive() to
 * m_writer without touching m_ircutState, so a failed write is undone by redrawing from it.
 */
#include "settings/camera/LedConfigViewController.h"

#include "core/model/CDevice.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/CameraLiveWriter.h"
#include "settings/camera/CameraNotice.h"
#include "settings/camera/NetViewController.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

namespace {

// The IR-cut modes, by index.
const char* const kModes[]
    = { KOV_KEY("LedConfig_Auto"), KOV_KEY("LedConfig_Manual"), KOV_KEY("LedConfig_Schedule") };
// The radios of the manual zone, by tag.
const char* const kStates[] = { KOV_KEY("LedConfig_LightOn"), KOV_KEY("LedConfig_LightOff") };
const char* const kTagProperty = "tag";

} // namespace

LedConfigViewController::LedConfigViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
    , m_writer(std::make_unique<CameraLiveWriter>(QStringLiteral("ipc.queue.ircut"), this))
{
    m_writer->setFailureHandlers([this] { updateIRCutStateUI(); },
        [this] {
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

// Stops the notices first, while the members their callback uses still exist.
LedConfigViewController::~LedConfigViewController() { m_observer.reset(); }

QString LedConfigViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("LedConfig_Mode"));
}

std::uint64_t LedConfigViewController::option() const { return 0; }

void LedConfigViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_ledModeBtn = new QComboBox(this);
    m_ledModeBtn->setFixedWidth(NetViewController::kFieldWidth);
    for (const char* key : kModes)
        m_ledModeBtn->addItem(KOVLocalizedString(QLatin1String(key)));
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("LedConfig_Mode")), this), m_ledModeBtn);

    m_manualZone = new QWidget(this);
    auto* row = new QHBoxLayout(m_manualZone);
    row->setContentsMargins(0, 0, 0, 0);
    m_radios = new QButtonGroup(this);
    for (int tag = 0; tag < 2; ++tag) {
        auto* radio = new QRadioButton(KOVLocalizedString(QLatin1String(kStates[tag])), m_manualZone);
        // The tag is stored twice: as this property for the two radio-group helpers, and as the
        // group's id for radio().
        radio->setProperty(kTagProperty, tag);
        row->addWidget(radio);
        m_radios->addButton(radio, tag);
    }
    row->addStretch(1);
    // Stays hidden until updateIRCutStateUI() finds the manual mode stored.
    m_manualZone->hide();
    form->addRow(QString(), m_manualZone);

    // Only what the operator does is sent: a programmatic update fires neither.
    connect(m_ledModeBtn, &QComboBox::activated, this, [this](int index) { ledModeSelected(index); });
    connect(m_radios, &QButtonGroup::idClicked, this, [this](int) { ledStateSelected(); });
}

void LedConfigViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    m_observer = CameraNotice::observe<IRCutState>(GatewayNotifications::kIRCutStateDidChange,
        GatewayNotifications::kIRCutState, device() ? device()->uniqueId : -1, this,
        [this](const IRCutState& state) { setIrcutState(state); });
}

void LedConfigViewController::fetch()
{
    fetchWith<IRCutState>(
        CameraConfig::reading<IRCutState>(NET_CFG_IRCUT_STATE), [this](IRCutState& s) { setIrcutState(s); });
}

void LedConfigViewController::setIrcutState(const IRCutState& state)
{
    m_ircutState = state;
    updateIRCutStateUI();
}

void LedConfigViewController::updateIRCutStateUI()
{
    // An unknown mode, such as 3 with three items, leaves the popup and the zone as they were;
    // setCurrentIndex() with it would blank the popup.
    if (m_ledModeBtn && m_ircutState.mode >= 0 && m_ircutState.mode < m_ledModeBtn->count()) {
        m_ledModeBtn->setCurrentIndex(m_ircutState.mode);
        if (m_manualZone)
            m_manualZone->setVisible(m_ircutState.mode == kManualMode);
    }
    // Runs even while the zone is hidden, so the radios already match the stored state when it
    // appears.
    selectRadioGroupView(m_manualZone, m_ircutState.state);
}

// Choosing Manual does not reveal the radios by itself: the zone follows m_ircutState, which
// changes only once a read or a notice brings the new mode.
void LedConfigViewController::ledModeSelected(int index) { writeLive(NET_CFG_IRCUT_MODE, index); }

void LedConfigViewController::ledStateSelected()
{
    // The click has already changed the check marks when idClicked arrives, so the selection is
    // read from the radios themselves.
    const int selection = selectionOfRadioGroupView(m_manualZone);
    writeLive(selection == 0 ? NET_CFG_IR_LED_ON : NET_CFG_IR_LED_OFF, selection);
}

void LedConfigViewController::writeLive(int code, int32_t value) { m_writer->write(code, value); }

int LedConfigViewController::liveWritesPending() const { return m_writer->pending(); }

QAbstractButton* LedConfigViewController::radio(int tag) const
{
    return m_radios ? m_radios->button(tag) : nullptr;
}

// Only direct children are searched, so the radios must have the view itself as parent, as
// loadView() arranges. The fallback 0 is also a real tag, so a caller cannot tell "none on" from
// the first radio.
int LedConfigViewController::selectionOfRadioGroupView(const QWidget* view)
{
    if (!view)
        return 0;
    for (const QAbstractButton* button : view->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isChecked())
            return button->property(kTagProperty).toInt();
    }
    return 0;
}

void LedConfigViewController::selectRadioGroupView(QWidget* view, int index)
{
    if (!view)
        return;
    const auto buttons = view->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    // For state 1 a radio matches and the group ends up exclusive again; for state 5 nothing
    // matches, both radios go off and the group stays non-exclusive.
    const bool any = std::any_of(buttons.begin(), buttons.end(),
        [index](const QAbstractButton* b) { return b->property(kTagProperty).toInt() == index; });
    // An exclusive group always keeps one on: it is lifted while none may be.
    if (m_radios)
        m_radios->setExclusive(false);
    for (QAbstractButton* button : buttons)
        button->setChecked(button->property(kTagProperty).toInt() == index);
    if (m_radios)
        m_radios->setExclusive(any);
}
