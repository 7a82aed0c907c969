#pragma once

// The one recorder request step of every recorder pane: a zero-filled reply buffer of
// the code's size per request, the NvrConfigParam {in, out, outLen} handed to the
// gateway's getConfig or setConfig, the reply read within its buffer and flattened by
// XMLHelper::parserCGIXml, the reply written to the diagnostic log (never a reply that
// may carry logins or passwords), and one verdict:
//   - get(), getWith() (a read): exchanged, parses, and "result" is missing or 0;
//   - set() (a write or a command): exchanged, parses, and "result" is present and 0;
//   - exchange(): exchanged and parses, no verdict, for a pane that reads "result" itself.
// A failed verdict gives nothing. Runs on the thread of a request's I/O (the global
// queue), never on the main thread.
//
// A pane's fetch, for example:
//     fetchWith<NvrRecordSwitch>([](const RequestContext& c) -> std::optional<NvrRecordSwitch> {
//         const auto reply = RecorderConfig::get(c, NVR_CFG_RECORD_SWITCH, RecorderConfig::kLongReply);
//         ...
//     }, [this](NvrRecordSwitch& read) { ... });

#include "admin/SettingViewController.h"
#include "settings/recorder/RecorderReply.h"

#include <cstddef>
#include <optional>

class RecorderConfig {
public:
    // Reply buffer sizes in bytes, the terminating zero included.
    static constexpr int kReply = 1024;
    static constexpr int kLongReply = 2048;
    static constexpr int kAbilityReply = 4096;

    enum class Verdict { Read, Write, None };

    // A read without input.
    static std::optional<RecorderReply> get(
        const SettingViewController::RequestContext& context, int code, int replySize = kReply)
    {
        return request(context, false, code, nullptr, 0, replySize, Verdict::Read);
    }
    // A read whose input is `input` (a channel, an alarm type, a request record). Named
    // apart from get(): an int input would otherwise be taken for the reply size.
    template <typename Input>
    static std::optional<RecorderReply> getWith(const SettingViewController::RequestContext& context,
        int code, const Input& input, int replySize = kReply)
    {
        return request(context, false, code, &input, sizeof input, replySize, Verdict::Read);
    }
    // A write of `input`.
    template <typename Input>
    static std::optional<RecorderReply> set(const SettingViewController::RequestContext& context, int code,
        const Input& input, int replySize = kReply)
    {
        return request(context, true, code, &input, sizeof input, replySize, Verdict::Write);
    }
    // A command without input.
    static std::optional<RecorderReply> command(
        const SettingViewController::RequestContext& context, int code, int replySize = kReply)
    {
        return request(context, true, code, nullptr, 0, replySize, Verdict::Write);
    }
    // A read without input and without the verdict: the reply of any "result".
    static std::optional<RecorderReply> exchange(
        const SettingViewController::RequestContext& context, int code, int replySize = kReply)
    {
        return request(context, false, code, nullptr, 0, replySize, Verdict::None);
    }

    // A write of `input` without the verdict: the reply of any "result", for a pane that
    // tells the recorder's refusals apart.
    template <typename Input>
    static std::optional<RecorderReply> exchangeSet(const SettingViewController::RequestContext& context,
        int code, const Input& input, int replySize = kReply)
    {
        return request(context, true, code, &input, sizeof input, replySize, Verdict::None);
    }
    // A read whose reply is no XML (the stream abilities' JSON): the reply text within its
    // buffer; nothing when the request failed.
    template <typename Input>
    static std::optional<QByteArray> getTextWith(const SettingViewController::RequestContext& context,
        int code, const Input& input, int replySize = kReply)
    {
        return exchangeText(context, false, code, &input, sizeof input, replySize);
    }
    // A read whose input is `input`, without the verdict; `exchanged` (when given) tells
    // whether the gateway answered at all, apart from a reply that does not parse.
    template <typename Input>
    static std::optional<RecorderReply> exchangeWith(const SettingViewController::RequestContext& context,
        int code, const Input& input, int replySize = kReply, bool* exchanged = nullptr)
    {
        return request(context, false, code, &input, sizeof input, replySize, Verdict::None, exchanged);
    }

    // Whether the replies of `code` stay out of the log: they may carry camera logins
    // or the passwords of mail, FTP and DDNS.
    static bool replyIsSecret(int code);

    // The reply text within a buffer of `size` bytes: up to its first zero, never past
    // the buffer's end.
    static QByteArray replyText(const char* buffer, std::size_t size);
    // The verdict on a parsed reply.
    static bool passes(const RecorderReply& reply, Verdict verdict);

private:
    static std::optional<QByteArray> exchangeText(const SettingViewController::RequestContext& context,
        bool write, int code, const void* input, std::size_t inputSize, int replySize,
        bool* exchanged = nullptr);
    static std::optional<RecorderReply> request(const SettingViewController::RequestContext& context,
        bool write, int code, const void* input, std::size_t inputSize, int replySize, Verdict verdict,
        bool* exchanged = nullptr);
};
