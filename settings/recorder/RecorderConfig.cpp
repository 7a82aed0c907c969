/*
 * Carries one configuration read or write to the recorder and turns the XML answer into a
 * RecorderReply. request runs the steps in order: exchangeText does the transfer, XMLHelper parses
 * the text, and passes judges the result; a failure in any of them yields std::nullopt.
 * replyIsSecret decides along the way how much of a reply may reach the log.
 */
#include "settings/recorder/RecorderConfig.h"

#include "core/SLog/libSLog.h"
#include "core/helpers/XMLHelper.h"
#include "gateway/DispatchCenter.h"
#include "sdk/include/TarvexNetSDK.h"

#include <cstring>
#include <vector>

// Replies to codes not listed here are logged in full, so a new code whose reply carries
// credentials must be added.
bool RecorderConfig::replyIsSecret(int code)
{
    switch (code) {
    case NVR_CFG_CHANNEL_INFO:
    case NVR_CFG_SMTP:
    case NVR_CFG_FTP:
    case NVR_CFG_DDNS:
        return true;
    default:
        return false;
    }
}

QByteArray RecorderConfig::replyText(const char* buffer, std::size_t size)
{
    if (!buffer)
        return {};
    // The length is bounded by the buffer, so a reply that fills it without a terminating zero is
    // still read only to its end.
    return QByteArray(buffer, qsizetype(strnlen(buffer, size)));
}

bool RecorderConfig::passes(const RecorderReply& reply, Verdict verdict)
{
    switch (verdict) {
    case Verdict::Read:
        return reply.result() == 0;
    case Verdict::Write:
        // A write counts as done only when the reply really contains a result, so an answer
        // without one is not taken for success.
        return reply.hasResult() && reply.result() == 0;
    case Verdict::None:
        return true;
    }
    return false;
}

std::optional<QByteArray> RecorderConfig::exchangeText(const SettingViewController::RequestContext& context,
    bool write, int code, const void* input, std::size_t inputSize, int replySize, bool* exchangedOut)
{
    // The input travels as a copy: the library takes a pointer it may not write through.
    std::vector<char> in(static_cast<const char*>(input), static_cast<const char*>(input) + inputSize);
    // A reply size of zero or less gives an empty buffer, which is then passed as a null pointer
    // with length 0.
    std::vector<char> out(std::size_t(replySize > 0 ? replySize : 0), '\0');
    NvrConfigParam param { in.empty() ? nullptr : in.data(), out.empty() ? nullptr : out.data(),
        int32_t(out.size()) };
    const bool exchanged = write ? context.center.setConfig(&param, code, &context.device)
                                 : context.center.getConfig(&param, code, &context.device);
    SLog_Log(0, __FILE__, __LINE__, "nvr %s code %d channel %d success = %d", write ? "set" : "get", code,
        context.channel, exchanged ? 1 : 0);
    // Reported before the early return, so the caller learns of a failed exchange too. If request
    // yields nothing although this is true, the reply did not parse or did not pass the verdict.
    if (exchangedOut)
        *exchangedOut = exchanged;
    if (!exchanged)
        return std::nullopt;
    const QByteArray text = replyText(out.data(), out.size());
    if (!replyIsSecret(code))
        SLog_Log(0, __FILE__, __LINE__, "nvr code %d reply = %s", code, text.constData());
    return text;
}

std::optional<RecorderReply> RecorderConfig::request(const SettingViewController::RequestContext& context,
    bool write, int code, const void* input, std::size_t inputSize, int replySize, Verdict verdict,
    bool* exchangedOut)
{
    const auto text = exchangeText(context, write, code, input, inputSize, replySize, exchangedOut);
    if (!text)
        return std::nullopt;
    QString error;
    const auto values = XMLHelper::parserCGIXml(*text, &error);
    if (!values) {
        // The parser's text can quote a piece of the reply, so a reply with secrets in it is named
        // by its code only.
        if (replyIsSecret(code))
            SLog_Log(1, __FILE__, __LINE__, "nvr code %d reply does not parse", code);
        else
            SLog_Log(1, __FILE__, __LINE__, "nvr code %d reply does not parse: %s", code, qPrintable(error));
        return std::nullopt;
    }
    RecorderReply reply(*values);
    // A refused reply is dropped together with its result code; a caller that wants to judge the
    // code itself has to pass Verdict::None.
    if (!passes(reply, verdict))
        return std::nullopt;
    return reply;
}
