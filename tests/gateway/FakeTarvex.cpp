/*
 * Stands in for the camera and recorder library: api() returns a table of function pointers whose
 * targets answer from maps in memory instead of a network. A test adds devices by address, a login
 * ties a handle to an address, and later calls go from the handle to the login and on to the
 * device's settings. Calls are counted and logged by name, so a test can ask what reached the
 * library. In the other direction the fire and push methods call the callbacks that the gateway
 * registered. All of this lives in one shared object, so reset() has to separate one test from the
 * next.
 */
#include "tests/gateway/FakeTarvex.h"

#include <algorithm>
#include <cstring>

namespace {

// Record sizes of the camera codes the fake keeps (slot 0 of the parameter block).
std::size_t cameraRecordSize(int code)
{
    // configAs copies this many bytes from or to the caller's slot 0, so a size must match the
    // record the caller passes for that code. Codes not listed count as one 32-bit value.
    switch (code) {
    case NET_CFG_PRODUCT_ALL_INFO:
        return sizeof(ProductAllInfo);
    case NET_CFG_DEVICE_NAME:
        return 128;
    case NET_CFG_SMTP:
        return sizeof(SMTPConfig);
    default:
        return sizeof(int32_t);
    }
}

} // namespace

// The C entry points; each takes the fake's lock and calls back without it.
struct FakeTarvexCalls {
    // Plain C function pointers carry no object, so the entry points all reach the one instance
    // through here.
    static FakeTarvex& f() { return FakeTarvex::instance(); }

    // The caller must hold the lock. The counter uses the bare name, while the log adds the
    // handle, as in "netLogout 100". A negative handle is left out, so a call on a failed login is
    // logged by name alone.
    static void note(const std::string& name, int64_t handle = -1)
    {
        f().m_calls[name] += 1;
        f().m_log.push_back(handle >= 0 ? name + " " + std::to_string(handle) : name);
        // A login stays in the map after its logout, which is how a late call is told from one
        // with an unknown handle; only the late call is counted here.
        if (handle >= 0) {
            const auto it = f().m_logins.find(handle);
            if (it != f().m_logins.end() && it->second.loggedOut)
                f().m_deadHandleCalls += 1;
        }
    }
    // Gives null for an unknown handle and for one that is logged out. The caller must hold the
    // lock for as long as it uses the pointer.
    static FakeTarvex::Login* liveLogin(int64_t handle)
    {
        const auto it = f().m_logins.find(handle);
        if (it == f().m_logins.end() || it->second.loggedOut)
            return nullptr;
        return &it->second;
    }
    // Goes from the login to the device by address on each call, so a setting changed after the
    // login takes effect on the next call.
    static FakeTarvex::Device* deviceOf(int64_t handle)
    {
        auto* login = liveLogin(handle);
        if (!login)
            return nullptr;
        const auto it = f().m_devices.find(login->ip);
        return it == f().m_devices.end() ? nullptr : &it->second;
    }

    static TVX_BOOL init() { return TVX_TRUE; }
    static void cleanup() { }

    // Serves both kinds of login. The outcome is written to param->result, and a refusal returns
    // -1.
    static TVX_HANDLE loginAs(LoginParam* param, bool recorder)
    {
        std::lock_guard lock(f().m_mutex);
        note(recorder ? "nvrLogin" : "netLogin");
        // Reads at most the size of the field, so an address that fills it without a final zero is
        // still read correctly.
        const std::string ip(param->ip, strnlen(param->ip, sizeof(param->ip)));
        const auto it = f().m_devices.find(ip);
        // A device of the other kind is refused like an absent one, so a camera login at a
        // recorder's address gives "offline" and not "wrong password".
        if (it == f().m_devices.end() || !it->second.reachable || it->second.recorder != recorder) {
            param->result = NET_RET_DEVICE_OFFLINE;
            return -1;
        }
        // Counts down with each refusal: with 2, two logins fail and the third succeeds. An
        // offline device has returned above and uses none of them up.
        if (it->second.failNextLogins > 0) {
            it->second.failNextLogins -= 1;
            param->result = NET_RET_USER_OR_PASSWORD_INCORRECT;
            return -1;
        }
        param->result = NET_RET_SUCCESS;
        FakeTarvex::Login login;
        login.ip = ip;
        login.recorder = recorder;
        // The parameters are copied, since the caller's block need not outlive the call. The
        // password moves to a string of its own and is blanked in the copy, so tests have to
        // compare login.password.
        login.param = *param;
        login.password.assign(param->password, strnlen(param->password, sizeof(param->password)));
        std::memset(login.param.password, 0, sizeof(login.param.password));
        // Logins, streams and playbacks draw from one counter, so a handle of one kind cannot be
        // mistaken for another's.
        const int64_t handle = f().m_nextHandle++;
        f().m_logins[handle] = login;
        return handle;
    }
    static TVX_HANDLE netLogin(LoginParam* p) { return loginAs(p, false); }
    static TVX_HANDLE nvrLogin(LoginParam* p) { return loginAs(p, true); }

