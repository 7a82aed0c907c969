/*
 * Runs one simulated camera or recorder: it listens for connections, hands each to a SimSession,
 * and holds the records that describe the device. The accept thread creates and reaps sessions,
 * while moves, restarts and camera reconnects run on background threads that stop() joins.
 * m_stateMutex guards configuration, accounts and logs, m_listenerMutex the listening sockets, and
 * m_sessionsMutex the session list. Methods that need two of these take one after the other and
 * copy what they need in between. A move takes two steps, prepareMove() or prepareRecorderMove()
 * and then completeMove().
 */
#include "devsim/device/SimDevice.h"

#include "TarvexNetSDK.h"
#include "devsim/device/SimSession.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kov::devsim {

using namespace std::chrono_literals;

namespace {

    // Bounds both the wait for a connection and the sleep of an offline device, so a cleared
    // m_running is seen within about this time.
    constexpr auto kAcceptPoll = 100ms;

    NvrChannelAbility abilityOf(int channel, const Capabilities& c)
    {
        NvrChannelAbility a {};
        a.channel = uint32_t(channel);
        a.model = uint32_t(c.model);
        a.sensorType = uint32_t(c.sensorType);
        a.wifiType = uint32_t(c.wifiType);
        a.sdFlag = c.sd;
        a.outdoorFlag = c.outdoor;
        a.ptFlag = c.panTilt;
        a.zoomFlag = c.zoom;
        a.rs485Flag = c.rs485;
        a.ioAlarmFlag = c.ioAlarm;
        a.onvifFlag = c.onvif;
        a.p2pFlag = c.p2p;
        a.wpsFlag = c.wps;
        a.audioFlag = c.audio;
        a.talkFlag = c.talk;
        return a;
    }

} // namespace

// Derives a fixed address from the channel, so the configuration record and the camera list agree
// on it. Channel 2 gives 001202000003. Channel 255 wraps to 0012FF000000, so the prefix 0012FF
// followed by another last byte never comes from a channel.
std::string cameraMac(int channel)
{
    char mac[16];
    std::snprintf(
        mac, sizeof mac, "0012%02X0000%02X", unsigned(channel & 0xff), unsigned((channel + 1) & 0xff));
    return mac;
}

IpcListNode networkCamera(const std::string& name, const std::string& mac, const std::string& address)
{
    IpcListNode n {};
    std::strncpy(n.mac, mac.c_str(), sizeof n.mac - 1);
    std::strncpy(n.name, name.c_str(), sizeof n.name - 1);
    in_addr a {};
    // An address that does not parse leaves ip at zero; a valid one is stored in network byte
    // order.
    if (inet_pton(AF_INET, address.c_str(), &a) == 1)
        n.ip = a.s_addr;
    std::snprintf(n.serviceAddr, sizeof n.serviceAddr, "http://%s:80/onvif/device_service", address.c_str());
    n.mediaPort = 554;
    n.webPort = 80;
    n.protocol = 0x3;
    n.productType = 1;
    return n;
}

// The parameter is moved into m_profile, so the other initialisers read m_profile instead. A
// failed eventfd leaves m_acceptWake at -1, which the code that uses it allows for.
SimDevice::SimDevice(DeviceProfile profile)
    : m_profile(std::move(profile))
    , m_address(m_profile.address)
    , m_acceptWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_accounts(m_profile.accounts)
    , m_cameraConfig(m_profile)
    , m_recorderConfig(m_profile)
    , m_system(m_profile)
    , m_sdCard(m_profile.kind == DeviceKind::Camera && m_profile.capabilities.sd,
          std::chrono::duration_cast<std::chrono::seconds>(
              std::chrono::system_clock::now().time_since_epoch())
              .count())
{
    // A camera counts as one channel that is enabled and connected from the start; a recorder's
    // channels begin off and are switched on by the profile entries below.
    const int channels = isRecorder() ? m_profile.channelCount : 1;
    if (!isRecorder())
        m_system.seed(m_cameraConfig, m_profile);
    m_ptz.resize(size_t(channels));
    m_channelEnabled.assign(size_t(channels), !isRecorder());
    m_channelConnected.assign(size_t(channels), !isRecorder());
    std::vector<int> recorded;
    for (const ChannelProfile& ch : m_profile.channels) {
        // An index outside the channel range is ignored, since it would write past the vectors
        // sized above.
        if (ch.index >= 0 && ch.index < channels) {
            m_channelEnabled[size_t(ch.index)] = ch.enabled;
            // A disabled channel is not marked connected, whatever the profile says.
            // setChannelState() keeps the same rule.
            m_channelConnected[size_t(ch.index)] = ch.enabled && ch.connected;
            if (ch.enabled) {
                recorded.push_back(ch.index);
                if (isRecorder())
                    m_recorderConfig.setValue(NVR_CFG_CHANNEL_INFO, ch.index, "devMac", cameraMac(ch.index));
                m_networkCameras.push_back(networkCamera(ch.name, cameraMac(ch.index), ch.cameraAddress));
            }
        }
    }
    if (!isRecorder()) {
        // The configuration file the last export read prepared.
        m_http.addRoute(
            "/configs/export/", [this](const HttpRequest& request) -> std::optional<HttpResponse> {
                std::string path;
                if (!SimHttpServer::decodePath(request.path, path))
                    return std::nullopt;
                const std::string name = path.substr(std::strlen("/configs/export/"));
                auto file = withState([&](CameraConfigStore& store, RecorderConfigStore&,
                                          std::vector<PtzState>&) { return store.exportFile(name); });
                if (!file)
                    return std::nullopt;
                HttpResponse response;
                response.body = std::move(*file);
                return response;
            });
    }
    if (isRecorder()) {
        std::strncpy(m_recorderInfo.model, m_profile.modelName.c_str(), sizeof m_recorderInfo.model - 1);
        std::snprintf(
            m_recorderInfo.version, sizeof m_recorderInfo.version, "HW V1.0 SN %s", m_profile.serial.c_str());
        std::strncpy(m_recorderInfo.firmware, m_profile.firmware.c_str(), sizeof m_recorderInfo.firmware - 1);
        // The configuration file the last export command prepared, passwords included.
        m_http.addRoute("/config.bin", [this](const HttpRequest& request) -> std::optional<HttpResponse> {
            // A path that merely begins like this one, such as /config.bin.old, gets no response.
            if (request.path != "/config.bin")
                return std::nullopt;
            auto file = withState([](CameraConfigStore&, RecorderConfigStore& store, std::vector<PtzState>&) {
                return store.exportFile();
            });
            if (!file)
                return std::nullopt;
            HttpResponse response;
            response.body = std::move(*file);
            return response;
        });
        // Cameras on the recorder's network that no channel is bound to yet.
        m_networkCameras.push_back(networkCamera("Yard", "0012FF000001", "127.0.0.201"));
        m_networkCameras.push_back(networkCamera("Garage", "0012FF000002", "127.0.0.202"));
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        m_recordings.build(recorded, std::chrono::duration_cast<std::chrono::seconds>(now).count(),
            RecordingLibrary::kDefaultDays);
    }
}

