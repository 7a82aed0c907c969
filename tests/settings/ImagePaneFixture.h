#pragma once

// The fixture of the image and light pane suites: the camera pane fixture over cameras
// of the model families the panes tell apart (4500 with a switchable status light,
// 2500, 20000, 30000 without one), the live writes of the panes awaited before the
// gateway goes, and the camera's notices posted as the gateway posts them.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/CameraLiveWriter.h"

#include <QByteArray>

#include <thread>

namespace settingstest {

enum ImageCameraIndex : size_t {
    kModel4500, // WDR platform 3, status light switchable
    kModel2500, // platform 2
    kModel20000, // platform 3
    kModel30000, // platform 1, no status-light flag
};

inline const char* kImageCameraSet = R"({ "devices": [
    { "kind": "camera", "name": "Hall", "modelName": "QC4500", "model": 4500, "address": "127.0.0.1",
      "mac": "0012CC000011", "serial": "SN-HALL-1", "capabilities": { "statusLed": true } },
    { "kind": "camera", "name": "Gate", "modelName": "QC2500", "model": 2500, "address": "127.0.0.1",
      "mac": "0012CC000012", "serial": "SN-GATE-2" },
    { "kind": "camera", "name": "Dock", "modelName": "QC20000", "model": 20000, "address": "127.0.0.1",
      "mac": "0012CC000013", "serial": "SN-DOCK-3" },
    { "kind": "camera", "name": "Roof", "modelName": "QC30000", "model": 30000, "address": "127.0.0.1",
      "mac": "0012CC000014", "serial": "SN-ROOF-4" }
] })";

class ImagePaneFixture : public CameraPaneFixture {
protected:
    std::string deviceSet() const override { return kImageCameraSet; }

    void TearDown() override
    {
        EXPECT_TRUE(liveWritesDone()) << "live writes still under way at the end of the test";
        CameraPaneFixture::TearDown();
    }

    static bool liveWritesDone()
    {
        return kovtest::waitUntil([] { return CameraLiveWriter::inFlight() == 0; }, std::chrono::seconds(20));
    }

    // The values written with `code` to camera `index` (one int32 each), in order.
    std::vector<int32_t> writtenValues(int code, size_t index = kModel4500)
    {
        std::vector<int32_t> values;
        for (const auto& w : simulated(index).writes()) {
            if (w.code != code)
                continue;
            int32_t v = 0;
            std::memcpy(&v, w.bytes.data(), std::min(sizeof v, w.bytes.size()));
            values.push_back(v);
        }
        return values;
    }

    // The camera's change event of a record, sent as the camera sends it after a change.
    template <typename Record> void sendEvent(uint32_t type, const Record& r, size_t index = kModel4500)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        simulated(index).sendEvent(type, std::vector<uint8_t>(p, p + sizeof r));
    }

    // A gateway notice posted from another thread, its payload `bytes` under `key`.
    static void postNotice(const QString& name, int deviceId, const QString& key, const QByteArray& bytes)
    {
        std::thread([=] {
            NotificationCenter::defaultCenter().post(
                name, nullptr, { { GatewayNotifications::kDeviceId, deviceId }, { key, bytes } });
        }).join();
    }
    template <typename Record> static QByteArray bytesOf(const Record& r)
    {
        return QByteArray(reinterpret_cast<const char*>(&r), qsizetype(sizeof r));
    }
};

} // namespace settingstest
