#pragma once

// The device library's functions as one table, so that the gateway reaches the library only through
// it and a test can stand a scripted library in its place. real() holds the library's own functions;
// current() is the table the class-level helpers of DispatchCenter use (real() unless a test installed
// another with ScopedOverride). Each DispatchCenter keeps the table it was made with.

#include "sdk/include/TarvexNetSDK.h"

struct TarvexApi {
    decltype(&TARVEX_NET_Init) netInit = nullptr;
    decltype(&TARVEX_NVR_Init) nvrInit = nullptr;
    decltype(&TARVEX_NET_Cleanup) netCleanup = nullptr;
    decltype(&TARVEX_NVR_Cleanup) nvrCleanup = nullptr;
    decltype(&TARVEX_NET_Login) netLogin = nullptr;
    decltype(&TARVEX_NVR_Login) nvrLogin = nullptr;
    decltype(&TARVEX_NET_Logout) netLogout = nullptr;
    decltype(&TARVEX_NVR_Logout) nvrLogout = nullptr;
    decltype(&TARVEX_NVR_GetChannelCount) nvrGetChannelCount = nullptr;
    decltype(&TARVEX_NET_ModifyLoginInfo) netModifyLoginInfo = nullptr;
    decltype(&TARVEX_NVR_ModifyLoginInfo) nvrModifyLoginInfo = nullptr;
    decltype(&TARVEX_NET_SetEventCB) netSetEventCB = nullptr;
    decltype(&TARVEX_NVR_SetEventCB) nvrSetEventCB = nullptr;
    decltype(&TARVEX_NET_RealPlay) netRealPlay = nullptr;
    decltype(&TARVEX_NVR_RealPlay) nvrRealPlay = nullptr;
    decltype(&TARVEX_NET_StopRealPlay) netStopRealPlay = nullptr;
    decltype(&TARVEX_NVR_StopRealPlay) nvrStopRealPlay = nullptr;
    decltype(&TARVEX_NET_OpenTalk) netOpenTalk = nullptr;
    decltype(&TARVEX_NET_CloseTalk) netCloseTalk = nullptr;
    decltype(&TARVEX_NET_Talk) netTalk = nullptr;
    decltype(&TARVEX_NET_PTZ) netPTZ = nullptr;
    decltype(&TARVEX_NVR_PTZ) nvrPTZ = nullptr;
    decltype(&TARVEX_NET_GetConfig) netGetConfig = nullptr;
    decltype(&TARVEX_NET_SetConfig) netSetConfig = nullptr;
    decltype(&TARVEX_NVR_GetConfig) nvrGetConfig = nullptr;
    decltype(&TARVEX_NVR_SetConfig) nvrSetConfig = nullptr;
    decltype(&TARVEX_NVR_StatPlayback) nvrStatPlayback = nullptr;
    decltype(&TARVEX_NVR_SendPlaybackCmd) nvrSendPlaybackCmd = nullptr;
    decltype(&TARVEX_NVR_StopPlayback) nvrStopPlayback = nullptr;
    decltype(&TARVEX_NVR_SearchRecordFiles) nvrSearchRecordFiles = nullptr;
    decltype(&TARVEX_NVR_GetRecordNodeInfo) nvrGetRecordNodeInfo = nullptr;
    decltype(&TARVEX_NVR_SetDownloadPath) nvrSetDownloadPath = nullptr;
    decltype(&TARVEX_NVR_DownloadRecord) nvrDownloadRecord = nullptr;
    decltype(&TARVEX_NVR_DownLoadCancel) nvrDownLoadCancel = nullptr;
    decltype(&TARVEX_NVR_GetIPCList) nvrGetIPCList = nullptr;
    decltype(&TARVEX_NET_Search) netSearch = nullptr;
    decltype(&TARVEX_NVR_Discovery) nvrDiscovery = nullptr;
    decltype(&TARVEX_NVR_UpgradeIPC) nvrUpgradeIPC = nullptr;
    decltype(&TARVEX_NVR_GetDevInfo) nvrGetDevInfo = nullptr;
    decltype(&TARVEX_NVR_ImportConfig) nvrImportConfig = nullptr;

    // The device library itself.
    static const TarvexApi& real();
    // The table of the class-level helpers.
    static const TarvexApi& current();

    // Installs a table for the class-level helpers while it lives (tests only; not thread-safe
    // against helpers running at the same moment).
    class ScopedOverride {
    public:
        explicit ScopedOverride(const TarvexApi& api);
        ~ScopedOverride();
        ScopedOverride(const ScopedOverride&) = delete;
        ScopedOverride& operator=(const ScopedOverride&) = delete;

    private:
        const TarvexApi* m_previous;
    };
};