SimDevice::~SimDevice()
{
    stop();
    if (m_acceptWake >= 0)
        ::close(m_acceptWake);
}

bool SimDevice::start()
{
    const std::string where = address();
    {
        const auto lock = lockListener();
        if (!m_listener.listen(where, m_profile.port))
            return false;
        m_port = m_listener.port();
    }
    {
        // A free port is known only now: the port record says where the device listens.
        std::lock_guard lock(m_stateMutex);
        m_cameraConfig.setNetworkPlace(m_address, m_port);
        m_recorderConfig.setNetworkPlace(m_address, m_port);
    }
    // Both flags are set before the thread exists, as acceptLoop() would otherwise see m_running
    // false and return at once.
    m_running = true;
    m_online = true;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// Shuts down in the order of who can still create work: background tasks may reopen the listener,
// the accept thread may add sessions, and the sessions themselves go last.
void SimDevice::stop()
{
    m_running = false;
    std::vector<std::thread> background;
    {
        // The stop flag wakes a task waiting in pause() and makes background() drop new ones. The
        // threads are swapped out and joined without the lock, since pause() needs it to return.
        std::lock_guard lock(m_backgroundMutex);
        m_backgroundStopping = true;
        m_backgroundWake.notify_all();
        background.swap(m_background);
    }
    for (auto& t : background)
        t.join();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        const auto lock = lockListener();
        m_listener.close();
    }
    dropSessions();
}

// Announces the wait before taking the mutex. The counter holds the accept loop back from locking
// again, and the eventfd write ends a poll in progress, so the caller need not wait out the poll
// interval. The counter falls only once the lock is held.
std::unique_lock<std::mutex> SimDevice::lockListener()
{
    ++m_listenerWaiters;
    const uint64_t one = 1;
    if (m_acceptWake >= 0)
        (void)!::write(m_acceptWake, &one, sizeof one);
    std::unique_lock lock(m_listenerMutex);
    --m_listenerWaiters;
    return lock;
}

