#pragma once

// One camera configuration code read or written through the gateway with a block whose
// first slot points at the record: the device I/O of the camera panes' requests. Runs on
// the thread of the request's I/O (the global queue), never on the main thread.

#include "admin/SettingViewController.h"
#include "gateway/DispatchCenter.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <optional>

class CameraConfig {
public:
    // The camera models without mail, FTP and ONVIF (their panes lay the not-supported cover).
    static bool lacksNetworkServices(int model) { return model >= 6200 && model <= 6203; }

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

    // A code whose read answers a flat XML text in a buffer of NET_CFG_XML_LEN bytes: the
    // request's own buffer, handed back by value (up to its first NUL), or nothing.
    static std::optional<QByteArray> getXml(const SettingViewController::RequestContext& context, int code)
    {
        char buffer[NET_CFG_XML_LEN] = {};
        NetConfigParam block {};
        block.slot[0] = buffer;
        if (!context.center.getConfig(&block, code, &context.device))
            return std::nullopt;
        return QByteArray(buffer, qsizetype(strnlen(buffer, sizeof buffer)));
    }
    // A test of entered settings (mail, FTP): the record, a reply buffer of NET_CFG_XML_LEN
    // bytes and its length; the reply by value (up to its first NUL), or nothing.
    template <typename Record>
    static std::optional<QByteArray> test(
        DispatchCenter& center, const CDevice& device, int code, Record record)
    {
        char reply[NET_CFG_XML_LEN] = {};
        int length = NET_CFG_XML_LEN;
        NetConfigParam block {};
        block.slot[0] = &record;
        block.slot[1] = reply;
        block.slot[2] = &length;
        if (!center.getConfig(&block, code, &device))
            return std::nullopt;
        return QByteArray(reply, qsizetype(strnlen(reply, sizeof reply)));
    }
    // A code written with one 64-bit value (voice prompt, ONVIF authentication).
    static bool setValue(const SettingViewController::RequestContext& context, int code, std::int64_t value)
    {
        NetConfigParam block {};
        block.slot[0] = &value;
        return context.center.setConfig(&block, code, &context.device);
    }

    // The I/O of a pane request that reads one record: the record, or nothing.
    template <typename Record> static auto reading(int code)
    {
        return [code](const SettingViewController::RequestContext& context) -> std::optional<Record> {
            Record record {};
            if (!get(context, code, record))
                return std::nullopt;
            return record;
        };
    }
    // The I/O of a pane request that writes one record: the record as it was sent, or nothing.
    template <typename Record> static auto writing(int code, const Record& record)
    {
        return [code, record](const SettingViewController::RequestContext& context) -> std::optional<Record> {
            Record sent = record;
            if (!set(context, code, sent))
                return std::nullopt;
            return record;
        };
    }
    // The I/O of a pane request that sends one command: true, or nothing.
    static auto commanding(int code)
    {
        return [code](const SettingViewController::RequestContext& context) -> std::optional<bool> {
            if (!command(context, code))
                return std::nullopt;
            return true;
        };
    }
};
