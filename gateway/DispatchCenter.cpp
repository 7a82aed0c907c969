/*
 * Runs logins, logouts, relogins and online tests on each device's serial queue, and passes the
 * library's events and frames on to the event translator and the frame fanout. A public call
 * copies the device record, finds or makes the node, and queues the rest, so logins and their
 * reference counts change on that queue alone. The static helpers near the middle work without a
 * node: they log in and out on the calling thread or the global queue and keep no login.
 */
#include "gateway/DispatchCenter.h"

#include "core/helpers/XMLHelper.h"
#include "core/model/CDevice.h"
#include "gateway/DeviceEventTranslator.h"
#include "gateway/DeviceNode.h"
#include "gateway/DeviceUser.h"
#include "gateway/FrameFanout.h"
#include "gateway/GatewayNotifications.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string.h>

using namespace GatewayNotifications;

namespace {

constexpr std::chrono::milliseconds kReloginPause { 2000 }; // before every relogin attempt
constexpr int kReloginAttempts = 3;
constexpr int kAccountFieldSize = 128; // user and password of a credential change, terminator included
constexpr int kRecorderReplySize = 1024; // reply of a recorder's credential change

// Login records carry the password: wipe them once the library has read them.
struct LoginParamGuard {
    LoginParam param;
    // explicit_bzero is used because a plain memset of an object about to go out of scope may be
    // optimised away.
    ~LoginParamGuard() { explicit_bzero(&param, sizeof(param)); }
};

// The login code treats whatever is not a recorder as a camera, so other types have to be refused
// with this test first.
bool isKnownType(int type) { return type == DeviceTypeIPC || type == DeviceTypeNVR; }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Singleton and teardown

DispatchCenter& DispatchCenter::sharedDispatchCenter()
{
    // Never destroyed: the library's threads may call back until the process exits.
    static DispatchCenter* const center = [] {
        auto* made = new DispatchCenter(TarvexApi::real(), GatewayClock::system());
        made->initialiseLibrary();
        return made;
    }();
    return *center;
}

DispatchCenter::DispatchCenter(const TarvexApi& api, std::shared_ptr<GatewayClock> clock)
    : m_api(api)
    , m_clock(clock ? std::move(clock) : GatewayClock::system())
    , m_fanout(std::make_unique<FrameFanout>())
    , m_events(std::make_unique<DeviceEventTranslator>(*this))
{
}

// Every login is logged out before the gateway goes, so that no callback reaches it afterwards.
DispatchCenter::~DispatchCenter()
{
    std::unordered_map<int, std::shared_ptr<DeviceNode>> nodes;
    {
        std::lock_guard lock(m_mutex);
        // The map is emptied under the lock, but the logouts run without it. A logout waits for
        // running callbacks, and a callback looking up its node needs this same lock, so holding
        // it here could deadlock.
        nodes.swap(m_channelMap);
    }
    // A named reference, not a structured binding: clang 14 cannot capture a binding in a lambda.
    for (auto& entry : nodes) {
        const std::shared_ptr<DeviceNode>& node = entry.second;
        // The queue is serial, so this waits for the work queued earlier and then logs out on the
        // queue, where login state may change.
        node->queue().sync([this, &node] {
            DeviceSnapshot device;
            device.uniqueId = node->deviceId;
            device.type = node->devType;
            for (const auto& user : node->users()) {
                if (user->isLive())
                    logoutDeviceWithUserId(device, user->userId);
                user->loggedOut = true;
            }
            node->removeAllUsers();
        });
    }
    // A library callback that found its node before the nodes were taken can queue work on that
    // node behind the logout above (the logout waits for the login's callbacks to return). That
    // work holds the gateway, so it runs now, while the gateway is still here.
    for (auto& entry : nodes)
        entry.second->queue().sync([] {});
    if (m_ownsLibrary)
        cleanUp();
}

// Only the shared instance comes through here. An instance constructed directly never sets
// m_ownsLibrary, so its destructor leaves the library running. If either half fails to start, the
// process ends.
void DispatchCenter::initialiseLibrary()
{
    if (!TVX_SUCCEEDED(m_api.netInit()) || !TVX_SUCCEEDED(m_api.nvrInit())) {
        qCritical("Failed to init TARVEX_NET_SDK");
        std::exit(EXIT_FAILURE);
    }
    m_ownsLibrary = true;
}

void DispatchCenter::cleanUp()
{
    m_api.netCleanup();
    m_api.nvrCleanup();
}

void DispatchCenter::traceDeviceState(DeviceNode& node) { (void)node; }

// ---------------------------------------------------------------------------------------------------
// Nodes

std::shared_ptr<DeviceNode> DispatchCenter::findNode(int deviceId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_channelMap.find(deviceId);
    return it == m_channelMap.end() ? nullptr : it->second;
}

std::shared_ptr<DeviceNode> DispatchCenter::findOrMakeNode(const DeviceSnapshot& device)
{
    std::lock_guard lock(m_mutex);
    // The lookup inserts an empty entry and fills it under the same lock, so two threads asking
    // for a new device get the same node. Type and channel list come from the first snapshot and
    // are not updated by later ones.
    auto& node = m_channelMap[device.uniqueId];
    if (!node)
        node = std::make_shared<DeviceNode>(device.uniqueId, device.type, device.channelIds);
    return node;
}

std::shared_ptr<DeviceNode> DispatchCenter::nodeOf(const CDevice* device) const
{
    // Never makes a node, so the calls built on it have nothing to do for a device the gateway has
    // not touched yet.
    if (!device || device->uniqueId < 0)
        return nullptr;
    return findNode(device->uniqueId);
}

// ---------------------------------------------------------------------------------------------------
// Logins

int64_t DispatchCenter::loginDevice(const DeviceSnapshot& device, DeviceUser& user)
{
    // Runs on the device's queue. The user is registered as a raw pointer, so it must stay alive
    // until the handle is logged out. Events may arrive before the caller has stored the handle;
    // the event callbacks therefore use only the user's centre and device id.
    if (device.uniqueId < 0 || !isKnownType(device.type))
        return -1;
    LoginParamGuard login;
    if (!device.fillLoginParam(login.param, true))
        return -1;
    const bool recorder = device.type == DeviceTypeNVR;
    const int64_t handle = recorder ? m_api.nvrLogin(&login.param) : m_api.netLogin(&login.param);
    if (handle < 0)
        return handle;
    if (recorder)
        m_api.nvrSetEventCB(handle, &DispatchCenter::nvrEventCallback, &user);
    else
        m_api.netSetEventCB(handle, &DispatchCenter::ipcEventCallback, &user);
    return handle;
}

void DispatchCenter::logoutDeviceWithUserId(const DeviceSnapshot& device, int64_t handle)
{
    if (handle < 0 || device.uniqueId < 0)
        return;
    if (device.type == DeviceTypeNVR) {
        qInfo("start logout");
        m_api.nvrLogout(handle);
        qInfo("end logout");
    } else if (device.type == DeviceTypeIPC) {
        m_api.netLogout(handle);
    }
}

std::shared_ptr<DeviceUser> DispatchCenter::makeLogin(
    const DeviceSnapshot& device, const std::shared_ptr<DeviceNode>& node)
{
    // The new login starts with one reference, which belongs to the caller. The caller must either
    // append it to the node or log it out before dropping the pointer, or the library would call
    // back into a destroyed object. After a failed login no callback was registered, so the user
    // can simply go.
    auto user = std::make_shared<DeviceUser>(this, node);
    const int64_t handle = loginDevice(device, *user);
    if (handle < 0)
        return nullptr;
    user->userId = handle;
    return user;
}

void DispatchCenter::releaseLogin(const DeviceSnapshot& device, DeviceNode& node, DeviceUser& user)
{
    // With two references the first release only lowers the count to 1, and the second logs out.
    // The caller must hold its own shared pointer, since removeUser may drop the last one the node
    // has while the reference is still in use.
    user.refCnt -= 1;
    if (user.refCnt > 0)
        return;
    user.refCnt = 0;
    if (user.isLive())
        logoutDeviceWithUserId(device, user.userId);
    user.loggedOut = true;
    user.hPlayback = -1;
    node.removeUser(&user);
}

void DispatchCenter::beginConfigDevice(const CDevice* device, DispatchQueue& queue, Completion completion)
{
    // An empty completion becomes a no-op, so the paths below can call it without a test.
    if (!completion)
        completion = [](bool) {};
    if (!device || device->uniqueId < 0) {
        // Failure is reported through the caller's queue like any other outcome, so the completion
        // never runs inside this call. The queue is captured by reference below and must outlive
        // the pending work.
        queue.async([completion] { completion(false); });
        return;
    }
    const DeviceSnapshot snapshot(*device);
    const auto node = findOrMakeNode(snapshot);
    node->queue().async([this, snapshot, node, &queue, completion] {
        bool ok = false;
        // An offline device's logins may be dead: only an online device's login is shared.
        if (const auto first = node->isOnline() ? node->firstLiveUser() : nullptr) {
            // A recorder's standing login thus goes from 1 reference to 2, and endConfigDevice
            // brings it back to 1, which leaves it open.
            first->refCnt += 1;
            node->configRefs.push_back(first);
            ok = true;
        } else if (const auto user = makeLogin(snapshot, node)) {
            // The login joins the node before the online state is posted, so it can already be
            // found when the notification goes out. Its initial reference is the one recorded in
            // configRefs.
            node->appendUser(user);
            node->configRefs.push_back(user);
            node->setOnline(true);
            if (snapshot.type == DeviceTypeIPC)
                checkoutIpcAbilityWithUser(*user);
            ok = true;
        }
        queue.async([completion, ok] { completion(ok); });
    });
}

void DispatchCenter::endConfigDevice(const CDevice* device)
{
    const auto node = nodeOf(device);
    if (!node)
        return;
    const DeviceSnapshot snapshot(*device);
    node->queue().async([this, snapshot, node] {
        // Call this once for each beginConfigDevice that succeeded. A failed begin records no
        // reference, so an end for it would release the oldest reference of someone else.
        if (!node->configRefs.empty()) {
            const auto user = node->configRefs.front().lock();
            node->configRefs.pop_front();
            // A login that left the node took its references with it.
            const auto users = node->users();
            // Being alive is not enough: a login removed by a reset can still be held elsewhere
            // for a moment. Releasing it then would count down references that no longer matter to
            // the node.
            if (user && std::find(users.begin(), users.end(), user) != users.end())
                releaseLogin(snapshot, *node, *user);
        }
        traceDeviceState(*node);
    });
}

// ---------------------------------------------------------------------------------------------------
// Online state

void DispatchCenter::testOnlineUseDevice(const CDevice* device)
{
    if (!device || device->uniqueId < 0)
        return;
    const DeviceSnapshot snapshot(*device);
    const auto node = findOrMakeNode(snapshot);
    bool idle = false;
    // Claims the test in one atomic step, so repeated calls from any thread queue at most one test
    // per device. The flag is cleared at the end of the queued work.
    if (!node->testing.compare_exchange_strong(idle, true))
        return; // a test of this device is queued or running
    node->queue().async([this, snapshot, node] {
        // Both conditions are needed. A tested camera is online without keeping a login, so it is
        // logged in again at every test, while a device with a live login is not disturbed.
        if (!(node->isOnline() && node->firstLiveUser()))
            doLoginTestWithDevice(snapshot, node);
        node->testing = false;
    });
}

void DispatchCenter::doLoginTestWithDevice(
    const DeviceSnapshot& device, const std::shared_ptr<DeviceNode>& node)
{
    const auto user = makeLogin(device, node);
    if (user) {
        if (device.type == DeviceTypeNVR) {
            // The recorder's standing login, which keeps its events coming. Logins kept for a
            // relogin count: the relogin brings the standing one back.
            if (!node->hasUsers())
                node->appendUser(user);
            else
                logoutDeviceWithUserId(device, user->userId);
        } else {
            // The capabilities are read through the handle, so this has to come before the logout.
            checkoutIpcAbilityWithUser(*user);
            logoutDeviceWithUserId(device, user->userId);
        }
    }
    // Posted only when the result differs from the last one. For a camera the flag may now be true
    // with no login on the node, which is why other code asks for a live login as well.
    node->setOnline(user != nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Relogin after a configuration change

void DispatchCenter::logoutDeviceNeedReset(const CDevice* device, bool reset)
{
    const auto node = nodeOf(device);
    if (!node)
        return;
    const DeviceSnapshot snapshot(*device);
    // With reset the logins leave the node, and a later reLoadDevice finds nothing to bring back.
    // Without it they stay, marked as logged out, with their reference counts and their slots'
    // stream handles as the record of what to reopen.
    node->queue().async([this, snapshot, node, reset] {
        for (const auto& user : node->users()) {
            if (user->isLive())
                logoutDeviceWithUserId(snapshot, user->userId);
            // The handle stays stored for reLoadDevice, but is never used again before it.
            user->loggedOut = true;
            user->hPlayback = -1;
        }
        node->setOnline(false);
        // Posted after the device went offline and, on a reset, before its logins are dropped from
        // the node.
        NotificationCenter::defaultCenter().post(
            kDeviceReload, this, { { kDeviceId, snapshot.uniqueId }, { kReset, reset } });
        if (reset)
            node->removeAllUsers();
    });
}

void DispatchCenter::reLoadDevice(const CDevice* device, Completion completion)
{
    const auto node = nodeOf(device);
    if (!node) {
        if (completion)
            completion(false);
        return;
    }
    const DeviceSnapshot snapshot(*device);
    node->queue().async([this, snapshot, node, completion] {
        int reloaded = 0;
        int failed = 0;
        // users() returns a copy, so removing a failed login below does not upset the loop.
        for (const auto& user : node->users()) {
            if (user->userId < 0)
                continue;
            if (user->isLive())
                logoutDeviceWithUserId(snapshot, user->userId); // never logged out: end the old session first
            // Marked before the attempts, so that other threads get no handle from this login
            // while the relogin waits.
            user->loggedOut = true;
            user->hPlayback = -1;
            int64_t handle = -1;
            // The pause comes before each attempt, the first included: three failures cost 3 x
            // 2000 ms = 6 s, during which the device's other queued work waits.
            for (int attempt = 0; attempt < kReloginAttempts && handle < 0; ++attempt) {
                m_clock->pause(kReloginPause);
                // The same DeviceUser is registered again, so its slots and reference count
                // survive the change of handle.
                handle = loginDevice(snapshot, *user);
            }
            user->userId = handle;
            node->setOnline(handle >= 0);
            if (handle >= 0) {
                user->loggedOut = false;
                ++reloaded;
                qInfo("重新登录成功!");
                for (const auto& slot : user->realInfos) {
                    // The old stream handle belongs to the ended session and serves only as a mark
                    // that the slot was playing. It is replaced by a stream of the same type on
                    // the new handle; slots at -1 stay closed.
                    if (slot->hReal >= 0)
                        slot->hReal = realPlayDevice(snapshot, handle, slot->streamType, slot.get());
                }
            } else {
                ++failed;
                qInfo("重新登录失败!");
                // The login goes with its references; entries left in configRefs are recognised as
                // gone by endConfigDevice.
                node->removeUser(user.get());
            }
        }
        // True needs at least one login brought back and none lost: two successes give true, one
        // success and one failure give false, and so does a node without logins.
        if (completion)
            completion(reloaded > 0 && failed == 0);
    });
}

// ---------------------------------------------------------------------------------------------------
// Class-level helpers

int64_t DispatchCenter::loginDeviceSync(const CDevice* device, int* channelCnt, int* result, bool eventThread)
{
    // The early returns leave this value in place and do not write channelCnt, so a caller must
    // initialise its own count. No event callback is registered here, and the handle belongs to
    // the caller, who ends it with logoutDeviceSync.
    if (result)
        *result = 1;
    if (!device || !isKnownType(device->type))
        return -1;
    LoginParamGuard login;
    if (!DeviceSnapshot(*device).fillLoginParam(login.param, eventThread)) {
        qWarning("detected buffer overflow");
        return -1;
    }
    const TarvexApi& api = TarvexApi::current();
    int64_t handle = -1;
    int count = 0;
    if (device->type == DeviceTypeNVR) {
        handle = api.nvrLogin(&login.param);
        // The device's answer: a recorder has at most 32 channels.
        count = handle >= 0 ? std::clamp(api.nvrGetChannelCount(handle), 0, DeviceNode::kMaxChannels) : 0;
    } else {
        handle = api.netLogin(&login.param);
        count = handle >= 0 ? 1 : 0;
    }
    if (channelCnt)
        *channelCnt = count;
    // Copied out while the record still exists; the guard wipes it when the function returns.
    if (result)
        *result = login.param.result;
    return handle;
}

void DispatchCenter::logoutDeviceSync(const CDevice* device, int64_t handle)
{
    // The type chooses the logout call, so pass the same kind of device the handle was opened
    // with.
    if (!device || handle < 0)
        return;
    const TarvexApi& api = TarvexApi::current();
    if (device->type == DeviceTypeNVR)
        api.nvrLogout(handle);
    else if (device->type == DeviceTypeIPC)
        api.netLogout(handle);
}

void DispatchCenter::testDeviceValid(const CDevice* device, std::function<void(bool, int)> completion)
{
    if (!completion)
        return;
    const bool present = device != nullptr;
    // Copied now, because the caller's record may be gone when the global queue runs the test. The
    // completion is called there, not on the caller's thread, and also for a null device or an
    // unknown type.
    const DeviceSnapshot snapshot = present ? DeviceSnapshot(*device) : DeviceSnapshot();
    DispatchQueue::global().async([present, snapshot, completion] {
        if (!present || !isKnownType(snapshot.type)) {
            completion(false, NET_RET_FAILED);
            return;
        }
        LoginParamGuard login;
        if (!snapshot.fillLoginParam(login.param, false)) {
            completion(false, NET_RET_FAILED);
            return;
        }
        const TarvexApi& api = TarvexApi::current();
        const bool recorder = snapshot.type == DeviceTypeNVR;
        const int64_t handle = recorder ? api.nvrLogin(&login.param) : api.netLogin(&login.param);
        if (handle >= 0) {
            // The login served only to prove the credentials, so it is closed before the
            // completion runs.
            if (recorder)
                api.nvrLogout(handle);
            else
                api.netLogout(handle);
        }
        completion(handle >= 0, login.param.result);
    });
}

bool DispatchCenter::modifyDeviceLoginInfo(
    const CDevice* device, int64_t handle, const QString& user, const QString& psw)
{
    if (!device || !isKnownType(device->type) || handle < 0)
        return false;
    // The size test leaves room for the terminator, so 127 characters fit and 128 do not. Allowing
    // only codes below 0x80 makes each character exactly one byte in toLatin1, so the size in
    // characters is also the size in bytes.
    const auto fits = [](const QString& text) {
        if (text.size() >= kAccountFieldSize)
            return false;
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    if (!fits(user) || !fits(psw))
        return false;
    // Both arrays start zeroed, which supplies the terminators that the copies below do not write.
    // The destructor wipes them on every return that follows.
    struct Fields {
        char user[kAccountFieldSize] = {};
        char psw[kAccountFieldSize] = {};
        ~Fields() { explicit_bzero(this, sizeof(*this)); }
    } fields;
    const QByteArray userBytes = user.toLatin1();
    QByteArray pswBytes = psw.toLatin1();
    std::memcpy(fields.user, userBytes.constData(), static_cast<std::size_t>(userBytes.size()));
    std::memcpy(fields.psw, pswBytes.constData(), static_cast<std::size_t>(pswBytes.size()));
    pswBytes.fill('\0');
    const TarvexApi& api = TarvexApi::current();
    // For a camera the library's status is the whole answer. A recorder also sends a reply, and
    // its own result has to be read from that before the change counts as done.
    if (device->type == DeviceTypeIPC)
        return TVX_SUCCEEDED(api.netModifyLoginInfo(handle, fields.user, fields.psw));
    char reply[kRecorderReplySize] = {};
    if (!TVX_SUCCEEDED(api.nvrModifyLoginInfo(handle, fields.user, fields.psw, reply, kRecorderReplySize)))
        return false;
    // strnlen stops at the buffer's end, so a reply that fills all 1024 bytes without a terminator
    // is still read within bounds.
    const QByteArray text(reply, static_cast<qsizetype>(strnlen(reply, sizeof(reply))));
    const auto entries = XMLHelper::parserCGIXml(text, nullptr);
    if (!entries || !entries->contains(QStringLiteral("result")))
        return false;
    bool isNumber = false;
    const int value = entries->value(QStringLiteral("result")).trimmed().toInt(&isNumber);
    // toInt gives 0 for text that is no number, so without the flag an unreadable result would
    // pass as success.
    return isNumber && value == 0;
}

QString DispatchCenter::tarvexReturnMessage(int code)
{
    // The text of each result code; any other code (NET_RET_UNDEFINED included) is an unknown error.
    static constexpr struct {
        int code;
        const char* key;
    } kMessages[] = {
        { NET_RET_SUCCESS, KOV_KEY("KOV_Success") },
        { NET_RET_FAILED, KOV_KEY("Failed") },
        { NET_RET_USER_OR_PASSWORD_INCORRECT, KOV_KEY("KOVLoginPanel_Userorpasswordincorrect") },
        { NET_RET_PASSWORD_INCORRECT, KOV_KEY("KOVLoginPanel_Userorpasswordincorrect") },
        { NET_RET_USERS_EXCEEDED, KOV_KEY("DispatchCenter_usersexceeded") },
        { NET_RET_NO_PERMISSION, KOV_KEY("DispatchCenter_nopermition") },
        { NET_RET_UNSUPPORTED, KOV_KEY("DispatchCenter_unsupport") },
        { NET_RET_NOT_IMPLEMENTED, KOV_KEY("DispatchCenter_unsupport") },
        { NET_RET_PARAMETER_ERROR, KOV_KEY("DispatchCenter_parametererror") },
        { NET_RET_NOT_LOGGED_IN, KOV_KEY("DispatchCenter_nologin") },
        { NET_RET_DEVICE_OFFLINE, KOV_KEY("DispatchCenter_deviceoffline") },
        { NET_RET_ACCESS_DENIED, KOV_KEY("DispatchCenter_accessdeny") },
        { NET_RET_DATA_ERROR, KOV_KEY("DispatchCenter_dataerror") },
        { NET_RET_USER_NOT_EXIST, KOV_KEY("DispatchCenter_usernotexist") },
        { NET_RET_SYSTEM_BUSY, KOV_KEY("DispatchCenter_systembusy") },
        { NET_RET_NEED_SET_PASSWORD, KOV_KEY("DispatchCenter_needsetpassword") },
        { NET_RET_LOCKED, KOV_KEY("DispatchCenter_locked") },
        { NET_RET_HANDLE_ERROR, KOV_KEY("DispatchCenter_handleerror") },
        { NET_RET_API_TIMEOUT, KOV_KEY("DispatchCenter_apitimeout") },
        { NET_RET_USER_CANCEL, KOV_KEY("DispatchCenter_usercancel") },
        { NET_RET_TIMEOUT, KOV_KEY("KOV_TimeOut") },
    };
    // Several codes share a key, such as the two password codes, so the text does not always tell
    // which code came in.
    const char* key = KOV_KEY("KOV_Unknowerror");
    for (const auto& message : kMessages) {
        if (message.code == code) {
            key = message.key;
            break;
        }
    }
    return KOVLocalizedString(QString::fromLatin1(key));
}

// ---------------------------------------------------------------------------------------------------
// Events and frames from the library

void DispatchCenter::ipcReceivedEvent(const NetEvent* event, int deviceId)
{
    m_events->ipcReceivedEvent(event, deviceId);
}

void DispatchCenter::nvrReceivedEvent(const NvrEvent* event, int deviceId)
{
    m_events->nvrReceivedEvent(event, deviceId);
}

// Called on a library thread with the DeviceUser that loginDevice registered. The device id is
// constant, so it can be read here without the queue.
void DispatchCenter::ipcEventCallback(int64_t hLogin, NetEvent* event, void* user)
{
    (void)hLogin;
    if (auto* login = static_cast<DeviceUser*>(user))
        login->center()->ipcReceivedEvent(event, login->deviceId);
}

void DispatchCenter::nvrEventCallback(int64_t hLogin, NvrEvent* event, void* user)
{
    (void)hLogin;
    if (auto* login = static_cast<DeviceUser*>(user))
        login->center()->nvrReceivedEvent(event, login->deviceId);
}

void DispatchCenter::dataCallback(
    int64_t hReal, int frameType, void* data, int length, void* user, double timeStamp)
{
    (void)hReal;
    // For live streams the user pointer is the channel's slot, not the login. Relaxed loading is
    // enough for the stream type, as no other data is read on the strength of it.
    if (auto* slot = static_cast<RealInfo*>(user)) {
        slot->center->networkReceivedData(data, length, frameType, timeStamp, slot->chnId,
            slot->streamType.load(std::memory_order_relaxed), FrameFanout::kLive);
    }
}

void DispatchCenter::fileDataCallback(
    int64_t hPlayback, int channel, int frameType, void* data, int length, void* user, double timeStamp)
{
    (void)hPlayback;
    auto* login = static_cast<DeviceUser*>(user);
    if (!login)
        return;
    // Playback has one handle for the whole recorder, so the channel arrives as an index. Index 2
    // picks slot 2, whose chnId is the uniqueId the frame is delivered under.
    const RealInfo* slot = login->slot(channel);
    if (!slot)
        return; // a channel index the recorder does not have
    login->center()->networkReceivedData(
        data, length, frameType, timeStamp, slot->chnId, 0, FrameFanout::kPlayback);
}

void DispatchCenter::fileEventCallback(int64_t hPlayback, int event, void* user)
{
    (void)hPlayback;
    if (auto* login = static_cast<DeviceUser*>(user))
        login->center()->nvrReceivedPBEvent(event, login->deviceId);
}

void DispatchCenter::networkReceivedData(
    void* data, int length, int type, double timeStamp, int channelId, int streamType, int sourceType)
{
    // Live and playback frames share this path on the library's thread; sourceType keeps them
    // apart.
    m_fanout->deliver(data, length, type, timeStamp, channelId, streamType, sourceType);
}

// Registers under the same source tag that dataCallback puts on its frames.
void DispatchCenter::addObserver(DispatchProtocal* observer) { m_fanout->add(observer, FrameFanout::kLive); }
void DispatchCenter::removeObserver(DispatchProtocal* observer)
{
    m_fanout->remove(observer, FrameFanout::kLive);
}
// Uses the tag of fileDataCallback, so removal has to go through removePBObserver, which names the
// same source.
void DispatchCenter::addPBObserver(DispatchProtocal* observer)
{
    m_fanout->add(observer, FrameFanout::kPlayback);
}
void DispatchCenter::removePBObserver(DispatchProtocal* observer)
{
    m_fanout->remove(observer, FrameFanout::kPlayback);
}