// Each pass lets waiters by, polls the listener under its lock, then reaps finished sessions and
// starts a new one. The session work is done after the listener lock is released.
void SimDevice::acceptLoop()
{
    while (m_running) {
        // Whoever waits for the listener goes first: this loop holds it only while it waits for
        // a connection, and a waiter's wake ends that wait.
        while (m_listenerWaiters.load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int fd = -1;
        bool online = false;
        {
            std::lock_guard lock(m_listenerMutex);
            online = m_online;
            if (online) {
                // poll() skips a negative descriptor, so without an eventfd a waiter just waits
                // out the interval.
                pollfd p[2] = { { m_listener.fd(), POLLIN, 0 }, { m_acceptWake, POLLIN, 0 } };
                if (::poll(p, 2, int(kAcceptPoll.count())) > 0) {
                    // Reading resets the eventfd's counter; left unread, it would make each later
                    // poll return at once.
                    if (p[1].revents & POLLIN) {
                        uint64_t n = 0;
                        (void)!::read(m_acceptWake, &n, sizeof n);
                    }
                    if (p[0].revents & POLLIN)
                        fd = m_listener.accept(std::chrono::milliseconds(0));
                }
            }
        }
        if (!online)
            std::this_thread::sleep_for(kAcceptPoll);
        std::lock_guard lock(m_sessionsMutex);
        // Ended connections are reaped here, on the accept thread.
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if ((*it)->finished()) {
                (*it)->stop();
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
        if (fd >= 0) {
            ++m_accepted;
            auto session = std::make_shared<SimSession>(*this, fd);
            session->start();
            m_sessions.push_back(session);
        }
    }
}

// The list is swapped out under the lock and the sessions are stopped without it, so a session
// that is ending can still call methods that use m_sessionsMutex.
void SimDevice::dropSessions()
{
    std::vector<std::shared_ptr<SimSession>> sessions;
    {
        std::lock_guard lock(m_sessionsMutex);
        sessions.swap(m_sessions);
    }
    for (auto& s : sessions)
        s->stop();
}

// Going offline clears the flag first, so the accept loop stops polling, then closes the listener
// and ends the sessions. Coming back listens on m_port, the port obtained earlier, rather than the
// profile's, which may ask for any free one. If that listen fails, the device stays offline.
void SimDevice::setOnline(bool online)
{
    if (online == m_online.load())
        return;
    if (!online) {
        m_online = false;
        {
            const auto lock = lockListener();
            m_listener.close();
        }
        dropSessions();
        return;
    }
    const std::string where = address();
    const auto lock = lockListener();
    if (m_listener.listen(where, m_port.load()))
        m_online = true;
}

void SimDevice::setCardRecording(bool recording)
{
    std::lock_guard lock(m_stateMutex);
    m_cameraConfig.setCardRecording(recording);
}

std::string SimDevice::address()
{
    std::lock_guard lock(m_stateMutex);
    return m_address;
}

// Checks a network record and opens the new place if it differs from the present one. On return,
// moves tells the caller whether completeMove() has something to do. Codes other than the address
// and port records succeed untouched.
int SimDevice::prepareMove(int code, std::string& record, bool& moves)
{
    moves = false;
    std::string where = address();
    uint16_t port = m_port.load();
    const std::string current = where;
    if (code == NET_CFG_IP_INFO) {
        IpInfo ip {};
        // A short record fills only the front of the struct and the rest stays zero; a longer one
        // is cut.
        std::memcpy(&ip, record.data(), std::min(sizeof ip, record.size()));
        if (ip.isDHCP != 0) {
            // The loopback network's DHCP hands the device the address it has.
            std::memset(ip.ip, 0, sizeof ip.ip);
            std::strncpy(ip.ip, current.c_str(), sizeof ip.ip - 1);
            std::memcpy(record.data(), &ip, std::min(sizeof ip, record.size()));
            return NET_RET_SUCCESS;
        }
        where.assign(ip.ip, strnlen(ip.ip, sizeof ip.ip));
        // No test may lead a client off loopback.
        if (!wire::isLoopbackAddress(where))
            return NET_RET_PARAMETER_ERROR;
    } else if (code == NET_CFG_PORT_INFO) {
        PortInfo ports {};
        std::memcpy(&ports, record.data(), std::min(sizeof ports, record.size()));
        // Without the upper bound, 65536 would become 0 in the cast below.
        if (ports.webPort == 0 || ports.webPort > UINT16_MAX)
            return NET_RET_PARAMETER_ERROR;
        port = uint16_t(ports.webPort);
    } else {
        return NET_RET_SUCCESS;
    }
    return prepareMoveTo(where, port, moves);
}

// Takes address and port from one record, unlike prepareMove(). DHCP keeps the current address but
// does not end the check, so a changed port still moves the recorder.
int SimDevice::prepareRecorderMove(std::string& record, bool& moves)
{
    moves = false;
    NvrNetworkSet set {};
    std::memcpy(&set, record.data(), std::min(sizeof set, record.size()));
    std::string where = address();
    if (set.ipInfo.isDHCP != 0) {
        // The loopback network's DHCP hands the recorder the address it has.
        std::memset(set.ipInfo.ip, 0, sizeof set.ipInfo.ip);
        std::strncpy(set.ipInfo.ip, where.c_str(), sizeof set.ipInfo.ip - 1);
        record.assign(reinterpret_cast<const char*>(&set), sizeof set);
    } else {
        where.assign(set.ipInfo.ip, strnlen(set.ipInfo.ip, sizeof set.ipInfo.ip));
    }
    // No test may lead a client off loopback.
    if (!wire::isLoopbackAddress(where) || set.portInfo.webPort == 0 || set.portInfo.webPort > UINT16_MAX)
        return NET_RET_PARAMETER_ERROR;
    return prepareMoveTo(where, uint16_t(set.portInfo.webPort), moves);
}

// Opens the new listener while the old one still serves, so a place that cannot be had is reported
// as a parameter error and the device stays where it is. The open listener waits in m_nextListener
// for completeMove(); a second preparation replaces it. Asking for the present place succeeds
// without a move.
int SimDevice::prepareMoveTo(const std::string& where, uint16_t port, bool& moves)
{
    moves = false;
    if (where == address() && port == m_port.load())
        return NET_RET_SUCCESS;
    auto next = std::make_unique<wire::WireListener>();
    if (!next->listen(where, port))
        return NET_RET_PARAMETER_ERROR;
    const auto lock = lockListener();
    m_nextListener = std::move(next);
    m_nextAddress = where;
    moves = true;
    return NET_RET_SUCCESS;
}

// Runs in the background because it ends sessions, and a session calling this would otherwise stop
// itself. The old listener closes and its sessions end before the prepared one takes over, and
// m_online returns only when address and port are both in place. Without a prepared listener
// nothing happens.
void SimDevice::completeMove()
{
    background([this] {
        {
            const auto lock = lockListener();
            if (!m_nextListener)
                return;
            m_online = false;
            m_listener.close();
        }
        dropSessions();
        std::string where;
        {
            const auto lock = lockListener();
            m_listener.swap(*m_nextListener);
            m_nextListener.reset();
            m_port = m_listener.port();
            where = m_nextAddress;
        }
        {
            std::lock_guard lock(m_stateMutex);
            m_address = where;
        }
        ++m_moves;
        m_online = true;
    });
}

void SimDevice::factoryReset()
{
    restoreFactoryRecords();
    goOffline();
}

// Rebuilds the stores from the profile, then puts back the address and port the device listens on
// now, which differ from the profile's after a move. Factory accounts replace the current ones,
// while the listener, the sessions and the lists of received commands and writes are left alone.
void SimDevice::restoreFactoryRecords()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(m_stateMutex);
        // The hook is copied here and called after the lock is released, as it may call
        // storedAccounts(), which takes the same mutex.
        hook = m_accountsHook;
        m_accounts = m_profile.factoryAccounts;
        m_cameraConfig = CameraConfigStore(m_profile);
        m_cameraConfig.setNetworkPlace(m_address, m_port);
        m_system.seed(m_cameraConfig, m_profile); // the firmware stays
        m_recorderConfig = RecorderConfigStore(m_profile);
        m_recorderConfig.setNetworkPlace(m_address, m_port);
        for (PtzState& ptz : m_ptz)
            ptz = PtzState();
    }
    // A state file keeps the factory accounts from now on.
    if (hook)
        hook();
}

