/*
 * Runs a pane's device reads and writes away from the main thread and sorts out their answers.
 * runRequest() stamps a ticket and queues the I/O; finishRequest(), back on the main queue, uses
 * the ticket to tell a current answer from a stale or cancelled one. The outcome of the latest
 * read, or a cover, is kept in m_fetchState, which refusesPush() consults before save() or
 * requestPush() may write. m_pending counts what is still out, so the host hears that the pane is
 * idle when the last answer is in.
 */
#include "admin/SettingViewController.h"

#include "admin/AdminDialogs.h"
#include "core/BaseView/BaseView.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

namespace {

// The not-supported cover, in the pane's bottom-left based frame: the whole pane and
// 100 points above it, its text field at (100, 300), 300 by 21.
constexpr int kCoverExtraHeight = 100;
constexpr int kCoverTextX = 100;
constexpr int kCoverTextY = 300;
constexpr int kCoverTextWidth = 300;
constexpr int kCoverTextHeight = 21;
const QColor kCoverColor(173, 172, 172);

} // namespace

// Raised in runRequest() and lowered by the answer's task on the main queue, also when the pane is
// gone by then.
std::atomic<int> SettingViewController::s_requestsInFlight { 0 };

SettingViewController::SettingViewController(const QString& nibName, QWidget* parent)
    : QWidget(parent)
    , m_nibName(nibName)
{
    setObjectName(nibName);
}

SettingViewController::~SettingViewController() = default;

QWidget* SettingViewController::view()
{
    if (!m_viewLoaded) {
        // Set before the building steps, so that a call of view() from inside them returns at once
        // and does not build twice.
        m_viewLoaded = true;
        loadView();
        viewDidLoad();
    }
    return this;
}

void SettingViewController::loadView() { }

void SettingViewController::viewDidLoad()
{
    const bool oneChannel = !m_device || m_device->channelCount < 2;
    if (m_chnLabel)
        m_chnLabel->setHidden(oneChannel);
    if (m_chnBtn)
        m_chnBtn->setHidden(oneChannel);
}

void SettingViewController::viewWillAppear() { }

void SettingViewController::showEvent(QShowEvent* event)
{
    view();
    viewWillAppear();
    QWidget::showEvent(event);
}

// ---------------------------------------------------------------------------------------------------
// Template operations

void SettingViewController::fetch()
{
    const std::optional<TvxAbility> ability = dispatchCenter().abilityOfDevice(m_device.get(), m_curChn);
    setModel(ability ? ability->model : 0);
}

void SettingViewController::push() { }

QString SettingViewController::description() const { return QString(); }

std::uint64_t SettingViewController::option() const { return 0; }

void SettingViewController::refetch(int index) { (void)index; }

DispatchQueue& SettingViewController::requestQueue() { return DispatchQueue::global(); }

void SettingViewController::pushTab(int index) { (void)index; }

void SettingViewController::requestPush()
{
    if (!refusesPush())
        push();
}

bool SettingViewController::refusesPush()
{
    QString reason;
    // The state changes when a read finishes, not when it starts, so during a refresh the previous
    // result still decides. A pane that never read stays at None and may save unless
    // pushNeedsFetch() says otherwise.
    if (m_fetchState == FetchState::Failed || (m_fetchState == FetchState::None && pushNeedsFetch()))
        reason = KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings"));
    else if (m_fetchState == FetchState::Covered)
        reason = m_coverText;
    else
        return false;
    alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), reason);
    return true;
}

void SettingViewController::deviceInfoDidChange(const QString& name, int waitSeconds)
{
    if (SVCDelegate* host = delegate())
        host->svcDeviceInfoDidChange(this, { name, this, { { SVCNotice::kReloadWaitTime, waitSeconds } } });
}

void SettingViewController::cancelRequests()
{
    // Tickets in flight now carry an older epoch, so finishRequest() returns before touching
    // m_pending; that is why the count is cleared here. The I/O itself runs on.
    ++m_epoch;
    if (m_pending > 0) {
        m_pending = 0;
        setActivity(false);
    }
}

// ---------------------------------------------------------------------------------------------------
// Actions