    static TVX_BOOL logoutAs(TVX_HANDLE handle, const char* name)
    {
        std::lock_guard lock(f().m_mutex);
        // Noted before the login is marked, so the first logout is not a dead-handle call but a
        // second one is.
        note(name, handle);
        auto* login = liveLogin(handle);
        if (!login)
            return TVX_FALSE;
        // Marked and not erased, because note() needs the entry to recognise later calls.
        login->loggedOut = true;
        // Streams and playbacks end with their login, so frames pushed to them afterwards are
        // dropped.
        for (auto& [id, stream] : f().m_streams) {
            if (stream.login == handle)
                stream.open = false;
        }
        for (auto& [id, playback] : f().m_playbacks) {
            if (playback.login == handle)
                playback.open = false;
        }
        return TVX_TRUE;
    }
    static TVX_BOOL netLogout(TVX_HANDLE h) { return logoutAs(h, "netLogout"); }
    static TVX_BOOL nvrLogout(TVX_HANDLE h) { return logoutAs(h, "nvrLogout"); }

    // Gives 0 for a login that is no longer live, the same answer as for a device without
    // channels.
    static int nvrGetChannelCount(TVX_HANDLE handle)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrGetChannelCount", handle);
        auto* device = deviceOf(handle);
        return device ? device->channelCount : 0;
    }
    // Stores nothing: the recorded login keeps its old name and password, and the answer only says
    // whether the handle is live.
    static TVX_BOOL netModifyLoginInfo(TVX_HANDLE handle, const char*, const char*)
    {
        std::lock_guard lock(f().m_mutex);
        note("netModifyLoginInfo", handle);
        return liveLogin(handle) ? TVX_TRUE : TVX_FALSE;
    }
    static TVX_BOOL nvrModifyLoginInfo(TVX_HANDLE handle, const char*, const char*, char* reply, int replyLen)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrModifyLoginInfo", handle);
        if (!liveLogin(handle))
            return TVX_FALSE;
        // The fixed reply reports result 0 and is cut to replyLen, its final zero included.
        std::snprintf(
            reply, static_cast<std::size_t>(replyLen), "<CGI_Result><result>0</result></CGI_Result>");
        return TVX_TRUE;
    }
    static TVX_BOOL netSetEventCB(TVX_HANDLE handle, TVX_NET_EVENT_CALLBACK cb, void* user)
    {
        std::lock_guard lock(f().m_mutex);
        note("netSetEventCB", handle);
        auto* login = liveLogin(handle);
        if (!login)
            return TVX_FALSE;
        // The last registration wins. Passing null switches events off, since fireNetEvent then
        // finds no callback.
        login->netCallback = cb;
        login->eventUser = user;
        return TVX_TRUE;
    }
    static TVX_BOOL nvrSetEventCB(TVX_HANDLE handle, TVX_NVR_EVENT_CALLBACK cb, void* user)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrSetEventCB", handle);
        auto* login = liveLogin(handle);
        if (!login)
            return TVX_FALSE;
        login->nvrCallback = cb;
        login->eventUser = user;
        return TVX_TRUE;
    }
    // Opens a stream for either kind of device. Channels run from 0 to channelCount - 1: with 4
    // channels, 3 works and 4 gives -1.
    static TVX_HANDLE realPlayAs(
        TVX_HANDLE handle, const RealPlayParam* param, TVX_REALDATA_CALLBACK cb, void* user, const char* name)
    {
        std::lock_guard lock(f().m_mutex);
        note(name, handle);
        auto* device = deviceOf(handle);
        if (!device || device->failRealPlay || param->channel < 0 || param->channel >= device->channelCount)
            return -1;
        // Keeps the callback and its user pointer for pushFrame; nothing is sent when the stream
        // opens.
        FakeTarvex::Stream stream;
        stream.login = handle;
        stream.channel = static_cast<int>(param->channel);
        stream.type = static_cast<int>(param->streamType);
        stream.callback = cb;
        stream.user = user;
        const int64_t id = f().m_nextHandle++;
        f().m_streams[id] = stream;
        return id;
    }
    static TVX_HANDLE netRealPlay(TVX_HANDLE h, const RealPlayParam* p, TVX_REALDATA_CALLBACK cb, void* u)
    {
        return realPlayAs(h, p, cb, u, "netRealPlay");
    }
    static TVX_HANDLE nvrRealPlay(TVX_HANDLE h, const RealPlayParam* p, TVX_REALDATA_CALLBACK cb, void* u)
    {
        return realPlayAs(h, p, cb, u, "nvrRealPlay");
    }
    // Takes the login's handle and not a stream's, so it closes all of the camera's open streams
    // at once. With none open the answer is no.
    static TVX_BOOL netStopRealPlay(TVX_HANDLE handle)
    {
        std::lock_guard lock(f().m_mutex);
        note("netStopRealPlay", handle);
        bool stopped = false;
        for (auto& [id, stream] : f().m_streams) {
            if (stream.login == handle && stream.open) {
                stream.open = false;
                stopped = true;
            }
        }
        return stopped ? TVX_TRUE : TVX_FALSE;
    }
    // Here the stream is named as well, so the others of the same login go on. It must belong to
    // this login and still be open, which makes a second stop fail.
    static TVX_BOOL nvrStopRealPlay(TVX_HANDLE handle, TVX_HANDLE real)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrStopRealPlay", handle);
        const auto it = f().m_streams.find(real);
        if (it == f().m_streams.end() || it->second.login != handle || !it->second.open)
            return TVX_FALSE;
        it->second.open = false;
        return TVX_TRUE;
    }
    // For calls that need no more than a live login. Arguments worth checking are put into the
    // name by the caller and so become part of the counter.
    static TVX_BOOL simpleOnLogin(TVX_HANDLE handle, const char* name)
    {
        std::lock_guard lock(f().m_mutex);
        note(name, handle);
        return liveLogin(handle) ? TVX_TRUE : TVX_FALSE;
    }
    static TVX_BOOL netOpenTalk(TVX_HANDLE h) { return simpleOnLogin(h, "netOpenTalk"); }
    static TVX_BOOL netCloseTalk(TVX_HANDLE h) { return simpleOnLogin(h, "netCloseTalk"); }
    // The length is part of the name: 320 bytes count as "netTalk 320", apart from blocks of
    // another size. The audio itself is not kept.
    static TVX_BOOL netTalk(TVX_HANDLE h, const char*, int length)
    {
        return simpleOnLogin(h, ("netTalk " + std::to_string(length)).c_str());
    }
    static int ptzAs(TVX_HANDLE handle, const char* name)
    {
        std::lock_guard lock(f().m_mutex);
        note(name, handle);
        auto* device = deviceOf(handle);
        // Without a live login the answer equals the library's own failure, whatever result the
        // test has set for the device.
        return device ? device->ptzResult : PTZ_PRESET_FAILED;
    }
    static int netPTZ(TVX_HANDLE h, PTZCommand) { return ptzAs(h, "netPTZ"); }
    // The channel goes into the counter, as in "nvrPTZ ch1", so a test can show that a certain
    // channel was not asked.
    static int nvrPTZ(TVX_HANDLE h, int channel, PTZCommand)
    {
        return ptzAs(h, ("nvrPTZ ch" + std::to_string(channel)).c_str());
    }
    // Serves all four configuration calls. Cameras exchange binary records through slot 0,
    // recorders take a record and answer with XML.
    static TVX_BOOL configAs(TVX_HANDLE handle, int code, void* param, bool recorder, bool write)
    {
        std::lock_guard lock(f().m_mutex);
        // Counted before any check, so a refused call is still seen, for example as "netGetConfig
        // 3".
        note(std::string(recorder ? "nvr" : "net") + (write ? "SetConfig " : "GetConfig ")
                + std::to_string(code),
            handle);
        auto* device = deviceOf(handle);
        if (!device || !device->configOk || !param)
            return TVX_FALSE;
        // The key holds the side as well as the code, because the same number means different
        // things on each. Looking up a new key creates an empty entry, also on a read.
        auto& stored = f().m_config[{ recorder, code }];
        if (!recorder) {
            auto* block = static_cast<NetConfigParam*>(param);
            const std::size_t size = cameraRecordSize(code);
            // Read from productInfo, which a test can set directly, and not from what was stored
            // under the code.
            if (code == NET_CFG_PRODUCT_ALL_INFO && !write) {
                std::memcpy(block->slot[0], &f().productInfo, sizeof(ProductAllInfo));
                return TVX_TRUE;
            }
            if (write) {
                stored = QByteArray(static_cast<const char*>(block->slot[0]), static_cast<qsizetype>(size));
            } else {
                // A record that was not written before is read as zeros in its full size, so the
                // caller's slot is completely overwritten.
                if (stored.size() != static_cast<qsizetype>(size))
                    stored = QByteArray(static_cast<qsizetype>(size), '\0');
                std::memcpy(block->slot[0], stored.constData(), size);
            }
            return TVX_TRUE;
        }
        auto* request = static_cast<NvrConfigParam*>(param);
        // For recorders only the SMTP record is kept. Other writes get the normal reply but leave
        // nothing behind.
        if (write && request->in && code == NVR_CFG_SMTP)
            stored = QByteArray(static_cast<const char*>(request->in), sizeof(SMTPConfig));
        // The server's name is taken from byte 4 of the stored record, at most 128 bytes, so at
        // least 132 must be there; otherwise the element is empty. The reply comes after the
        // store, so a set already answers with the new name.
        if (request->out && request->outLen > 0) {
            const QByteArray server = stored.size() >= 4 + 128 ? QByteArray(stored.constData() + 4,
                                          static_cast<qsizetype>(strnlen(stored.constData() + 4, 128)))
                                                               : QByteArray();
            // Cut to the caller's size, so a buffer that is too small gives a shortened text and
            // still the answer yes.
            std::snprintf(request->out, static_cast<std::size_t>(request->outLen),
                "<CGI_Result><result>0</result><code>%d</code><server>%s</server></CGI_Result>", code,
                server.constData());
        }
        return TVX_TRUE;
    }
    static TVX_BOOL netGetConfig(TVX_HANDLE h, int t, void* p) { return configAs(h, t, p, false, false); }
    static TVX_BOOL netSetConfig(TVX_HANDLE h, int t, void* p) { return configAs(h, t, p, false, true); }
    static TVX_BOOL nvrGetConfig(TVX_HANDLE h, int t, void* p) { return configAs(h, t, p, true, false); }
    static TVX_BOOL nvrSetConfig(TVX_HANDLE h, int t, void* p) { return configAs(h, t, p, true, true); }

    static TVX_HANDLE nvrStatPlayback(TVX_HANDLE handle, const PlaybackParam* param,
        TVX_PLAYBACK_DATA_CALLBACK data, TVX_PLAYBACK_EVENT_CALLBACK event, void* user)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrStatPlayback", handle);
        auto* device = deviceOf(handle);
        if (!device || !device->playbackOk)
            return -1;
        // Only open playbacks count, so a new one can start after a stop, and one left by another
        // login is no obstacle.
        for (const auto& [id, playback] : f().m_playbacks) {
            if (playback.login == handle && playback.open)
                return -1; // one playback per login
        }
        FakeTarvex::Playback playback;
        playback.login = handle;
        playback.param = *param;
        playback.data = data;
        playback.event = event;
        playback.user = user;
        const int64_t id = f().m_nextHandle++;
        f().m_playbacks[id] = playback;
        return id;
    }
    // Kept in order of arrival as (command, value) pairs and not acted on; a test reads them
    // through playback().
    static TVX_BOOL nvrSendPlaybackCmd(TVX_HANDLE handle, TVX_HANDLE hPlayback, int command, int value)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrSendPlaybackCmd", handle);
        const auto it = f().m_playbacks.find(hPlayback);
        if (it == f().m_playbacks.end() || !it->second.open)
            return TVX_FALSE;
        it->second.commands.emplace_back(command, value);
        return TVX_TRUE;
    }
    static TVX_BOOL nvrStopPlayback(TVX_HANDLE handle, TVX_HANDLE hPlayback)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrStopPlayback", handle);
        const auto it = f().m_playbacks.find(hPlayback);
        if (it == f().m_playbacks.end() || !it->second.open)
            return TVX_FALSE;
        // The entry stays, so its commands can still be read after the stop, but it is gone from
        // playbackHandles().
        it->second.open = false;
        return TVX_TRUE;
    }
    // Counts the records whose channel bit and type bit are both asked for and whose time overlaps
    // the span. Both ends are included: a record from 100 to 200 is found by a search from 200 to
    // 300. Channel 2 needs mask bit 4.
    static TVX_BOOL nvrSearchRecordFiles(
        TVX_HANDLE handle, int channelMask, int64_t start, int64_t end, int typeMask, int* count)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrSearchRecordFiles", handle);
        auto* device = deviceOf(handle);
        if (!device || !device->searchOk)
            return TVX_FALSE;
        int found = 0;
        for (const auto& record : device->records) {
            if ((channelMask & (1 << record.channel)) && (typeMask & record.type) && record.end >= start
                && record.start <= end)
                ++found;
        }
        // Also kept on the device, so that a test can compare it with what the caller was told.
        device->searchCount = found;
        *count = found;
        return TVX_TRUE;
    }
    // The index runs over all of the device's records and not just those the last search matched,
    // so index 0 is the first record added even if the search left it out.
    static TVX_BOOL nvrGetRecordNodeInfo(TVX_HANDLE handle, int index, NvrRecordNode* node)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrGetRecordNodeInfo", handle);
        auto* device = deviceOf(handle);
        if (!device || index < 0 || index >= static_cast<int>(device->records.size()))
            return TVX_FALSE;
        *node = device->records[static_cast<std::size_t>(index)];
        return TVX_TRUE;
    }
    static TVX_BOOL nvrSetDownloadPath(TVX_HANDLE h, const char* path)
    {
        return simpleOnLogin(h, (std::string("nvrSetDownloadPath ") + path).c_str());
    }
    // Only the first node's file id and the count are noted: file 5 with a count of 2 becomes
    // "nvrDownloadRecord 5 x2".
    static TVX_BOOL nvrDownloadRecord(TVX_HANDLE h, const NvrRecordNode* node, int count)
    {
        return simpleOnLogin(
            h, ("nvrDownloadRecord " + std::to_string(node->fileId) + " x" + std::to_string(count)).c_str());
    }
    static TVX_BOOL nvrDownLoadCancel(TVX_HANDLE h) { return simpleOnLogin(h, "nvrDownLoadCancel"); }
    static TVX_BOOL nvrGetIPCList(TVX_HANDLE handle, IpcListNode* list, int* size)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrGetIPCList", handle);
        if (!liveLogin(handle))
            return TVX_FALSE;
        // A device that claims more cameras than the caller's capacity.
        const int claimed = *size + 5;
        // Writes no more than the capacity that came in: for 32 it fills "cam0" to "cam31" and
        // then reports 37. The caller must limit the count before it walks the list.
        for (int i = 0; i < *size; ++i)
            std::snprintf(list[i].name, sizeof(list[i].name), "cam%d", i);
        *size = claimed;
        return TVX_TRUE;
    }
    static TVX_BOOL netSearch(SearchNode* nodes, int* count)
    {
        std::lock_guard lock(f().m_mutex);
        note("netSearch");
        if (!f().searchOk)
            return TVX_FALSE;
        // Writes as many nodes as both sides allow: with three nodes and room for two, two are
        // copied and the count says 3.
        const int n = std::min<int>(*count, static_cast<int>(f().searchNodes.size()));
        std::copy_n(f().searchNodes.begin(), n, nodes);
        *count = static_cast<int>(f().searchNodes.size()); // may claim more than it wrote
        return TVX_TRUE;
    }
    // Reports three nodes more than the buffer can hold and writes none, so the caller has to
    // limit the count and can expect only its own initial contents.
    static int nvrDiscovery(TVX_HANDLE handle, SearchNode*, int capacity)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrDiscovery", handle);
        return liveLogin(handle) ? capacity + 3 : 0;
    }
    static TVX_BOOL nvrUpgradeIPC(TVX_HANDLE h, const char* path, int mask)
    {
        return simpleOnLogin(h, ("nvrUpgradeIPC " + std::string(path) + " " + std::to_string(mask)).c_str());
    }
    static TVX_BOOL nvrGetDevInfo(TVX_HANDLE handle, tagNvrDevInfo* info)
    {
        std::lock_guard lock(f().m_mutex);
        note("nvrGetDevInfo", handle);
        if (!liveLogin(handle))
            return TVX_FALSE;
        // Fills in the model alone; the other fields keep what the caller had in them.
        std::snprintf(info->model, sizeof(info->model), "QR4420XA");
        return TVX_TRUE;
    }
    static TVX_BOOL nvrImportConfig(TVX_HANDLE h, const char* path)
    {
        return simpleOnLogin(h, ("nvrImportConfig " + std::string(path)).c_str());
    }
};

