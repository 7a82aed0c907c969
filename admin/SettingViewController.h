#pragma once

// Base of every settings pane of the device settings sheet: the pane's device and
// host, the sheet's buttons it uses (option), the template operations fetch and push,
// the channel popup, the pop-up helpers, and the one request routine through which
// every pane reads and writes its device (busy on, device I/O on the global queue,
// the result back on the main thread, busy off). A pane's answer that arrives after
// the pane went, or after a newer request of the same kind started, is dropped; Save
// is refused while the pane's last read failed or a not-supported cover is shown.
//
// Panes are made by class name from the pane lists through SettingPaneRegistry, each
// with the name of its layout (the "Nib" of the list). The device is the opener's own
// record, shared: a pane that changes it (a new address) changes what the sheet
// stores. Main thread; the I/O of a request works on copies made when it starts.

#include "admin/SVCDelegate.h"
#include "core/app/ClassRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class BaseView;
class CDevice;
class Channel;
class DispatchCenter;
class DispatchQueue;

// The sheet's buttons a pane uses: Refresh (fetch) and Save (push).
enum SVCOption : std::uint64_t {
    SVCOptionRefresh = 1,
    SVCOptionSave = 2,
};

class SettingViewController : public QWidget {
    Q_OBJECT
public:
    // Fetch reads the pane's settings, Push writes them; Lookup reads something beside
    // them (a list the pane shows), whose failure does not refuse Save.
    enum class Request { Fetch, Push, Lookup };

    // What a request's device I/O works with: the gateway, and copies of the pane's
    // device and channel made when the request started.
    struct RequestContext {
        DispatchCenter& center;
        const CDevice& device;
        int channel = 0;
    };

    explicit SettingViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~SettingViewController() override;

    QString nibName() const { return m_nibName; }

    // The pane's widgets, built on first use (loadView, then viewDidLoad). The device
    // is set before: the channel popup follows the device's channel count.
    QWidget* view();
    bool isViewLoaded() const { return m_viewLoaded; }

    // ---- Template operations, overridden by the panes
    // Reads the device into the pane (tab selected, Refresh). Base: `model` from the
    // cached capabilities of the device's channel curChn (0 without any).
    virtual void fetch();
    // Checks the pane and writes it to the device (Save). Base: nothing.
    virtual void push();
    // The tab label. Base: empty.
    virtual QString description() const;
    // SVCOption bits: the sheet's buttons this pane uses. Base: none.
    virtual std::uint64_t option() const;
    // Hooks of panes with an inner tab view, with the index of the inner tab.
    virtual void refetch(int index);
    virtual void pushTab(int index);

    // Save as the sheet's button asks for it: refused with one alert while the last
    // read failed or a not-supported cover is shown (and, for a pane whose record is
    // built on what it read, before any read succeeded); push() otherwise.
    void requestPush();
    // Drops the answers of every request running now (the sheet ended or the pane was
    // replaced); the busy state goes with them.
    void cancelRequests();

    // ---- Actions
    void save(); // inner tab view's selected index to pushTab, through the same refusal
    void refresh(); // inner tab view's selected index to refetch
    void chnOption(); // the channel popup: a channel other than the current one is fetched
    void closeView(); // asks the host to end the sheet

    // ---- Helpers
    // An informational alert with one "OK"; returns when it is dismissed.
    void alert(const QString& message, const QString& info);
    static QString safetyText(const QString& text);
    // A device text of a fixed field: up to its first NUL within the field, ASCII;
    // empty when it holds anything else.
    static QString safetyText(const char* field, std::size_t size);
    template <std::size_t N> static QString safetyText(const char (&field)[N])
    {
        return safetyText(field, N);
    }
    // One title per channel of the device: the localized "Channel" and the number from 1.
    QStringList channels() const;
    // Empties the popup and adds the numbers location .. location + length - 1 as "%2d".
    static void setControlWithRange(QComboBox* control, int location, int length);
    static void setControlWithTitles(QComboBox* control, const QStringList& titles);

    // ---- Fields
    std::shared_ptr<CDevice> device() const { return m_device; }
    void setDevice(std::shared_ptr<CDevice> device);
    // Not owned. A host that is a QObject is forgotten when it is destroyed; any other
    // host clears itself before it goes.
    SVCDelegate* delegate() const;
    void setDelegate(SVCDelegate* delegate);
    // The gateway of the pane's requests: the process's shared one unless set.
    DispatchCenter& dispatchCenter() const;
    void setDispatchCenter(DispatchCenter* center) { m_center = center; }
    // YES: the pane is busy (the host is told); NO: idle again. Stores nothing.
    void setActivity(bool busy);
    bool activity() const { return false; }
    int streamType() const { return m_streamType; }
    void setStreamType(int type) { m_streamType = type; }
    int chn() const { return m_chn; }
    void setChn(int chn) { m_chn = chn; }
    int curChn() const { return m_curChn; }
    void setCurChn(int chn) { m_curChn = chn; }
    int model() const { return m_model; }
    virtual void setModel(int model) { m_model = model; }
    std::shared_ptr<Channel> channelInfo() const { return m_channelInfo; }
    void setChannelInfo(std::shared_ptr<Channel> channel) { m_channelInfo = std::move(channel); }
    QTabWidget* tabView() const { return m_tabView; }
    void setTabView(QTabWidget* tabView);
    QLabel* chnLabel() const { return m_chnLabel; }
    void setChnLabel(QLabel* label) { m_chnLabel = label; }
    QComboBox* chnBtn() const { return m_chnBtn; }
    // Stores the channel popup and fills it with channels().
    void setChnBtn(QComboBox* popup);

