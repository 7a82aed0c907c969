// The library's C functions: argument checks, handle look-up and the mapping
// of sessions' results onto the documented return values.

#include "TarvexNetSDK.h"
#include "sdk/src/LanSearch.h"
#include "sdk/src/LoginSession.h"
#include "sdk/src/SdkRuntime.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

using kov::sdk::LoginSession;
using kov::sdk::LoginTarget;
using kov::sdk::SdkRuntime;
using kov::sdk::SdkSettings;

namespace {

// A text field must end within its width.
bool fieldText(const char* field, size_t width, std::string& out)
{
    // The terminator must lie inside the field: 16 bytes hold at most 15 characters. strnlen keeps
    // an unterminated field from being read past its end.
    const size_t length = strnlen(field, width);
    if (length >= width)
        return false;
    out.assign(field, length);
    return true;
}

// Shared by both families. Except for a null param, every outcome is also written to
// param->result, success included.
TVX_HANDLE login(LoginParam* param, bool recorder)
{
    if (!param)
        return TVX_INVALID_HANDLE;
    LoginTarget target;
    std::string mac;
    std::string uid;
    // With an address, the port must not be 0. Without one, the uid is required and the given port
    // is not used. An overlong text in any field, even mac, refuses the login.
    if (!fieldText(param->ip, sizeof param->ip, target.address)
        || !fieldText(param->userName, sizeof param->userName, target.user)
        || !fieldText(param->password, sizeof param->password, target.password)
        || !fieldText(param->mac, sizeof param->mac, mac) || !fieldText(param->uid, sizeof param->uid, uid)
        || (target.address.empty() ? uid.empty() : param->port == 0)) {
        param->result = NET_RET_PARAMETER_ERROR;
        return TVX_INVALID_HANDLE;
    }
    const SdkSettings settings = SdkSettings::fromEnvironment();
    target.port = param->port;
    if (target.address.empty()) {
        // A login by P2P identifier: the device is where the answer carrying that identifier says.
        const auto found = kov::sdk::LanSearch::findUid(settings, uid);
        // No answer and an answer without a web port are both reported as an offline device, since
        // neither gives a place to connect to.
        if (!found || found->webPort == 0) {
            param->result = NET_RET_DEVICE_OFFLINE;
            return TVX_INVALID_HANDLE;
        }
        in_addr address {};
        // The answer's address is in host byte order, while in_addr expects network order.
        address.s_addr = htonl(found->ipv4);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);
        target.address = text;
        target.port = found->webPort;
    }
    target.events = param->eventThread != 0;
    target.recorder = recorder;
    // Taken before the login because the session carries its handle from construction. A failed
    // login uses the number up.
    const TVX_HANDLE handle = SdkRuntime::shared().nextHandle();
    if (handle < 0) {
        param->result = NET_RET_FAILED;
        return TVX_INVALID_HANDLE;
    }
    // target is moved from here, so all of its fields must be filled in before this line.
    auto session = std::make_shared<LoginSession>(handle, std::move(target), settings);
    const int code = session->login();
    param->result = code;
    if (code != NET_RET_SUCCESS)
        return TVX_INVALID_HANDLE;
    // Entered in the table only after a successful login, so other calls cannot find a
    // half-connected session. A failed one is released on return.
    SdkRuntime::shared().addSession(session);
    return handle;
}

TVX_BOOL logout(TVX_HANDLE handle, bool recorder)
{
    // Taking the session out first means that of two simultaneous logouts only one ends it; the
    // other gets TVX_FALSE.
    auto session = SdkRuntime::shared().takeSession(handle, recorder);
    if (!session)
        return TVX_FALSE;
    SdkRuntime::shared().endSession(session);
    return TVX_TRUE;
}

