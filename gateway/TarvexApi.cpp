/*
 * Builds the table of library functions once and decides which table current() returns. A global
 * pointer holds the installed override, and null stands for the library's own table.
 * ScopedOverride swaps that pointer when it is made and puts the earlier value back when it dies.
 */
#include "gateway/TarvexApi.h"

#include <atomic>

namespace {

// Members are assigned by name, so their order does not matter. One added to the struct but not
// here stays nullptr in the real table, and calling it would crash.
TarvexApi makeReal()
{
    TarvexApi api;
    api.netInit = &TARVEX_NET_Init;
    api.nvrInit = &TARVEX_NVR_Init;
    api.netCleanup = &TARVEX_NET_Cleanup;
    api.nvrCleanup = &TARVEX_NVR_Cleanup;
    api.netLogin = &TARVEX_NET_Login;
    api.nvrLogin = &TARVEX_NVR_Login;
    api.netLogout = &TARVEX_NET_Logout;
    api.nvrLogout = &TARVEX_NVR_Logout;
    api.nvrGetChannelCount = &TARVEX_NVR_GetChannelCount;
    api.netModifyLoginInfo = &TARVEX_NET_ModifyLoginInfo;
    api.nvrModifyLoginInfo = &TARVEX_NVR_ModifyLoginInfo;
    api.netSetEventCB = &TARVEX_NET_SetEventCB;
    api.nvrSetEventCB = &TARVEX_NVR_SetEventCB;
    api.netRealPlay = &TARVEX_NET_RealPlay;
    api.nvrRealPlay = &TARVEX_NVR_RealPlay;
    api.netStopRealPlay = &TARVEX_NET_StopRealPlay;
    api.nvrStopRealPlay = &TARVEX_NVR_StopRealPlay;
    api.netOpenTalk = &TARVEX_NET_OpenTalk;
    api.netCloseTalk = &TARVEX_NET_CloseTalk;
    api.netTalk = &TARVEX_NET_Talk;
    api.netPTZ = &TARVEX_NET_PTZ;
    api.nvrPTZ = &TARVEX_NVR_PTZ;
    api.netGetConfig = &TARVEX_NET_GetConfig;
    api.netSetConfig = &TARVEX_NET_SetConfig;
    api.nvrGetConfig = &TARVEX_NVR_GetConfig;
    api.nvrSetConfig = &TARVEX_NVR_SetConfig;
    api.nvrStatPlayback = &TARVEX_NVR_StatPlayback;
    api.nvrSendPlaybackCmd = &TARVEX_NVR_SendPlaybackCmd;
    api.nvrStopPlayback = &TARVEX_NVR_StopPlayback;
    api.nvrSearchRecordFiles = &TARVEX_NVR_SearchRecordFiles;
    api.nvrGetRecordNodeInfo = &TARVEX_NVR_GetRecordNodeInfo;
    api.nvrSetDownloadPath = &TARVEX_NVR_SetDownloadPath;
    api.nvrDownloadRecord = &TARVEX_NVR_DownloadRecord;
    api.nvrDownLoadCancel = &TARVEX_NVR_DownLoadCancel;
    api.nvrGetIPCList = &TARVEX_NVR_GetIPCList;
    api.netSearch = &TARVEX_NET_Search;
    api.nvrDiscovery = &TARVEX_NVR_Discovery;
    api.nvrUpgradeIPC = &TARVEX_NVR_UpgradeIPC;
    api.nvrGetDevInfo = &TARVEX_NVR_GetDevInfo;
    api.nvrImportConfig = &TARVEX_NVR_ImportConfig;
    return api;
}

// Does not own the table it points to.
std::atomic<const TarvexApi*> g_current { nullptr };

} // namespace

const TarvexApi& TarvexApi::real()
{
    static const TarvexApi api = makeReal();
    return api;
}

const TarvexApi& TarvexApi::current()
{
    // Loaded once into a local, so the null test and the returned table come from the same value.
    const TarvexApi* api = g_current.load();
    return api ? *api : real();
}

// Keeps the address only, so the table must outlive the override. Overrides nest: a second one
// remembers the first one's table and restores it, provided they are destroyed in reverse order.
TarvexApi::ScopedOverride::ScopedOverride(const TarvexApi& api)
    : m_previous(g_current.exchange(&api))
{
}

TarvexApi::ScopedOverride::~ScopedOverride() { g_current.store(m_previous); }