// Made on first use and kept until the program ends, so state would pass from one test to the next
// without reset().
FakeTarvex& FakeTarvex::instance()
{
    static FakeTarvex fake;
    return fake;
}

// Each entry point must be set here to be reachable; a function added to FakeTarvexCalls does
// nothing until it has a line in this list. Both sides share init and cleanup, which keep no
// state.
TarvexApi FakeTarvex::api()
{
    using C = FakeTarvexCalls;
    TarvexApi api;
    api.netInit = &C::init;
    api.nvrInit = &C::init;
    api.netCleanup = &C::cleanup;
    api.nvrCleanup = &C::cleanup;
    api.netLogin = &C::netLogin;
    api.nvrLogin = &C::nvrLogin;
    api.netLogout = &C::netLogout;
    api.nvrLogout = &C::nvrLogout;
    api.nvrGetChannelCount = &C::nvrGetChannelCount;
    api.netModifyLoginInfo = &C::netModifyLoginInfo;
    api.nvrModifyLoginInfo = &C::nvrModifyLoginInfo;
    api.netSetEventCB = &C::netSetEventCB;
    api.nvrSetEventCB = &C::nvrSetEventCB;
    api.netRealPlay = &C::netRealPlay;
    api.nvrRealPlay = &C::nvrRealPlay;
    api.netStopRealPlay = &C::netStopRealPlay;
    api.nvrStopRealPlay = &C::nvrStopRealPlay;
    api.netOpenTalk = &C::netOpenTalk;
    api.netCloseTalk = &C::netCloseTalk;
    api.netTalk = &C::netTalk;
    api.netPTZ = &C::netPTZ;
    api.nvrPTZ = &C::nvrPTZ;
    api.netGetConfig = &C::netGetConfig;
    api.netSetConfig = &C::netSetConfig;
    api.nvrGetConfig = &C::nvrGetConfig;
    api.nvrSetConfig = &C::nvrSetConfig;
    api.nvrStatPlayback = &C::nvrStatPlayback;
    api.nvrSendPlaybackCmd = &C::nvrSendPlaybackCmd;
    api.nvrStopPlayback = &C::nvrStopPlayback;
    api.nvrSearchRecordFiles = &C::nvrSearchRecordFiles;
    api.nvrGetRecordNodeInfo = &C::nvrGetRecordNodeInfo;
    api.nvrSetDownloadPath = &C::nvrSetDownloadPath;
    api.nvrDownloadRecord = &C::nvrDownloadRecord;
    api.nvrDownLoadCancel = &C::nvrDownLoadCancel;
    api.nvrGetIPCList = &C::nvrGetIPCList;
    api.netSearch = &C::netSearch;
    api.nvrDiscovery = &C::nvrDiscovery;
    api.nvrUpgradeIPC = &C::nvrUpgradeIPC;
    api.nvrGetDevInfo = &C::nvrGetDevInfo;
    api.nvrImportConfig = &C::nvrImportConfig;
    return api;
}