TVX_HANDLE realPlay(
    TVX_HANDLE hLogin, const RealPlayParam* param, TVX_REALDATA_CALLBACK callback, void* user, bool recorder)
{
    // The shared pointer keeps the session object alive for the whole call, even if another thread
    // logs out meanwhile. The other functions here rely on the same.
    auto session = SdkRuntime::shared().session(hLogin, recorder);
    if (!session || !param || !callback)
        return TVX_INVALID_HANDLE;
    // Only the library-wide channel limit is checked here, for both families, not the number of
    // channels of this device.
    if (param->streamType > NET_STREAM_SUB || param->channel < 0 || param->channel >= NVR_MAX_CHANNEL)
        return TVX_INVALID_HANDLE;
    // Stream handles come from the same counter as logins, so the two cannot be equal. A failed
    // open uses its number up.
    const TVX_HANDLE streamHandle = SdkRuntime::shared().nextHandle();
    if (streamHandle < 0)
        return TVX_INVALID_HANDLE;
    const int code
        = session->openStream(streamHandle, int(param->channel), int(param->streamType), callback, user);
    return code == NET_RET_SUCCESS ? streamHandle : TVX_INVALID_HANDLE;
}

TVX_BOOL ok(bool b) { return b ? TVX_TRUE : TVX_FALSE; }

} // namespace

extern "C" {

// Nothing to prepare: the shared runtime is created on first use, so a login works without this
// call.
TVX_BOOL TARVEX_NET_Init(void) { return TVX_TRUE; }
TVX_BOOL TARVEX_NVR_Init(void) { return TVX_TRUE; }
// Ends the camera logins only; recorder logins stay until their own cleanup.
void TARVEX_NET_Cleanup(void) { SdkRuntime::shared().cleanup(false); }
void TARVEX_NVR_Cleanup(void) { SdkRuntime::shared().cleanup(true); }

TVX_HANDLE TARVEX_NET_Login(LoginParam* param) { return login(param, false); }
TVX_HANDLE TARVEX_NVR_Login(LoginParam* param) { return login(param, true); }
TVX_BOOL TARVEX_NET_Logout(TVX_HANDLE hLogin) { return logout(hLogin, false); }
TVX_BOOL TARVEX_NVR_Logout(TVX_HANDLE hLogin) { return logout(hLogin, true); }

int TARVEX_NVR_GetChannelCount(TVX_HANDLE hLogin)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // 0 also stands for an unknown, closed or camera handle.
    return session ? int(session->channelCount()) : 0;
}

TVX_BOOL TARVEX_NET_ModifyLoginInfo(TVX_HANDLE hLogin, const char* user, const char* password)
{
    auto session = SdkRuntime::shared().session(hLogin, false);
    // The camera variant has no reply text, hence the null buffer of length 0.
    return ok(session && session->modifyLogin(user, password, nullptr, 0));
}

TVX_BOOL TARVEX_NVR_ModifyLoginInfo(
    TVX_HANDLE hLogin, const char* user, const char* password, char* reply, int replyLen)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // The caller's buffer and its length go to the session unchecked by this layer.
    return ok(session && session->modifyLogin(user, password, reply, replyLen));
}

TVX_BOOL TARVEX_NET_SetEventCB(TVX_HANDLE hLogin, TVX_NET_EVENT_CALLBACK callback, void* user)
{
    auto session = SdkRuntime::shared().session(hLogin, false);
    if (!session)
        return TVX_FALSE;
    // Passed on as given: this layer does not refuse a null callback.
    session->setCameraEventCallback(callback, user);
    return TVX_TRUE;
}

TVX_BOOL TARVEX_NVR_SetEventCB(TVX_HANDLE hLogin, TVX_NVR_EVENT_CALLBACK callback, void* user)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    if (!session)
        return TVX_FALSE;
    session->setRecorderEventCallback(callback, user);
    return TVX_TRUE;
}

TVX_HANDLE TARVEX_NET_RealPlay(
    TVX_HANDLE hLogin, const RealPlayParam* param, TVX_REALDATA_CALLBACK callback, void* user)
{
    return realPlay(hLogin, param, callback, user, false);
}

TVX_HANDLE TARVEX_NVR_RealPlay(
    TVX_HANDLE hLogin, const RealPlayParam* param, TVX_REALDATA_CALLBACK callback, void* user)
{
    return realPlay(hLogin, param, callback, user, true);
}

TVX_BOOL TARVEX_NET_StopRealPlay(TVX_HANDLE hLogin)
{
    auto session = SdkRuntime::shared().session(hLogin, false);
    // This call takes no stream handle, so the invalid handle is passed in place of one.
    return ok(session && session->closeStream(TVX_INVALID_HANDLE));
}

