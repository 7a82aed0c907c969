#pragma once

// The recorder's per-channel camera record (NvrChannelEntry) as the channel reply
// (NVR_CFG_CHANNEL_INFO, code 5) gives it, read the one way every recorder pane reads
// it: numbers of a missing key read 0; texts are kept only when they are ASCII and fit
// their field with the terminating zero; a bound channel gets its display name
// "name(address)", an unbound one protocol -1, web port 0 and no camera texts.

#include "sdk/include/TarvexNetSDK.h"
#include "settings/recorder/RecorderReply.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

class NvrChannelInfo {
public:
    // Rows of the channel table at most; a recorder with more channels shows none.
    static constexpr int kMaxChannels = 12;

    static NvrChannelEntry fromReply(const RecorderReply& reply);

    // Copies `text` into a field of `size` bytes when it is ASCII and fits with its zero;
    // otherwise the field is left all zeros. True when copied.
    static bool setText(char* field, std::size_t size, const QByteArray& text);
    static bool setText(char* field, std::size_t size, const QString& text);
    template <std::size_t N> static bool setText(char (&field)[N], const QString& text)
    {
        return setText(field, N, text);
    }
    // The text of a device field of `size` bytes: up to its first zero or the field's end.
    static QByteArray fieldText(const char* field, std::size_t size);
};