// Run it only when nothing is using the fake any more: references from addDevice() and device()
// end here, and old handles become unknown.
void FakeTarvex::reset()
{
    std::lock_guard lock(m_mutex);
    m_devices.clear();
    m_logins.clear();
    m_streams.clear();
    m_playbacks.clear();
    m_config.clear();
    m_calls.clear();
    m_log.clear();
    m_deadHandleCalls = 0;
    // Handles start from 100 again, so the same order of calls gives the same numbers in each
    // test.
    m_nextHandle = 100;
    searchNodes.clear();
    searchOk = true;
    productInfo = {};
}

// Puts a device with default settings at the address and replaces one already there. Logins to
// that address stay and see the new settings. The lock covers the set-up only, not later changes
// through the returned reference.
FakeTarvex::Device& FakeTarvex::addDevice(const std::string& ip, bool recorder, int channelCount)
{
    std::lock_guard lock(m_mutex);
    Device& device = m_devices[ip];
    device = Device {};
    device.recorder = recorder;
    device.channelCount = channelCount;
    return device;
}

// An address not seen before gets a default device instead of an error, so a mistyped one creates
// a new entry and leaves the intended device unchanged.
FakeTarvex::Device& FakeTarvex::device(const std::string& ip)
{
    std::lock_guard lock(m_mutex);
    return m_devices[ip];
}