// Each task gets its own thread, kept in m_background until stop() joins it; finished ones stay
// there too. Once stopping has begun, the task is dropped and the caller is not told.
void SimDevice::background(std::function<void()> f)
{
    std::lock_guard lock(m_backgroundMutex);
    if (m_backgroundStopping)
        return;
    m_background.emplace_back(std::move(f));
}

// Returns true when the full time passed and false when stop() cut it short, so callers skip the
// second half of a restart during shutdown. The predicate also covers a stop that came before the
// wait.
bool SimDevice::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_backgroundMutex);
    return !m_backgroundWake.wait_for(lock, duration, [&] { return m_backgroundStopping; });
}

// The exchange lets one caller win: a second announcement while a restart is pending returns false
// and is not counted. goOffline() clears the flag at its end.
bool SimDevice::announceRestart()
{
    if (m_restarting.exchange(true))
        return false;
    ++m_restarts;
    return true;
}

void SimDevice::cancelRestart()
{
    if (m_restarting.exchange(false))
        --m_restarts;
}

void SimDevice::restart()
{
    if (announceRestart())
        goOffline();
}

void SimDevice::goOffline()
{
    background([this] {
        setOnline(false);
        if (pause(m_restartTime.load()))
            setOnline(true);
        m_restarting = false;
    });
}

// Bit n of the mask stands for channel n: 0x5 disconnects cameras 0 and 2 and reconnects them
// after the restart time. The recorder itself stays online. If stop() interrupts the pause, they
// remain disconnected.
void SimDevice::restartChannelCameras(uint32_t channelMask)
{
    background([this, channelMask] {
        auto each = [&](bool connected) {
            for (int ch = 0; ch < m_profile.channelCount && ch < NVR_MAX_CHANNEL; ++ch) {
                if (channelMask & (1u << ch))
                    setChannelState(ch, true, connected);
            }
        };
        each(false);
        if (pause(m_restartTime.load()))
            each(true);
    });
}

bool SimDevice::channelUpgradable(int channel)
{
    if (!channelStreamable(channel))
        return false;
    std::lock_guard lock(m_stateMutex);
    return m_recorderConfig.value(NVR_CFG_CHANNEL_INFO, channel, "vid") != "0";
}

void SimDevice::setNetworkCameras(std::vector<IpcListNode> cameras)
{
    std::lock_guard lock(m_stateMutex);
    m_networkCameras = std::move(cameras);
}

std::vector<IpcListNode> SimDevice::networkCameras()
{
    std::lock_guard lock(m_stateMutex);
    return m_networkCameras;
}

void SimDevice::setPlaybackFrameHook(std::function<void(int, double)> hook)
{
    std::lock_guard lock(m_stateMutex);
    m_playbackHook = std::move(hook);
}

// The hook runs on the caller's thread without the lock, so it may call back into the device.
void SimDevice::playbackFrameSent(int channel, double timeStamp)
{
    std::function<void(int, double)> hook;
    {
        std::lock_guard lock(m_stateMutex);
        hook = m_playbackHook;
    }
    if (hook)
        hook(channel, timeStamp);
}

void SimDevice::recordUpgrade(const ReceivedUpgrade& upgrade)
{
    std::lock_guard lock(m_stateMutex);
    m_upgrades.push_back(upgrade);
}

std::vector<ReceivedUpgrade> SimDevice::upgrades()
{
    std::lock_guard lock(m_stateMutex);
    return m_upgrades;
}