void SettingViewController::save()
{
    if (!refusesPush())
        pushTab(m_tabView ? m_tabView->currentIndex() : -1);
}

void SettingViewController::refresh() { refetch(m_tabView ? m_tabView->currentIndex() : -1); }

void SettingViewController::chnOption()
{
    // m_chn is the popup's selection and m_curChn the channel that requests use: with both at 0,
    // choosing index 2 moves both to 2 and fetches, and choosing it again does nothing.
    if (m_chn == m_curChn)
        return;
    m_curChn = m_chn;
    fetch();
}

void SettingViewController::closeView()
{
    if (SVCDelegate* host = delegate())
        host->closeView();
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void SettingViewController::alert(const QString& message, const QString& info)
{
    AdminDialogs::shared().confirm(nullptr, { message, info, AdminDialogs::Style::Informational, {} });
}

QString SettingViewController::safetyText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString SettingViewController::safetyText(const char* field, std::size_t size)
{
    if (!field)
        return QStringLiteral("");
    // strnlen() stops at the field's end when the text fills it without a NUL. Bytes after a NUL
    // are not looked at, but one byte from 0x80 up before it empties the whole text.
    const std::size_t length = strnlen(field, size);
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(field[i]) >= 0x80)
            return QStringLiteral("");
    }
    return QString::fromLatin1(field, qsizetype(length));
}

QStringList SettingViewController::channels() const
{
    QStringList titles;
    const int count = m_device ? m_device->channelCount : 0;
    const QString channel = KOVLocalizedString(QStringLiteral("Channel"));
    for (int i = 1; i <= count; ++i)
        titles.append(QStringLiteral("%1%2").arg(channel).arg(i));
    return titles;
}

void SettingViewController::setControlWithRange(QComboBox* control, int location, int length)
{
    QStringList titles;
    // The width of 2 pads with a blank: location 8 and length 3 give " 8", " 9" and "10".
    for (int i = 0; i < length; ++i)
        titles.append(QStringLiteral("%1").arg(location + i, 2));
    setControlWithTitles(control, titles);
}

void SettingViewController::setControlWithTitles(QComboBox* control, const QStringList& titles)
{
    if (!control)
        return;
    control->clear();
    control->addItems(titles);
}

// ---------------------------------------------------------------------------------------------------
// Fields

void SettingViewController::setDevice(std::shared_ptr<CDevice> device) { m_device = std::move(device); }

