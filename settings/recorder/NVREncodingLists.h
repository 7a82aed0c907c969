#pragma once

// The option lists of the recorder encoding pane, as plain functions of the recorder's
// replies (no widgets, any thread):
// - the eleven bit-rate titles ("8M" .. "20K") with their bits per second;
// - a stream's supported resolutions, from the stream-ability JSON (one object per
//   resolution: "MSRL"/"SSRL" title, "MSBR"/"SSBR" maximum bit-rate title, "MSFR"/"SSFR"
//   maximum frame rate) or, without usable JSON, from the "res%d0"/"res%d1" pairs of
//   the stream reply (titles width "X" height, largest first, each with "4M" and 30);
// - the current values of the stream reply.
// Replies are outside input: a frame-rate maximum that is no whole number 1..120 counts
// as unlisted (30), pairs outside 1..16384 are skipped, pixel counts are 64-bit.

#include "settings/recorder/NVRStreamInfo.h"
#include "settings/recorder/RecorderReply.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class NVREncodingLists {
public:
    static constexpr int kMainStream = 0;
    static constexpr int kSubStream = 1;
    // The maximum frame rate of a resolution the lists do not carry.
    static constexpr int kUnlistedFrameRate = 30;
    static constexpr int kMaxFrameRate = 120;
    // The XML pairs "res0".."res10" and the sides they may give.
    static constexpr int kXmlPairs = 11;
    static constexpr int kMaxSide = 16384;
    // What the XML list offers each resolution.
    static constexpr const char* kXmlBitRate = "4M";

    // The eleven titles, largest first.
    static const QStringList& bitRateTitles();
    // Bits per second of a title; nothing for a title the table lacks.
    static std::optional<int> bitsPerSecond(const QString& title);
    // The title whose bits per second are exactly `bitsPerSecond`; nothing for none.
    static std::optional<QString> bitRateTitle(int bitsPerSecond);
    // The bit-rate pop-up of a stream whose first resolution's maximum is `maximum`: that
    // title and every smaller one; empty when the table lacks it.
    static QStringList bitRateTitlesFrom(const QString& maximum);

    // Resolutions from the stream-ability JSON of `stream`; false, with `info`'s lists
    // empty, when the text is no JSON array or no object carries all three entries.
    static bool listsFromJson(NVRStreamInfo& info, const QByteArray& json, int stream);
    // Resolutions from the pairs of the stream reply.
    static void listsFromXml(NVRStreamInfo& info, const RecorderReply& reply);
    // Both lists of one stream: the JSON's when it gives any resolution, else the
    // XML's. Returns whether the lists came from JSON. Then the current values of the
    // reply (their resolution title joined by "*" from JSON, by "X" from XML).
    static bool fillStreamInfo(
        NVRStreamInfo& info, const std::optional<QByteArray>& json, const RecorderReply& reply, int stream);

    // The maximum frame rate of the resolution `title` (kUnlistedFrameRate when unlisted).
    static int frameRateMaximum(const NVRStreamInfo& info, const QString& title);
    // Width and height of a title split at "*", or at "X" without one; nothing without
    // two whole numbers.
    static std::optional<std::pair<int, int>> parseResolution(const QString& title);
};
