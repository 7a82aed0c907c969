#pragma once

// The fixture of every camera pane suite: the pane fixture base (offscreen widgets, a
// temporary home, the in-process simulator on free loopback ports, a DispatchCenter of
// the test's own over the real device library, the recording alert presenter and pane
// host) with the camera panes registered by class name, cameras opened as the sheet's
// opener does (beginConfigDevice before the first fetch), and the waits a pane test
// needs. A suite may give its own device set; the default one has the two cameras below.

#include "tests/settings/PaneFixtureBase.h"

#include "devsim/model/ConfigSteering.h"
#include "settings/camera/CameraSettingPanes.h"

#include <cstring>

namespace settingstest {

// The default cameras, by simulator index.
enum CameraIndex : size_t {
    kCamera, // "Lobby", serial SN-LOBBY-1
    kSecondCamera, // "Yard", with a password
};

inline const char* kCameraPaneSet = R"({ "devices": [
    { "kind": "camera", "name": "Lobby", "modelName": "QC3320P", "model": 1120, "address": "127.0.0.1",
      "mac": "0012CC000001", "serial": "SN-LOBBY-1", "capabilities": { "ptz": true } },
    { "kind": "camera", "name": "Yard", "modelName": "QC1210W", "model": 1030, "address": "127.0.0.1",
      "mac": "0012CC000002", "serial": "SN-YARD-2",
      "accounts": [ { "user": "admin", "password": "yard-pw" } ] }
] })";

class CameraPaneFixture : public PaneFixtureBase {
protected:
    using ConfigAccess = kov::devsim::ConfigAccess;

    std::string deviceSet() const override { return kCameraPaneSet; }

    void SetUp() override
    {
        PaneFixtureBase::SetUp();
        CameraSettingPanes::registerClasses();
    }

    // The stored record of camera `index`, opened as the sheet's opener does.
    std::shared_ptr<CDevice> openCamera(size_t index = kCamera) { return openDevice(index); }

    // A pane of class Pane on camera `index` (opened for it), made by class name as the
    // sheet makes it, hosted by the recording host.
    template <typename Pane> Pane* openPane(const QString& className, size_t index = kCamera)
    {
        return openPaneOn<Pane>(className, openCamera(index));
    }

    // A camera record as the simulated camera holds it now.
    template <typename Record> Record record(int code, size_t index = kCamera)
    {
        Record r {};
        const auto bytes = simulated(index).cameraRecord(code);
        std::memcpy(&r, bytes.data(), std::min(sizeof r, bytes.size()));
        return r;
    }
    template <typename Record> void setRecord(int code, const Record& r, size_t index = kCamera)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        simulated(index).setCameraRecord(code, std::vector<uint8_t>(p, p + sizeof r));
    }
};

} // namespace settingstest