void SimDevice::recordImport(std::string bytes)
{
    std::lock_guard lock(m_stateMutex);
    m_imports.push_back(std::move(bytes));
}

std::vector<std::string> SimDevice::imports()
{
    std::lock_guard lock(m_stateMutex);
    return m_imports;
}

void SimDevice::failConfig(int code, ConfigAccess access, int status, ConfigSelector channel)
{
    withSteering([&](ConfigSteering& s) { s.setFailure(code, access, status, channel); });
}

void SimDevice::delayConfig(
    int code, ConfigAccess access, std::chrono::milliseconds delay, ConfigSelector channel)
{
    withSteering([&](ConfigSteering& s) { s.setDelay(code, access, delay, channel); });
}

void SimDevice::editConfigReply(
    int code, ConfigAccess access, std::optional<ConfigReplyEdit> edit, ConfigSelector channel)
{
    withSteering([&](ConfigSteering& s) { s.setReplyEdit(code, access, std::move(edit), channel); });
}

void SimDevice::clearConfigSteering()
{
    withSteering([](ConfigSteering& s) { s.clear(); });
}

std::vector<ConfigRequest> SimDevice::configRequests()
{
    return withSteering([](ConfigSteering& s) { return s.requests(); });
}

void SimDevice::clearConfigRequests()
{
    withSteering([](ConfigSteering& s) { s.clearLog(); });
}

void SimDevice::setDelay(wire::Operation op, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_stateMutex);
    m_delays[op] = delay;
}

// Status 0 removes the failure, so failureFor() then returns no value for the operation instead of
// a success code.
void SimDevice::setFailure(wire::Operation op, int status)
{
    std::lock_guard lock(m_stateMutex);
    if (status == 0)
        m_failures.erase(op);
    else
        m_failures[op] = status;
}

std::optional<int> SimDevice::failureFor(wire::Operation op)
{
    std::lock_guard lock(m_stateMutex);
    const auto it = m_failures.find(op);
    if (it == m_failures.end())
        return std::nullopt;
    return it->second;
}

std::chrono::milliseconds SimDevice::delayFor(wire::Operation op)
{
    std::lock_guard lock(m_stateMutex);
    const auto it = m_delays.find(op);
    return it == m_delays.end() ? 0ms : it->second;
}

// Sent under m_sessionsMutex, which keeps the accept loop from erasing a session meanwhile. The
// callers here have released m_stateMutex by then.
void SimDevice::broadcast(const DeviceEvent& event)
{
    std::lock_guard lock(m_sessionsMutex);
    for (auto& s : m_sessions)
        s->sendEvent(event);
}

void SimDevice::sendEvent(uint32_t type, const std::vector<uint8_t>& payload)
{
    broadcast(DeviceEvent { type, payload });
}

// A recorder sets one bit for the channel, so channel 3 sends mask 8, and logs it. A channel out
// of range sends an empty mask and logs nothing. A camera sends one fixed alarm and ignores the
// argument.
void SimDevice::raiseAlarm(int channel)
{
    if (isRecorder()) {
        NvrChannelAlarm a {};
        if (channel >= 0 && channel < NVR_MAX_CHANNEL) {
            a.alarmMask = 1u << channel;
            std::lock_guard lock(m_stateMutex);
            m_recorderConfig.log().addNow(int32_t(a.alarmMask), "", "", RecorderLog::kTypeMotion);
        }
        broadcast(eventOf(NVR_EVENT_CHANNEL_ALARM, a));
    } else {
        broadcast(eventOf(NET_EVENT_ALARM, NetAlarmEvent { 0, 1, 1, 0 }));
    }
}

void SimDevice::endAlarm(int channel)
{
    (void)channel;
    // The end of an alarm carries no alarm bit (and an alarm type that is no alarm).
    if (isRecorder())
        broadcast(eventOf(NVR_EVENT_CHANNEL_ALARM, NvrChannelAlarm { 0, 0 }));
    else
        broadcast(eventOf(NET_EVENT_ALARM, NetAlarmEvent { 0, 3, 0, 0 }));
}

// The mask has eight bits, so the channel is clamped for the shift, and the channel field counts
// from one: channel 2 sends mask 4 and channel number 3.
void SimDevice::raisePcAudioAlarm(int channel)
{
    PCAudioAlarmParam p {};
    p.state = 1;
    p.alarmMask = uint8_t(1u << std::clamp(channel, 0, 7));
    p.channel = uint8_t(channel + 1);
    broadcast(eventOf(NET_EVENT_PC_AUDIO_ALARM, p));
}

// The caller must hold m_stateMutex, as loginEvents() and setChannelState() do; nothing is locked
// here. All NVR_MAX_CHANNEL slots carry their index, but those past the device's channels stay
// otherwise zero, and count gives the real number.
std::vector<uint8_t> SimDevice::channelStates()
{
    ConnectConfigList list {};
    for (size_t i = 0; i < NVR_MAX_CHANNEL; ++i) {
        ConnectConfig& c = list.config[i];
        c.channel = int32_t(i);
        if (i < m_channelEnabled.size()) {
            c.isEnable = m_channelEnabled[i] ? 1 : 0;
            c.state = m_channelConnected[i] ? 1 : 0;
            if (i < m_profile.channels.size()) {
                const ChannelProfile& ch = m_profile.channels[i];
                std::strncpy(c.name, ch.name.c_str(), sizeof c.name - 1);
                in_addr a {};
                if (inet_pton(AF_INET, ch.cameraAddress.c_str(), &a) == 1)
                    c.ip = a.s_addr;
                c.port = 80;
            }
        }
    }
    list.count = int32_t(m_channelEnabled.size());
    return eventOf(NVR_EVENT_CHANNEL_STATE, list).payload;
}