TVX_BOOL TARVEX_NVR_StopRealPlay(TVX_HANDLE hLogin, TVX_HANDLE hReal)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // Real handles start at 1. The test keeps the invalid handle, which the camera variant passes
    // on purpose, from reaching closeStream() for a recorder.
    return ok(session && hReal > 0 && session->closeStream(hReal));
}

TVX_BOOL TARVEX_NET_OpenTalk(TVX_HANDLE hLogin)
{
    auto session = SdkRuntime::shared().session(hLogin, false);
    // Sessions answer with result codes here; any code other than success becomes TVX_FALSE, and
    // the reason is not passed on.
    return ok(session && session->setTalk(true) == NET_RET_SUCCESS);
}

TVX_BOOL TARVEX_NET_CloseTalk(TVX_HANDLE hLogin)
{
    auto session = SdkRuntime::shared().session(hLogin, false);
    return ok(session && session->setTalk(false) == NET_RET_SUCCESS);
}

TVX_BOOL TARVEX_NET_Talk(TVX_HANDLE hLogin, const char* pcm, int length)
{
    auto session = SdkRuntime::shared().session(hLogin, false);
    return ok(session && session->talk(pcm, length) == NET_RET_SUCCESS);
}

int TARVEX_NET_PTZ(TVX_HANDLE hLogin, PTZCommand command)
{
    auto session = SdkRuntime::shared().session(hLogin, false);
    // Returns the result code itself rather than a TVX_BOOL, so a bad handle has its own value. A
    // camera is addressed as channel 0.
    return session ? session->ptz(0, command) : NET_RET_HANDLE_ERROR;
}

int TARVEX_NVR_PTZ(TVX_HANDLE hLogin, int channel, PTZCommand command)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    return session ? session->ptz(channel, command) : NET_RET_HANDLE_ERROR;
}

TVX_BOOL TARVEX_NET_GetConfig(TVX_HANDLE hLogin, int type, void* param)
{
    auto session = SdkRuntime::shared().session(hLogin, false);
    // The first argument chooses the direction: false reads into param, true in the Set variant
    // writes from it.
    return ok(session && session->cameraConfig(false, type, param));
}

TVX_BOOL TARVEX_NET_SetConfig(TVX_HANDLE hLogin, int type, void* param)
{
    auto session = SdkRuntime::shared().session(hLogin, false);
    return ok(session && session->cameraConfig(true, type, param));
}

TVX_BOOL TARVEX_NVR_GetConfig(TVX_HANDLE hLogin, int type, void* param)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // Recorders have their own set of configuration calls, so type is interpreted by
    // recorderConfig() and not as for cameras.
    return ok(session && session->recorderConfig(false, type, param));
}

TVX_BOOL TARVEX_NVR_SetConfig(TVX_HANDLE hLogin, int type, void* param)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    return ok(session && session->recorderConfig(true, type, param));
}

TVX_HANDLE TARVEX_NVR_StatPlayback(TVX_HANDLE hLogin, const PlaybackParam* param,
    TVX_PLAYBACK_DATA_CALLBACK dataCallback, TVX_PLAYBACK_EVENT_CALLBACK eventCallback, void* user)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // The data callback is required; the event callback may be null as far as this check goes.
    if (!session || !param || !dataCallback)
        return TVX_INVALID_HANDLE;
    const TVX_HANDLE handle = SdkRuntime::shared().nextHandle();
    if (handle < 0)
        return TVX_INVALID_HANDLE;
    // The handle is given to the session before the result is known, so callbacks may run before
    // the caller has received it.
    return session->startPlayback(handle, *param, dataCallback, eventCallback, user) == NET_RET_SUCCESS
        ? handle
        : TVX_INVALID_HANDLE;
}

TVX_BOOL TARVEX_NVR_SendPlaybackCmd(TVX_HANDLE hLogin, TVX_HANDLE hPlayback, int command, int value)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // Zero and negative handles are refused before the session looks at them.
    return ok(session && hPlayback > 0 && session->playbackCommand(hPlayback, command, value));
}

TVX_BOOL TARVEX_NVR_StopPlayback(TVX_HANDLE hLogin, TVX_HANDLE hPlayback)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    return ok(session && hPlayback > 0 && session->stopPlayback(hPlayback));
}

