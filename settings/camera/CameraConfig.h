#pragma once

// One camera configuration code read or written through the gateway with a block whose
// first slot points at the record: the device I/O of the camera panes' requests. Runs on
// the thread of the request's I/O (the global queue), never on the main thread.

#include "admin/SettingViewController.h"
#include "gateway/DispatchCenter.h"
#include "sdk/include/TarvexNetSDK.h"

class CameraConfig {
public:
    template <typename Record>
    static bool get(const SettingViewController::RequestContext& context, int code, Record& record)
    {
        NetConfigParam block {};
        block.slot[0] = &record;
        return context.center.getConfig(&block, code, &context.device);
    }
    template <typename Record>
    static bool set(const SettingViewController::RequestContext& context, int code, Record& record)
    {
        NetConfigParam block {};
        block.slot[0] = &record;
        return context.center.setConfig(&block, code, &context.device);
    }
    // A command without a record (reboot, factory reset).
    static bool command(const SettingViewController::RequestContext& context, int code)
    {
        NetConfigParam block {};
        return context.center.setConfig(&block, code, &context.device);
    }
};