std::vector<DeviceEvent> SimDevice::loginEvents()
{
    std::vector<DeviceEvent> events;
    if (!isRecorder())
        return events;
    std::lock_guard lock(m_stateMutex);
    // Channel states first, then the capabilities of every bound channel.
    events.push_back(DeviceEvent { NVR_EVENT_CHANNEL_STATE, channelStates() });
    for (const ChannelProfile& ch : m_profile.channels) {
        // A negative index turns into a huge size_t and fails the comparison, so one test covers
        // both ends.
        if (size_t(ch.index) < m_channelEnabled.size() && m_channelEnabled[size_t(ch.index)])
            events.push_back(eventOf(NVR_EVENT_CHANNEL_ABILITY, abilityOf(ch.index, ch.capabilities)));
    }
    return events;
}

// The events are built while the state is locked, so they show this change, and are sent after the
// lock is released. A call with enabled false and connected true counts as disconnected in both
// the vector and the record. Only an enabled channel also reports its capabilities.
void SimDevice::setChannelState(int channel, bool enabled, bool connected)
{
    if (!isRecorder() || channel < 0 || channel >= m_profile.channelCount)
        return;
    DeviceEvent states;
    std::optional<DeviceEvent> ability;
    {
        std::lock_guard lock(m_stateMutex);
        m_channelEnabled[size_t(channel)] = enabled;
        m_channelConnected[size_t(channel)] = enabled && connected;
        // The channel reply tells the same.
        m_recorderConfig.setValue(NVR_CFG_CHANNEL_INFO, channel, "isEnable", enabled ? "1" : "0");
        m_recorderConfig.setValue(NVR_CFG_CHANNEL_INFO, channel, "status", enabled && connected ? "1" : "0");
        states = DeviceEvent { NVR_EVENT_CHANNEL_STATE, channelStates() };
        if (enabled)
            ability = eventOf(NVR_EVENT_CHANNEL_ABILITY,
                abilityOf(channel, m_profile.channels[size_t(channel)].capabilities));
    }
    broadcast(states);
    if (ability)
        broadcast(*ability);
}

bool SimDevice::channelStreamable(int channel)
{
    std::lock_guard lock(m_stateMutex);
    return channel >= 0 && size_t(channel) < m_channelConnected.size() && m_channelConnected[size_t(channel)];
}

void SimDevice::sendGarbage(Garbage kind)
{
    std::lock_guard lock(m_sessionsMutex);
    for (auto& s : m_sessions)
        s->sendGarbage(kind);
}

void SimDevice::setCameraRecord(int code, const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(m_stateMutex);
    m_cameraConfig.setRecord(code, bytes);
}

void SimDevice::setCameraXmlValue(int code, const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_stateMutex);
    m_cameraConfig.setXmlValue(code, key, value);
}

std::string SimDevice::cameraXmlValue(int code, const std::string& key)
{
    std::lock_guard lock(m_stateMutex);
    return m_cameraConfig.xmlValue(code, key);
}

void SimDevice::setWifiAccessPoints(std::vector<std::string> accessPoints)
{
    std::lock_guard lock(m_stateMutex);
    m_cameraConfig.setWifiAccessPoints(std::move(accessPoints));
}

std::vector<uint8_t> SimDevice::cameraRecord(int code)
{
    std::lock_guard lock(m_stateMutex);
    return m_cameraConfig.record(code);
}

void SimDevice::setRecorderValue(int code, int channel, const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_stateMutex);
    m_recorderConfig.setValue(code, channel, key, value);
}

std::string SimDevice::recorderValue(int code, int channel, const std::string& key)
{
    std::lock_guard lock(m_stateMutex);
    return m_recorderConfig.value(code, channel, key);
}

void SimDevice::setRecorderStreamValue(
    int channel, int stream, const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_stateMutex);
    m_recorderConfig.setStreamValue(channel, stream, key, value);
}

std::string SimDevice::recorderStreamValue(int channel, int stream, const std::string& key)
{
    std::lock_guard lock(m_stateMutex);
    return m_recorderConfig.streamValue(channel, stream, key);
}

void SimDevice::setRecorderStreamResult(int channel, int stream, bool write, int result)
{
    std::lock_guard lock(m_stateMutex);
    m_recorderConfig.setStreamResult(channel, stream, write, result);
}

std::vector<PtzCommandRecord> SimDevice::ptzCommands()
{
    std::lock_guard lock(m_stateMutex);
    return m_ptzLog;
}

std::vector<PlaybackCommandRecord> SimDevice::playbackCommands()
{
    std::lock_guard lock(m_stateMutex);
    return m_playbackLog;
}

std::vector<ReceivedWrite> SimDevice::writes()
{
    std::lock_guard lock(m_stateMutex);
    return m_writes;
}