TVX_BOOL TARVEX_NVR_SearchRecordFiles(
    TVX_HANDLE hLogin, int channelMask, int64_t start, int64_t end, int typeMask, int* count)
{
    // Stays 0 unless the search succeeds, so a failed search hands 0 to the caller and not an old
    // count.
    int found = 0;
    auto session = SdkRuntime::shared().session(hLogin, true);
    // The mask is converted bit for bit: -1 becomes 0xffffffff, which has all 32 channel bits set.
    const bool done = session
        && session->files()->searchRecords(
            session->link(), uint32_t(channelMask), start, end, typeMask, found);
    if (count)
        *count = found;
    // Without count the search still runs and its results can be read by index, but the call
    // returns TVX_FALSE.
    return ok(done && count);
}

TVX_BOOL TARVEX_NVR_GetRecordNodeInfo(TVX_HANDLE hLogin, int index, NvrRecordNode* node)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // Filled in first, so the caller's node stays untouched when the index is out of range, that
    // is, below 0 or not below the count of the last search.
    NvrRecordNode copy;
    if (!session || !node || !session->files()->recordNode(index, copy))
        return TVX_FALSE;
    *node = copy;
    return TVX_TRUE;
}

TVX_BOOL TARVEX_NVR_SetDownloadPath(TVX_HANDLE hLogin, const char* path)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    return ok(session && session->files()->setDownloadPath(path));
}

TVX_BOOL TARVEX_NVR_DownloadRecord(TVX_HANDLE hLogin, const NvrRecordNode* nodes, int count)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // Takes an array but accepts exactly one node. TVX_TRUE means the recorder accepted the
    // transfer, not that the file is complete; that is told by progress events.
    return ok(session && nodes && count == 1 && session->files()->download(session->link(), nodes[0]));
}

TVX_BOOL TARVEX_NVR_DownLoadCancel(TVX_HANDLE hLogin)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    if (!session)
        return TVX_FALSE;
    // Cancelling with no download running is not an error: the result is TVX_TRUE for any valid
    // recorder login.
    session->files()->cancelDownload(session->link());
    return TVX_TRUE;
}

TVX_BOOL TARVEX_NVR_GetIPCList(TVX_HANDLE hLogin, IpcListNode* list, int* size)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    if (!size)
        return TVX_FALSE;
    // size goes in as the capacity of the list and comes out as the number of entries. On failure
    // it becomes 0, so entries already written are not taken for results.
    int count = *size;
    if (!session || !session->files()->ipcList(session->link(), list, count)) {
        *size = 0;
        return TVX_FALSE;
    }
    *size = count;
    return TVX_TRUE;
}

TVX_BOOL TARVEX_NVR_UpgradeIPC(TVX_HANDLE hLogin, const char* path, int channelMask)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // Bits for channels the recorder does not have make the whole call fail, as does an empty
    // mask.
    return ok(session && session->files()->upgradeIpc(session->link(), path, uint32_t(channelMask)));
}

TVX_BOOL TARVEX_NVR_ImportConfig(TVX_HANDLE hLogin, const char* path)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // TVX_FALSE covers an unreadable or oversized file as well as a refusal by the recorder.
    return ok(session && session->files()->importConfig(session->link(), path));
}

TVX_BOOL TARVEX_NET_Search(SearchNode* nodes, int* count)
{
    if (!nodes || !count || *count <= 0)
        return TVX_FALSE;
    // Needs no login, and reads the settings anew for each search. The incoming count is the
    // capacity of nodes.
    const int found = kov::sdk::LanSearch::run(SdkSettings::fromEnvironment(), nodes, *count);
    // A negative result is a failure and leaves count as it was; finding no device is a success
    // with count 0.
    if (found < 0)
        return TVX_FALSE;
    *count = found;
    return TVX_TRUE;
}

int TARVEX_NVR_Discovery(TVX_HANDLE hLogin, SearchNode* nodes, int capacity)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    // This search goes through a logged-in recorder. An unknown handle gives 0, the same as no
    // devices found.
    return session ? session->discovery(nodes, capacity) : 0;
}

TVX_BOOL TARVEX_NVR_GetDevInfo(TVX_HANDLE hLogin, tagNvrDevInfo* info)
{
    auto session = SdkRuntime::shared().session(hLogin, true);
    return ok(session && session->devInfo(info));
}

} // extern "C"