    // Whether the last read of this pane failed (Save is refused meanwhile).
    bool lastFetchFailed() const { return m_fetchState == FetchState::Failed; }
    // The localized text of the not-supported cover shown now; empty without one.
    QString coverText() const { return m_fetchState == FetchState::Covered ? m_coverText : QString(); }

    // Requests of every pane whose answer has not been handled yet (tests wait for none).
    static int requestsInFlight() { return s_requestsInFlight.load(); }

protected:
    // Builds the pane's widgets (its layout). Base: nothing.
    virtual void loadView();
    // After the widgets: hides the channel popup and its caption below two channels.
    // Subclasses that override it call it.
    virtual void viewDidLoad();
    virtual void viewWillAppear();
    void showEvent(QShowEvent* event) override;

    // The pane pattern. `io` runs on the global queue and returns what it read or
    // wrote, std::nullopt when that failed; `apply` then runs on the main thread with
    // it. A failure shows "KOV_Failed_Get_Settings" (reading) or
    // "KOV_Failed_Set_Settings" (writing) with "KOV_TimeOut", unless `onFailure` is
    // given, which runs instead. Answers of a pane that went, or older than the pane's
    // latest request of the same kind, are dropped. A read declares by its result what
    // it must have read: a failed read refuses Save until a read succeeds.
    template <typename Result>
    void fetchWith(std::function<std::optional<Result>(const RequestContext&)> io,
        std::function<void(Result&)> apply, std::function<void()> onFailure = {})
    {
        request<Result>(Request::Fetch, std::move(io), std::move(apply), std::move(onFailure));
    }
    template <typename Result>
    void pushWith(std::function<std::optional<Result>(const RequestContext&)> io,
        std::function<void(Result&)> apply, std::function<void()> onFailure = {})
    {
        request<Result>(Request::Push, std::move(io), std::move(apply), std::move(onFailure));
    }
    // A read beside the settings: answers older than the latest lookup are dropped, a
    // failure shows "KOV_Failed_Get_Settings" (or runs `onFailure`) and leaves Save as it was.
    template <typename Result>
    void lookupWith(std::function<std::optional<Result>(const RequestContext&)> io,
        std::function<void(Result&)> apply, std::function<void()> onFailure = {})
    {
        request<Result>(Request::Lookup, std::move(io), std::move(apply), std::move(onFailure));
    }

    // The queue the I/O of the pane's requests runs on: the global queue, unless a pane
    // keeps a serial queue of its own (its requests then run one after another, in the
    // order they were made). It must outlive every request queued on it.
    virtual DispatchQueue& requestQueue();

    // YES for a pane whose write carries what its read brought (values it does not show):
    // its Save is refused until a read succeeded, not only after a failed one. Base: NO.
    virtual bool pushNeedsFetch() const { return false; }
    // True, with the one refusal alert, when Save must not write now.
    bool refusesPush();
    // Hands the host the notice of a write that drops the device's connection: `name`
    // (an SVCNotice) with the wait before the new login, in seconds.
    void deviceInfoDidChange(const QString& name, int waitSeconds);

    // A pane whose function the device lacks: ends the busy state, makes no request and
    // lays a grey cover with the localized `textKey` over the whole pane; Save is
    // refused with that text. Each call lays another cover.
    void showNotSupportedCover(const QString& textKey);

private:
    // What the main thread does with an I/O's outcome; empty when the I/O failed.
    using Finish = std::function<void()>;
    using Io = std::function<Finish(const RequestContext&)>;
    enum class FetchState { None, Done, Failed, Covered };

    template <typename Result>
    void request(Request kind, std::function<std::optional<Result>(const RequestContext&)> io,
        std::function<void(Result&)> apply, std::function<void()> onFailure)
    {
        runRequest(
            kind,
            [io = std::move(io), apply = std::move(apply)](const RequestContext& context) -> Finish {
                std::optional<Result> result = io ? io(context) : std::nullopt;
                if (!result)
                    return {};
                return [apply, value = std::make_shared<Result>(std::move(*result))] {
                    if (apply)
                        apply(*value);
                };
            },
            std::move(onFailure));
    }
    // Which request an answer belongs to.
    struct Ticket {
        Request kind = Request::Fetch;
        std::uint64_t generation = 0; // of its kind
        std::uint64_t epoch = 0; // of cancelRequests()
    };

    void runRequest(Request kind, Io io, std::function<void()> onFailure);
    void finishRequest(const Ticket& ticket, const Finish& finish, const std::function<void()>& onFailure);

    QString m_nibName;
    bool m_viewLoaded = false;
    std::shared_ptr<CDevice> m_device;
    SVCDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject; // set when the host is a QObject
    bool m_delegateIsObject = false;
    DispatchCenter* m_center = nullptr;
    int m_streamType = 0;
    int m_chn = 0;
    int m_curChn = 0;
    int m_model = 0;
    std::shared_ptr<Channel> m_channelInfo;
    QPointer<QTabWidget> m_tabView;
    QPointer<QLabel> m_chnLabel;
    QPointer<QComboBox> m_chnBtn;

    std::uint64_t m_generation[3] = { 0, 0, 0 }; // by Request
    std::uint64_t m_epoch = 0;
    int m_pending = 0; // requests of this epoch whose answer has not come back
    FetchState m_fetchState = FetchState::None;
    QString m_coverText;

    static std::atomic<int> s_requestsInFlight;
};

// The registry the sheet makes its panes from: class name -> pane, given the layout name.
using SettingPaneRegistry = ClassRegistry<SettingViewController, const QString&>;
