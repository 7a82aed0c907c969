#pragma once

// What the camera encoding pane offers in its pop-ups, as plain functions of the stream
// (0 main, 1 sub), the camera's StreamInfo (sensor type and the encoder's model) and the
// resolution chosen: the resolution codes and their titles, the bit-rate titles and
// values with the snapping of a bit rate read from the camera, the frame-rate counts,
// the rate-control items, the fixed LBR bit rates and the GOP range. The resolution
// codes a stream may offer come from the "Resolutions" resource. Stateless; any thread.

#include "sdk/include/TarvexNetSDK.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class EncodingOptionLists {
public:
    enum Stream { kMainStream = 0, kSubStream = 1 };
    static constexpr int kStreams = 2;

    // The GOP pop-ups: 10 to 100 frames.
    static constexpr int kGopLocation = 10;
    static constexpr int kGopLength = 91;

    // The resource the pane reads (a JSON object with "MainStream" and "SubStream",
    // arrays of resolution codes in the order the pop-up lists them).
    static const QString& resolutionsResource();

    // The title of a resolution code; the localized "Unknow Resolution type" for 5 and
    // any code not in the table.
    static QString nameOfResolution(int code);
    // Cameras that behave as recorder channels: models 3024, 3057, 3058 and 3500.
    static bool isNvrIpc(int model);

    // The codes the resource lets `stream` offer; nothing when the resource or its key
    // is missing or unreadable (the pop-up then keeps what it has).
    static std::optional<QList<int>> resolutionCodes(const QString& resource, int stream);
    // `offered` pruned by sensor and model, in its own order.
    static QList<int> resolutions(int stream, const StreamInfo& info, const QList<int>& offered);

    // The bit-rate titles of `stream`, fastest first.
    static QStringList bitRateTitles(int stream, const StreamInfo& info);
    // Bits per second of a title: "4M" 4194304, "512K" 524288, anything else 0.
    static int bitRateWithByteFromString(const QString& title);
    // The listed bit rate that a rate `value` read from the camera is shown as; 0 and
    // below stay as they are (no item carries them).
    static int bitRate(int stream, int value, int model);

    // How many frame rates (1 to N) `stream` offers at resolution code `resolution`.
    static int frameRateCount(int stream, int model, int resolution);
    // The first fill of the sub stream's frame rates, before a configuration is shown.
    static int firstSubFrameRateCount(int model, int resolution);

    // The rate-control pop-ups: the caption (localized, with ":"), the items with their
    // tags, and whether the sub stream's pop-up and caption are shown.
    struct RateControlItem {
        QString title;
        int tag = 0;
    };
    struct RateControl {
        QString caption;
        QList<RateControlItem> items;
        bool subStreamShown = false;
    };
    static RateControl rateControl(int model);

    // The bit rate an LBR configuration always uses at a resolution code; nothing where
    // the table has none (the bit rate then stays as it is).
    static std::optional<int> fixedLbrBitRate(int stream, int resolution);
};
