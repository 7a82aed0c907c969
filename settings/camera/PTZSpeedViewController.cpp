/*
 * Shows and saves the camera's PTZ speed and, where the camera reports lens focus support, its
 * auto focus switch. fetch gathers the speed, the support flag and the switch state in one
 * request, then fills the widgets and notes in m_focusWrite what a later save may do with the
 * focus. push copies the widget state and that note, then writes the speed before the focus. The
 * two settings fail independently: a failed speed read still shows the focus row, and a missing
 * speed selection still lets the focus be written.
 */
#include "settings/camera/PTZSpeedViewController.h"

#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QGridLayout>

#include <cstring>

namespace {

constexpr int kControlWidth = 160;
// Byte offset from the start of ProductAllInfo to the flags supportAutoFocus tests, so it depends
// on that struct's layout.
constexpr std::size_t kProductFocusByte = 112;

// Filled by fetch's request and read by its completion handlers. An empty supported means the
// product info read failed; an empty focusOn means the switch was not asked for or gave no usable
// reply.
struct Fetched {
    std::optional<bool> supported;
    std::optional<bool> focusOn;
};

} // namespace

PTZSpeedViewController::PTZSpeedViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

// The lambda is mutable because it resets its own captured pointer. A pane that never made a queue
// skips this.
PTZSpeedViewController::~PTZSpeedViewController()
{
    // The queue runs what is queued on it before it goes; that may block on the device,
    // so it is let go on the global queue, never waited for here.
    if (m_queue)
        DispatchQueue::global().async([queue = std::move(m_queue)]() mutable { queue.reset(); });
}

QString PTZSpeedViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("PTZSpeed_Title"));
}

std::uint64_t PTZSpeedViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

// The order is part of the protocol with the camera: the popup index is sent as the speed, so
// "Very fast" is 0 and "Very Slow" is 4. Change the list together with kSpeeds, which bounds what
// updateSpeedUI selects.
QStringList PTZSpeedViewController::availableSpeed()
{
    return { KOVLocalizedString(QStringLiteral("Very fast")), KOVLocalizedString(QStringLiteral("Fast")),
        KOVLocalizedString(QStringLiteral("Normal")), KOVLocalizedString(QStringLiteral("Slow")),
        KOVLocalizedString(QStringLiteral("Very Slow")) };
}

void PTZSpeedViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    m_channelLab = new QLabel(KOVLocalizedString(QStringLiteral("Channel")), this);
    m_channelButton = new QComboBox(this);
    auto* speedTitle = new QLabel(KOVLocalizedString(QStringLiteral("PTZSpeed_Speed")), this);
    auto* speed = new QComboBox(this);
    speed->setObjectName(QStringLiteral("speedBtn"));
    speed->setMinimumWidth(kControlWidth);
    // activated fires for a user's choice, not for setCurrentIndex, so showing a fetched speed
    // does not call onChange.
    connect(speed, &QComboBox::activated, this, [this] { onChange(); });
    setSpeedBtn(speed);
    m_autoFocusTitle = new QLabel(this);
    m_autoFocusTitle->setObjectName(QStringLiteral("autoFocusTitle"));
    // Has no items until autoFocusAddItems fills it, once a fetch finds focus support.
    m_autoFocusSwitcher = new QComboBox(this);
    m_autoFocusSwitcher->setObjectName(QStringLiteral("autoFocusSwitcher"));
    m_autoFocusSwitcher->setMinimumWidth(kControlWidth);
    grid->addWidget(m_channelLab, 0, 0);
    grid->addWidget(m_channelButton, 0, 1);
    grid->addWidget(speedTitle, 1, 0);
    grid->addWidget(m_speedBtn, 1, 1);
    grid->addWidget(m_autoFocusTitle, 2, 0);
    grid->addWidget(m_autoFocusSwitcher, 2, 1);
    // The empty third column and fourth row take the spare space, which keeps the controls at the
    // top left.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
}

// Needs loadView to have run first, since the channel widgets are used unchecked.
void PTZSpeedViewController::viewDidLoad()
{
    serialQueueInit();
    m_channelLab->hide();
    m_channelButton->hide();
}

void PTZSpeedViewController::serialQueueInit()
{
    if (!m_queue)
        m_queue = std::make_shared<DispatchQueue>(QStringLiteral("ipc.queue.ptz"));
}

// Makes the queue on demand, so it also works before viewDidLoad. The reference is good only while
// the pane holds the queue.
DispatchQueue& PTZSpeedViewController::requestQueue()
{
    serialQueueInit();
    return *m_queue;
}

void PTZSpeedViewController::setSpeedBtn(QComboBox* popup)
{
    m_speedBtn = popup;
    setControlWithTitles(popup, availableSpeed());
    // No speed stands selected before the camera's is read.
    if (popup)
        popup->setCurrentIndex(-1);
}

void PTZSpeedViewController::setSpeed(int speed)
{
    m_speed = speed;
    updateSpeedUI();
}

void PTZSpeedViewController::updateSpeedUI()
{
    if (!m_speedBtn)
        return;
    // A speed the pane cannot show is not left standing in for it either.
    m_speedBtn->setCurrentIndex(m_speed >= 0 && m_speed < kSpeeds ? m_speed : -1);
}

// Gives -1 when nothing is selected or there is no popup; push then leaves the camera's speed
// alone.
int PTZSpeedViewController::ptzSpeedFromUI() const { return m_speedBtn ? m_speedBtn->currentIndex() : -1; }

void PTZSpeedViewController::displayAutoFocus(bool shown)
{
    if (m_autoFocusTitle)
        m_autoFocusTitle->setVisible(shown);
    if (m_autoFocusSwitcher)
        m_autoFocusSwitcher->setVisible(shown);
}