// Expects the name exactly as it was noted, arguments included but without the handle:
// "netGetConfig 3", not "netGetConfig". A name that was not noted gives 0.
int FakeTarvex::calls(const std::string& function) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_calls.find(function);
    return it == m_calls.end() ? 0 : it->second;
}

// More than 0 means that some call used a login after its logout.
int FakeTarvex::deadHandleCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_deadHandleCalls;
}

int FakeTarvex::liveLogins(const std::string& ip) const
{
    // No lock here, because liveLoginHandles takes it.
    return static_cast<int>(liveLoginHandles(ip).size());
}

int FakeTarvex::openStreams(const std::string& ip) const
{
    return static_cast<int>(openStreamHandles(ip).size());
}

std::vector<int64_t> FakeTarvex::liveLoginHandles(const std::string& ip) const
{
    std::lock_guard lock(m_mutex);
    std::vector<int64_t> handles;
    for (const auto& [id, login] : m_logins) {
        if (login.ip == ip && !login.loggedOut)
            handles.push_back(id);
    }
    return handles;
}

// A stream knows only its login, so the address is looked up there. Logged-out logins need no
// check, as the logout has already closed their streams.
std::vector<int64_t> FakeTarvex::openStreamHandles(const std::string& ip) const
{
    std::lock_guard lock(m_mutex);
    std::vector<int64_t> handles;
    for (const auto& [id, stream] : m_streams) {
        const auto login = m_logins.find(stream.login);
        if (stream.open && login != m_logins.end() && login->second.ip == ip)
            handles.push_back(id);
    }
    return handles;
}

