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
#include "devsim/device/Simulator.h"
#include "sdk/src/protocol/WireFormat.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace uploadbench;

int main()
{
    kov::devsim::DeviceSet set;
    kov::devsim::DeviceProfile recorder;
    recorder.kind = kov::devsim::DeviceKind::Recorder;
    recorder.name = "bench";
    recorder.modelName = "QR4420XB";
    recorder.mac = "0012BE000009";
    recorder.channelCount = 4;
    set.devices.push_back(recorder);
    kov::devsim::Simulator sim(set);
    std::string error;
    if (!sim.start(false, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    kov::devsim::SimDevice& device = sim.device(0);
    device.setUpgradeTime(std::chrono::milliseconds(0));
    device.setRestartTime(std::chrono::milliseconds(20));

    const std::string path
        = (std::filesystem::temp_directory_path() / "kov-recorder-upgrade-bench.bin").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::string firmware = "KOV-FIRMWARE V2.0.0\n";
        firmware.resize(kov::wire::kTransferChunk, 'f');
        for (uint64_t written = 0; written < kFileBytes; written += firmware.size())
            out << firmware;
    }
    TARVEX_NVR_Init();
    double best = 1e9;
    double reference = 1e9;
    long growthKib = 0;
    for (int round = 0; round < kRounds; ++round) {
        while (device.isRestarting() || !device.isOnline())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        LoginParam p {};
        std::strcpy(p.ip, device.address().c_str());
        p.port = device.port();
        std::strcpy(p.userName, "admin");
        const TVX_HANDLE h = TARVEX_NVR_Login(&p);
        if (h < 0) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }
        resetPeak();
        const long before = statusKib("VmRSS");
        char buffer[NVR_CFG_PATH_LEN] = {};
        std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
        NvrConfigParam param { buffer, nullptr, 0 };
        const auto started = Clock::now();
        const bool ok = TARVEX_NVR_SetConfig(h, NVR_CFG_UPGRADE, &param);
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        growthKib = std::max(growthKib, statusKib("VmHWM") - before);
        TARVEX_NVR_Logout(h);
        if (!ok) {
            std::fprintf(stderr, "upgrade failed\n");
            return 1;
        }
        best = std::min(best, seconds);
        const double copy = loopbackWriteSeconds(path);
        if (copy < 0)
            return 1;
        reference = std::min(reference, copy);
    }
    TARVEX_NVR_Cleanup();
    sim.stop();
    std::filesystem::remove(path);
    const double mib = double(kFileBytes) / (1024.0 * 1024.0);
    std::printf("nvr_upgrade_mib_per_s: %.1f\n", mib / best);
    std::printf("nvr_upgrade_reference_mib_per_s: %.1f\n", mib / reference);
    std::printf("nvr_upgrade_ratio: %.3f\n", reference / best);
    std::printf("nvr_upgrade_rss_growth_mib: %.2f\n", double(growthKib) / 1024.0);
    std::printf("nvr_upgrade_chunk_mib: %.2f\n", double(kov::wire::kTransferChunk) / (1024.0 * 1024.0));
    return 0;
}