std::vector<Account> SimDevice::accounts()
{
    std::lock_guard lock(m_stateMutex);
    return m_accounts;
}

void SimDevice::setInvalidClockYears(int count)
{
    std::lock_guard lock(m_stateMutex);
    m_system.setInvalidYears(count);
}

void SimDevice::addRawLogSlot(const std::string& bytes)
{
    std::lock_guard lock(m_stateMutex);
    m_system.addRawLogSlot(bytes);
}

void SimDevice::setLoginCountOverride(std::optional<uint32_t> count)
{
    std::lock_guard lock(m_stateMutex);
    m_system.setLoginCountOverride(count);
}

std::string SimDevice::firmwareVersion()
{
    std::lock_guard lock(m_stateMutex);
    return m_system.firmwareVersion();
}

int64_t SimDevice::cameraClock()
{
    std::lock_guard lock(m_stateMutex);
    return m_system.wallClock();
}

// The session pointer serves only as a key and is not dereferenced. A repeated call for a known
// session updates its user name without a second log entry.
void SimDevice::sessionLoggedIn(const void* session, const std::string& user, const std::string& address)
{
    std::lock_guard lock(m_stateMutex);
    const auto it
        = std::find_if(m_logins.begin(), m_logins.end(), [&](const auto& l) { return l.first == session; });
    if (it != m_logins.end()) {
        it->second.user = user; // a renamed account
        return;
    }
    m_logins.emplace_back(session, CameraLogin { user, address });
    if (isRecorder())
        m_recorderConfig.log().addNow(0, user, address, RecorderLog::kTypeLogin);
    else
        m_system.log(CameraLogType::Login, user, address);
}

// A session that never logged in, or was already logged out, has no entry and logs nothing. The
// log line is written before the entry is erased because it takes user and address from it.
void SimDevice::sessionLoggedOut(const void* session)
{
    std::lock_guard lock(m_stateMutex);
    const auto it
        = std::find_if(m_logins.begin(), m_logins.end(), [&](const auto& l) { return l.first == session; });
    if (it == m_logins.end())
        return;
    if (isRecorder())
        m_recorderConfig.log().addNow(0, it->second.user, it->second.address, RecorderLog::kTypeLogin);
    else
        m_system.log(CameraLogType::Logout, it->second.user, it->second.address);
    m_logins.erase(it);
}

// The log names the user of the session's login; without a login there is nobody to name and no
// line is written. logCameraEvent() follows the same rule.
void SimDevice::logRecorderSetting(const void* session)
{
    std::lock_guard lock(m_stateMutex);
    const auto it
        = std::find_if(m_logins.begin(), m_logins.end(), [&](const auto& l) { return l.first == session; });
    if (it != m_logins.end())
        m_recorderConfig.log().addNow(0, it->second.user, it->second.address, RecorderLog::kTypeSetting);
}

void SimDevice::addRecorderLog(RecorderLogEntry entry)
{
    std::lock_guard lock(m_stateMutex);
    m_recorderConfig.log().add(std::move(entry));
}

void SimDevice::logCameraEvent(CameraLogType type, const void* session)
{
    std::lock_guard lock(m_stateMutex);
    const auto it
        = std::find_if(m_logins.begin(), m_logins.end(), [&](const auto& l) { return l.first == session; });
    if (it != m_logins.end())
        m_system.log(type, it->second.user, it->second.address);
}

// Hands the system state a copy of the logins without their session keys, in login order, together
// with the camera records. One lock covers it all, so the answer shows a single moment.
void SimDevice::answerSystem(
    int code, bool write, const std::vector<std::string>& slots, std::vector<std::string>& answer)
{
    std::lock_guard lock(m_stateMutex);
    std::vector<CameraLogin> logins;
    for (const auto& l : m_logins)
        logins.push_back(l.second);
    m_system.answer(code, write, slots, answer, m_cameraConfig, logins);
}

bool SimDevice::installFirmware(const std::string& start)
{
    const auto header = CameraSystemState::readHeader(start);
    if (!header)
        return false;
    std::lock_guard lock(m_stateMutex);
    return m_system.install(*header, m_cameraConfig);
}

bool SimDevice::removePatch()
{
    std::lock_guard lock(m_stateMutex);
    return m_system.removePatch(m_cameraConfig);
}

tagNvrDevInfo SimDevice::recorderInfo()
{
    std::lock_guard lock(m_stateMutex);
    return m_recorderInfo;
}

void SimDevice::setRecorderInfo(const tagNvrDevInfo& info)
{
    std::lock_guard lock(m_stateMutex);
    m_recorderInfo = info;
}

// The package kind must match the command: a patch sent with another code, or firmware sent with
// NVR_CFG_PATCH_INSTALL, is refused before anything changes. A patch labelled B7 is stored as
// patch-B7.
bool SimDevice::installRecorderFirmware(int code, const std::string& start)
{
    const auto header = CameraSystemState::readHeader(start);
    if (!header || header->patch != (code == NVR_CFG_PATCH_INSTALL))
        return false;
    std::lock_guard lock(m_stateMutex);
    if (header->patch) {
        std::memset(m_recorderInfo.patch, 0, sizeof m_recorderInfo.patch);
        std::snprintf(m_recorderInfo.patch, sizeof m_recorderInfo.patch, "patch-%s", header->label.c_str());
    } else {
        // New firmware also clears the installed patch, and its label goes into the device record
        // too, so both places name the same version.
        std::memset(m_recorderInfo.firmware, 0, sizeof m_recorderInfo.firmware);
        std::memset(m_recorderInfo.patch, 0, sizeof m_recorderInfo.patch);
        std::strncpy(m_recorderInfo.firmware, header->label.c_str(), sizeof m_recorderInfo.firmware - 1);
        m_recorderConfig.setValue(NVR_CFG_DEVICE_INFO, 0, "firmwareVersion", header->label);
    }
    return true;
}

