// The recorder's own firmware upgrade (NVR_CFG_UPGRADE) through the device library
// against an in-process simulated recorder, with a 64 MiB file:
//   nvr_upgrade_mib_per_s: MiB per second of the whole upgrade (file read, pieces sent and
//     answered, the recorder's answer to the end);
//   nvr_upgrade_ratio: that speed divided by a plain loopback socket write of the same bytes
//     read from the same file, in the same run (rounds taken in turn, the best of each);
//   nvr_upgrade_rss_growth_mib: the growth of the process's peak resident memory over an
//     upgrade (the file is streamed, never held whole).

#include "TarvexNetSDK.h"
#include "bench/sdk/UploadBench.h"

#include <cstring>

int main()
{
    kov::devsim::DeviceProfile recorder;
    recorder.kind = kov::devsim::DeviceKind::Recorder;
    recorder.name = "bench";
    recorder.modelName = "QR4420XB";
    recorder.mac = "0012BE000009";
    recorder.channelCount = 4;
    TARVEX_NVR_Init();
    const int code = uploadbench::runUploadBench("nvr_upgrade", recorder,
        { [](LoginParam& p) { return TARVEX_NVR_Login(&p); },
            [](TVX_HANDLE h, const std::string& path) {
                char buffer[NVR_CFG_PATH_LEN] = {};
                std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
                NvrConfigParam param { buffer, nullptr, 0 };
                return bool(TARVEX_NVR_SetConfig(h, NVR_CFG_UPGRADE, &param));
            },
            [](TVX_HANDLE h) { TARVEX_NVR_Logout(h); } });
    TARVEX_NVR_Cleanup();
    return code;
}