// Returns a copy, so a test can look at it while calls go on. A logged-out login is still found;
// an unknown handle gives an empty one.
FakeTarvex::Login FakeTarvex::login(int64_t handle) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_logins.find(handle);
    return it == m_logins.end() ? Login {} : it->second;
}

FakeTarvex::Stream FakeTarvex::stream(int64_t handle) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_streams.find(handle);
    return it == m_streams.end() ? Stream {} : it->second;
}

FakeTarvex::Playback FakeTarvex::playback(int64_t handle) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_playbacks.find(handle);
    return it == m_playbacks.end() ? Playback {} : it->second;
}

std::vector<int64_t> FakeTarvex::playbackHandles() const
{
    std::lock_guard lock(m_mutex);
    std::vector<int64_t> handles;
    for (const auto& [id, playback] : m_playbacks) {
        if (playback.open)
            handles.push_back(id);
    }
    return handles;
}

// Gives the stored bytes of one side and code, or an empty array if nothing was written.
QByteArray FakeTarvex::config(bool recorder, int code) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_config.find({ recorder, code });
    return it == m_config.end() ? QByteArray() : it->second;
}

std::vector<std::string> FakeTarvex::callLog() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

// Plays the library's part on the calling thread: returns quietly if the login is gone or has no
// callback, otherwise comes back when the callback has finished.
void FakeTarvex::fireNetEvent(int64_t handle, uint32_t type, const void* payload, std::size_t length)
{
    TVX_NET_EVENT_CALLBACK callback = nullptr;
    void* user = nullptr;
    {
        // The lock is released before the callback runs, because the callback may call the library
        // again and those functions take the same lock.
        std::lock_guard lock(m_mutex);
        const auto it = m_logins.find(handle);
        if (it == m_logins.end() || it->second.loggedOut)
            return;
        callback = it->second.netCallback;
        user = it->second.eventUser;
    }
    if (!callback)
        return;
    // Lives only for this call, so a receiver that needs the payload later must copy it. A payload
    // that is too long is cut, and unused bytes are zero.
    NetEvent event {};
    event.type = type;
    if (payload && length)
        std::memcpy(event.payload, payload, std::min(length, sizeof(event.payload)));
    callback(handle, &event, user);
}

