// A camera firmware upgrade through the device library against an in-process
// simulated camera, with a 64 MiB file:
//   camera_upgrade_mib_per_s: MiB per second of the whole upgrade (file read, pieces
//     sent and answered, the camera's answer to the end);
//   camera_upgrade_ratio: that speed divided by a plain loopback socket write of the
//     same bytes read from the same file, in the same run (rounds taken in turn, the
//     best of each);
//   camera_upgrade_rss_growth_mib: the growth of the process's peak resident memory
//     over an upgrade (the file is streamed, never held whole).

#include "TarvexNetSDK.h"
#include "bench/sdk/UploadBench.h"

int main()
{
    kov::devsim::DeviceProfile camera;
    camera.name = "bench";
    camera.modelName = "QC3320P";
    TARVEX_NET_Init();
    const int code = uploadbench::runUploadBench("camera_upgrade", camera,
        { [](LoginParam& p) { return TARVEX_NET_Login(&p); },
            [](TVX_HANDLE h, const std::string& path) {
                NetConfigParam block {};
                block.slot[0] = const_cast<char*>(path.c_str());
                return bool(TARVEX_NET_SetConfig(h, NET_CFG_UPGRADE, &block));
            },
            [](TVX_HANDLE h) { TARVEX_NET_Logout(h); } });
    TARVEX_NET_Cleanup();
    return code;
}