// kFocusOpen and kFocusClose index these titles, so their order must match the constants. The
// selection made here is a placeholder that showFocus replaces with the state read.
void PTZSpeedViewController::autoFocusAddItems()
{
    if (m_autoFocusTitle)
        m_autoFocusTitle->setText(KOVLocalizedString(QStringLiteral("autoFocus")));
    setControlWithTitles(m_autoFocusSwitcher,
        { KOVLocalizedString(QStringLiteral("open")), KOVLocalizedString(QStringLiteral("close")) });
    if (m_autoFocusSwitcher)
        m_autoFocusSwitcher->setCurrentIndex(kFocusOpen);
}

void PTZSpeedViewController::onChange() { }

// Empty when the read fails, which fetch keeps apart from a plain "not supported": the first
// blocks focus writes, the second makes push send off.
std::optional<bool> PTZSpeedViewController::supportAutoFocus(const RequestContext& context)
{
    ProductAllInfo product {};
    NetConfigParam block {};
    block.slot[0] = &product;
    if (!context.center.getConfig(&block, NET_CFG_PRODUCT_ALL_INFO, &context.device))
        return std::nullopt;
    unsigned char flags = 0;
    std::memcpy(&flags, reinterpret_cast<const unsigned char*>(&product) + kProductFocusByte, 1);
    return (flags & PRODUCT_LENS_FOCUS) != 0;
}

std::optional<bool> PTZSpeedViewController::getAutoFocusEnabled(const RequestContext& context)
{
    char reply[kReplySize] = {};
    NetConfigParam block {};
    block.slot[0] = reply;
    if (!context.center.getConfig(&block, NET_CFG_AUTO_FOCUS, &context.device))
        return std::nullopt;
    // strnlen bounds the text even when the reply fills the whole buffer without a NUL.
    const auto map
        = XMLHelper::parserCGIXml(QByteArray(reply, qsizetype(strnlen(reply, sizeof reply))), nullptr);
    if (!map || IntegerText::intValue(map->value(QStringLiteral("result"))) != 0)
        return std::nullopt;
    // Any positive value counts as on: 1 gives true, 0 gives false.
    return IntegerText::intValue(map->value(QStringLiteral("switch"))) > 0;
}

// Slot 0 carries the one-byte flag and slot 1 the reply buffer. The reply text is not examined;
// the result is that of the call alone.
bool PTZSpeedViewController::setAutoFocusEnabled(const RequestContext& context, bool enabled)
{
    unsigned char flag = enabled ? 1 : 0;
    char reply[kReplySize] = {};
    NetConfigParam block {};
    block.slot[0] = &flag;
    block.slot[1] = reply;
    return context.center.setConfig(&block, NET_CFG_AUTO_FOCUS, &context.device);
}

void PTZSpeedViewController::fetch()
{
    displayAutoFocus(false);
    auto fetched = std::make_shared<Fetched>();
    // Run after both outcomes of the speed read. With support true and focusOn false it shows
    // "close" and allows Switch; with focusOn empty it also shows "close" but sets None.
    const auto showFocus = [this, fetched] {
        if (fetched->supported.value_or(false)) {
            autoFocusAddItems();
            displayAutoFocus(true);
            m_autoFocusSwitcher->setCurrentIndex(fetched->focusOn.value_or(false) ? kFocusOpen : kFocusClose);
        }
        // A failed read shows "close", but Save must not switch the focus off for it.
        if (!fetched->supported)
            m_focusWrite = FocusWrite::None;
        else if (!*fetched->supported)
            m_focusWrite = FocusWrite::Off;
        else
            m_focusWrite = fetched->focusOn ? FocusWrite::Switch : FocusWrite::None;
    };
    fetchWith<int>(
        [fetched](const RequestContext& context) -> std::optional<int> {
            int speed = 0;
            NetConfigParam block {};
            block.slot[0] = &speed;
            // The result is held back until the focus reads are done, so a failed speed read does
            // not skip them.
            const bool read = context.center.getConfig(&block, NET_CFG_PTZ_SPEED, &context.device);
            fetched->supported = supportAutoFocus(context);
            if (fetched->supported.value_or(false))
                fetched->focusOn = getAutoFocusEnabled(context);
            if (!read)
                return std::nullopt;
            return speed;
        },
        [this, showFocus](int& speed) {
            setSpeed(speed);
            showFocus();
        },
        [this, showFocus] {
            // Clears the popup, so saving after a failed read sends no speed unless the user picks
            // one.
            setSpeed(-1);
            showFocus();
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

// Widget values are read here and captured by copy, so the request itself touches no widget.
void PTZSpeedViewController::push()
{
    const int speed = ptzSpeedFromUI();
    const FocusWrite focus = m_focusWrite;
    const bool focusOn = m_autoFocusSwitcher && m_autoFocusSwitcher->currentIndex() == kFocusOpen;
    pushWith<bool>(
        [speed, focus, focusOn](const RequestContext& context) -> std::optional<bool> {
            bool ok = true;
            if (speed >= 0) {
                // The capture is const inside the lambda, so the block is given a local copy to
                // point at.
                int value = speed;
                NetConfigParam block {};
                block.slot[0] = &value;
                ok = context.center.setConfig(&block, NET_CFG_PTZ_SPEED, &context.device);
            }
            // The focus write's outcome is not shown.
            if (focus != FocusWrite::None)
                setAutoFocusEnabled(context, focus == FocusWrite::Switch && focusOn);
            // Only the speed write decides the outcome; with no speed selected, ok keeps its
            // initial true.
            return ok ? std::optional<bool>(true) : std::nullopt;
        },
        [](bool&) {});
}