bool SimDevice::removeRecorderPatch()
{
    std::lock_guard lock(m_stateMutex);
    if (strnlen(m_recorderInfo.patch, sizeof m_recorderInfo.patch) == 0)
        return false;
    std::memset(m_recorderInfo.patch, 0, sizeof m_recorderInfo.patch);
    return true;
}

// Finished sessions stay listed until the accept loop reaps them, so they are left out of the
// count.
int SimDevice::connectionCount()
{
    std::lock_guard lock(m_sessionsMutex);
    int n = 0;
    for (auto& s : m_sessions)
        n += s->finished() ? 0 : 1;
    return n;
}

namespace {

    // An account carries either a ready key, as one from the state file does, or a plain password.
    // A key of another size, including an empty one, is ignored and the key is derived from the
    // password.
    wire::PasswordKey keyOf(const Account& account)
    {
        wire::PasswordKey key {};
        if (account.passwordKey.size() == key.size()) {
            std::memcpy(key.data(), account.passwordKey.data(), key.size());
            return key;
        }
        return wire::LoginProof::passwordKey(account.password);
    }

} // namespace

// Computes the proof the stored key gives for these two nonces and compares it with the client's.
// The key parameter is written only on success. A wrong proof ends the search, so only the first
// account with that name counts.
int SimDevice::checkLogin(const std::string& user, const wire::Nonce& deviceNonce,
    const wire::Nonce& clientNonce, const wire::Proof& proof, wire::PasswordKey& key)
{
    std::lock_guard lock(m_stateMutex);
    for (const Account& a : m_accounts) {
        if (a.user != user)
            continue;
        const wire::PasswordKey candidate = keyOf(a);
        if (!wire::LoginProof::matches(
                wire::LoginProof::compute(candidate, deviceNonce, clientNonce, user), proof))
            break;
        key = candidate;
        return NET_RET_SUCCESS;
    }
    // One answer for an unknown user and a wrong password.
    return NET_RET_USER_OR_PASSWORD_INCORRECT;
}

// Fails without a change if oldUser is unknown or the new name already belongs to another account.
// Keeping the name and changing only the password is allowed.
bool SimDevice::replaceAccount(
    const std::string& oldUser, const std::string& user, const std::string& password)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(m_stateMutex);
        const auto it = std::find_if(
            m_accounts.begin(), m_accounts.end(), [&](const Account& a) { return a.user == oldUser; });
        if (it == m_accounts.end())
            return false;
        if (user != oldUser && std::any_of(m_accounts.begin(), m_accounts.end(), [&](const Account& a) {
                return a.user == user;
            }))
            return false;
        it->user = user;
        it->password = password;
        // A key left here would win over the new password in keyOf(), and the old password would
        // go on working.
        it->passwordKey.clear();
        hook = m_accountsHook;
    }
    if (hook)
        hook();
    return true;
}

// Turns every account into its key form and leaves the password empty, so a saved account can be
// loaded again and still pass checkLogin().
std::vector<Account> SimDevice::storedAccounts()
{
    std::lock_guard lock(m_stateMutex);
    std::vector<Account> stored;
    for (const Account& a : m_accounts) {
        const wire::PasswordKey key = keyOf(a);
        stored.push_back(Account { a.user, std::string(), std::string(key.begin(), key.end()) });
    }
    return stored;
}

void SimDevice::setAccountsChangedHook(std::function<void()> hook)
{
    std::lock_guard lock(m_stateMutex);
    m_accountsHook = std::move(hook);
}

void SimDevice::recordPtz(const PtzCommandRecord& record)
{
    std::lock_guard lock(m_stateMutex);
    m_ptzLog.push_back(record);
}

void SimDevice::recordPlaybackCommand(const PlaybackCommandRecord& record)
{
    std::lock_guard lock(m_stateMutex);
    m_playbackLog.push_back(record);
}

void SimDevice::recordWrite(int code, const std::string& bytes)
{
    std::lock_guard lock(m_stateMutex);
    m_writes.push_back(ReceivedWrite { code, std::vector<uint8_t>(bytes.begin(), bytes.end()), {} });
}

// The bytes field repeats the first slot, so a reader who expects a single record finds it there;
// with no slots it stays empty. The copies are made before the lock is taken.
void SimDevice::recordWrite(int code, const std::vector<std::string>& slots)
{
    ReceivedWrite write { code, {}, {} };
    for (const std::string& slot : slots)
        write.slotBytes.emplace_back(slot.begin(), slot.end());
    if (!write.slotBytes.empty())
        write.bytes = write.slotBytes.front();
    std::lock_guard lock(m_stateMutex);
    m_writes.push_back(std::move(write));
}

} // namespace kov::devsim