// Follows the same steps as fireNetEvent with the recorder's callback. The user pointer is the
// same field for both kinds, set by the latest registration.
void FakeTarvex::fireNvrEvent(int64_t handle, uint32_t type, const void* payload, std::size_t length)
{
    TVX_NVR_EVENT_CALLBACK callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_logins.find(handle);
        if (it == m_logins.end() || it->second.loggedOut)
            return;
        callback = it->second.nvrCallback;
        user = it->second.eventUser;
    }
    if (!callback)
        return;
    auto event = std::make_unique<NvrEvent>();
    std::memset(event.get(), 0, sizeof(NvrEvent));
    event->type = type;
    if (payload && length)
        std::memcpy(event->payload, payload, std::min(length, sizeof(event->payload)));
    callback(handle, event.get(), user);
}

// A stream that was stopped or logged out gets nothing. Type and time stamp go through unchanged,
// so a test can make up any order of frames.
void FakeTarvex::pushFrame(int64_t handle, int frameType, const QByteArray& data, double timeStamp)
{
    Stream stream;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_streams.find(handle);
        if (it == m_streams.end() || !it->second.open)
            return;
        // A copy, so the callback can be called without the lock. A stop that comes after this
        // point no longer holds back this frame.
        stream = it->second;
    }
    // The callback takes a writable pointer. Calling data() on this copy separates it from the
    // caller's array, which therefore stays as it was.
    QByteArray bytes = data;
    stream.callback(handle, frameType, bytes.data(), static_cast<int>(bytes.size()), stream.user, timeStamp);
}

// Works as pushFrame does for a playback, with the channel added, since one playback can deliver
// several.
void FakeTarvex::pushPlaybackFrame(
    int64_t handle, int channel, int frameType, const QByteArray& data, double timeStamp)
{
    Playback playback;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_playbacks.find(handle);
        if (it == m_playbacks.end() || !it->second.open)
            return;
        playback = it->second;
    }
    QByteArray bytes = data;
    playback.data(
        handle, channel, frameType, bytes.data(), static_cast<int>(bytes.size()), playback.user, timeStamp);
}

// Only reports the event. The playback stays open until it is stopped or its login ends, so more
// frames can follow.
void FakeTarvex::firePlaybackEvent(int64_t handle, int event)
{
    Playback playback;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_playbacks.find(handle);
        if (it == m_playbacks.end() || !it->second.open)
            return;
        playback = it->second;
    }
    playback.event(handle, event, playback.user);
}