SVCDelegate* SettingViewController::delegate() const
{
    // A destroyed QObject host leaves m_delegate dangling, which the cleared QPointer reveals. The
    // flag is needed because a host that is no QObject has a null pointer here as well.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void SettingViewController::setDelegate(SVCDelegate* delegate)
{
    m_delegate = delegate;
    QObject* object = dynamic_cast<QObject*>(delegate);
    m_delegateObject = object;
    m_delegateIsObject = object != nullptr;
}

DispatchCenter& SettingViewController::dispatchCenter() const
{
    return m_center ? *m_center : DispatchCenter::sharedDispatchCenter();
}

// Calls are not paired: each request reports busy, but overlapping ones report idle once, at the
// end, so a host cannot balance them by counting.
void SettingViewController::setActivity(bool busy)
{
    SVCDelegate* host = delegate();
    if (!host)
        return;
    if (busy)
        host->svcWillFetch(this, QVariant());
    else
        host->svcDidFetch(this, QVariant());
}

void SettingViewController::setTabView(QTabWidget* tabView)
{
    if (m_tabView)
        disconnect(m_tabView, nullptr, this, nullptr);
    m_tabView = tabView;
    if (tabView)
        connect(tabView, &QTabWidget::currentChanged, this, [this](int index) { refetch(index); });
}

void SettingViewController::setChnBtn(QComboBox* popup)
{
    if (m_chnBtn)
        disconnect(m_chnBtn, nullptr, this, nullptr);
    m_chnBtn = popup;
    if (!popup)
        return;
    // Filled before the signals are connected, so the selection that the first added title causes
    // does not overwrite m_chn.
    setControlWithTitles(popup, channels());
    // The popup's selection is the pane's chn; choosing in it is the action.
    connect(popup, &QComboBox::currentIndexChanged, this, [this](int index) { m_chn = index; });
    // activated() comes from the user, also for the entry already shown, where
    // currentIndexChanged() is silent; so m_chn is set again before chnOption() compares it.
    connect(popup, &QComboBox::activated, this, [this](int index) {
        m_chn = index;
        chnOption();
    });
}

// ---------------------------------------------------------------------------------------------------
// The request routine

void SettingViewController::runRequest(Request kind, Io io, std::function<void()> onFailure)
{
    // Two quick reads get generations 1 and 2; when answer 1 comes, the counter stands at 2, so
    // that answer is counted off but not shown.
    const Ticket ticket { kind, ++m_generation[int(kind)], m_epoch };
    ++m_pending;
    setActivity(true);
    // The I/O sees copies: the pane's device may change while it works.
    std::shared_ptr<const CDevice> device = m_device ? m_device->copy() : nullptr;
    // Gateway and channel are read here, on the main thread, so the I/O never reaches into the
    // pane. The gateway is a plain pointer and must outlive the I/O.
    DispatchCenter* center = &dispatchCenter();
    const int channel = m_curChn;
    QPointer<SettingViewController> self(this);
    ++s_requestsInFlight;
    requestQueue().async(
        [self, ticket, device, center, channel, io = std::move(io), onFailure = std::move(onFailure)] {
            Finish finish;
            // Without a device or an I/O function, finish stays empty, which counts as a failed
            // request.
            if (device && io)
                finish = io(RequestContext { *center, *device, channel });
            DispatchQueue::main().async([self, ticket, finish = std::move(finish), onFailure] {
                if (self)
                    self->finishRequest(ticket, finish, onFailure);
                --s_requestsInFlight;
            });
        });
}

void SettingViewController::finishRequest(
    const Ticket& ticket, const Finish& finish, const std::function<void()>& onFailure)
{
    // Dropped by cancelRequests(), which ended its busy state already.
    if (ticket.epoch != m_epoch)
        return;
    // Lowered before the outcome runs: a request started by finish() raises it from 0 to 1 again,
    // and the check at the end then leaves the pane busy.
    --m_pending;
    // Only the latest request of its kind shows its outcome.
    if (ticket.generation == m_generation[int(ticket.kind)]) {
        // Writes and lookups leave the state alone. It is set before finish() runs, so the pane's
        // own code already sees the new state.
        if (ticket.kind == Request::Fetch)
            m_fetchState = finish ? FetchState::Done : FetchState::Failed;
        if (finish)
            finish();
        else if (onFailure)
            onFailure();
        else
            alert(
                KOVLocalizedString(ticket.kind == Request::Push ? QStringLiteral("KOV_Failed_Set_Settings")
                                                                : QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
    }
    // Busy until every request of the pane has answered: an older answer never frees
    // the pane while a newer request still works.
    if (m_pending == 0)
        setActivity(false);
}

void SettingViewController::showNotSupportedCover(const QString& textKey)
{
    m_fetchState = FetchState::Covered;
    m_coverText = KOVLocalizedString(textKey);
    setActivity(false);
    // The frame is given with its origin at the bottom left: the cover reaches 100
    // points above the pane's top, and its text lies 300 points above its bottom.
    const int coverHeight = height() + kCoverExtraHeight;
    auto* cover = new BaseView(this);
    cover->setObjectName(QStringLiteral("NotSupportedCover"));
    cover->setBackgroundColor(kCoverColor);
    // For a pane 400 high the cover is 500 high and starts at y = -100, so both end at the same
    // bottom line. The size is taken once and does not follow a later resize.
    cover->setGeometry(0, height() - coverHeight, width(), coverHeight);
    auto* text = new QLabel(m_coverText, cover);
    text->setAutoFillBackground(true);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Window, kCoverColor);
    text->setPalette(palette);
    // Flips the text's position to a top-left origin: 500 - 300 - 21 = 179 inside that cover is 79
    // in the pane, with the lower edge 300 above the pane's bottom.
    text->setGeometry(
        kCoverTextX, coverHeight - kCoverTextY - kCoverTextHeight, kCoverTextWidth, kCoverTextHeight);
    cover->show();
    cover->raise();
}
