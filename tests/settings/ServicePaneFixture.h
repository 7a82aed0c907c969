#pragma once

// The fixture of the camera service panes (Wi-Fi, mail, FTP, ONVIF, voice): a camera with
// Wi-Fi, one without, and one camera of each model the panes tell apart (the models
// without mail, FTP and ONVIF, and one of each ONVIF model class). The ONVIF restart
// countdown runs in steps of a millisecond.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/OnvifSheetController.h"

namespace settingstest {

enum ServiceCamera : size_t {
    kWifiCamera, // model 1120, with Wi-Fi
    kModel6201,
    kModel6202,
    kModel6203,
    kModel6204,
    kModel3500, // ONVIF agent switch
    kModel2500, // ONVIF authentication flag
    kModel5500,
    kModel7500,
    kModel4500, // the ONVIF port only
    kNoWifiCamera, // model 1030, without Wi-Fi
};

inline const char* kServicePaneSet = R"({ "devices": [
    { "kind": "camera", "name": "Wireless", "modelName": "QC1120W", "model": 1120, "address": "127.0.0.1",
      "mac": "0012CC000101", "serial": "SN-WIFI-1", "capabilities": { "wifi": 1 } },
    { "kind": "camera", "name": "M6201", "modelName": "QC6201", "model": 6201, "address": "127.0.0.1",
      "mac": "0012CC000102", "serial": "SN-6201" },
    { "kind": "camera", "name": "M6202", "modelName": "QC6202", "model": 6202, "address": "127.0.0.1",
      "mac": "0012CC000103", "serial": "SN-6202" },
    { "kind": "camera", "name": "M6203", "modelName": "QC6203", "model": 6203, "address": "127.0.0.1",
      "mac": "0012CC000104", "serial": "SN-6203" },
    { "kind": "camera", "name": "M6204", "modelName": "QC6204", "model": 6204, "address": "127.0.0.1",
      "mac": "0012CC000105", "serial": "SN-6204" },
    { "kind": "camera", "name": "M3500", "modelName": "QC3500", "model": 3500, "address": "127.0.0.1",
      "mac": "0012CC000106", "serial": "SN-3500" },
    { "kind": "camera", "name": "M2500", "modelName": "QC2500", "model": 2500, "address": "127.0.0.1",
      "mac": "0012CC000107", "serial": "SN-2500" },
    { "kind": "camera", "name": "M5500", "modelName": "QC5500", "model": 5500, "address": "127.0.0.1",
      "mac": "0012CC000108", "serial": "SN-5500" },
    { "kind": "camera", "name": "M7500", "modelName": "QC7500", "model": 7500, "address": "127.0.0.1",
      "mac": "0012CC000109", "serial": "SN-7500" },
    { "kind": "camera", "name": "M4500", "modelName": "QC4500", "model": 4500, "address": "127.0.0.1",
      "mac": "0012CC00010A", "serial": "SN-4500" },
    { "kind": "camera", "name": "Plain", "modelName": "QC1030", "model": 1030, "address": "127.0.0.1",
      "mac": "0012CC00010B", "serial": "SN-PLAIN-1" }
] })";

class ServicePaneFixture : public CameraPaneFixture {
protected:
    std::string deviceSet() const override { return kServicePaneSet; }

    void SetUp() override
    {
        CameraPaneFixture::SetUp();
        OnvifSheetController::setRestartStep(std::chrono::milliseconds(1));
    }
    void TearDown() override
    {
        CameraPaneFixture::TearDown();
        OnvifSheetController::setRestartStep(std::chrono::milliseconds(0));
    }

    // The alert texts since the last call.
    QStringList takeAlerts()
    {
        const QStringList texts = alerts();
        dialogs->shown.clear();
        return texts;
    }
    // The codes of the requests camera `index` received since the last call.
    QStringList takeRequests(size_t index)
    {
        const QStringList lines = requests(index);
        simulated(index).clearConfigRequests();
        return lines;
    }
    // A raw answer slot of a read of `code`.
    void replyRaw(size_t index, int code, size_t slot, const std::string& bytes)
    {
        kov::devsim::ConfigReplyEdit edit;
        edit.raw = bytes;
        edit.slot = slot;
        simulated(index).editConfigReply(code, ConfigAccess::Read, edit);
    }
    // XML values of a read's reply.
    void replyValues(
        size_t index, int code, kov::devsim::XmlMap values, std::optional<std::string> result = {})
    {
        kov::devsim::ConfigReplyEdit edit;
        edit.values = std::move(values);
        edit.result = std::move(result);
        simulated(index).editConfigReply(code, ConfigAccess::Read, edit);
    }
};

} // namespace settingstest
