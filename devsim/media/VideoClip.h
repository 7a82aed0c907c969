#pragma once

// One looping H.264 clip: access units in Annex B, SPS and PPS in band before
// every IDR, encoded once and then shared read-only. The one encoder of the
// project's made-up video: the simulated streams (the moving test picture, 4-byte
// start codes), the engine's tests and the benchmarks all make their clips here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kov::devsim {

struct AccessUnit {
    std::vector<uint8_t> data;
    bool keyFrame = false;
};

// How a clip is coded by libx264: no B-frames (one access unit out for every
// picture in, in order), every key frame an IDR at a fixed interval.
struct ClipSettings {
    int width = 640;
    int height = 360;
    int frames = 50;
    int keyFrameInterval = 25;
    std::string preset = "ultrafast";
    // libx264's rate control in its own option syntax ("crf=28", "qp=18",
    // "bitrate=768:vbv-maxrate=768:vbv-bufsize=768").
    std::string rateControl = "crf=28";
    // Every start code rewritten to the 4-byte form, as the simulated devices send them.
    bool longStartCodes = false;
};

class VideoClip {
public:
    static constexpr int kFramesPerSecond = 25;

    // Draws picture `frame` (from 0) into planar YUV 4:2:0 planes with their line sizes.
    using Painter = std::function<void(uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
        int vStride, int width, int height, int frame)>;

    int width = 0;
    int height = 0;
    std::vector<AccessUnit> units;

    // The clips of the main (1280x720) and sub (640x360) streams, encoded on
    // first use; later calls return the same clip. Null when encoding failed.
    static std::shared_ptr<const VideoClip> mainStream();
    static std::shared_ptr<const VideoClip> subStream();

    // Encodes `frames` pictures of the moving test picture as the simulated
    // streams carry it; null on failure.
    static std::shared_ptr<const VideoClip> encode(int width, int height, int frames);

    // Encodes the pictures `paint` draws; null when the encoder is missing or fails.
    static std::shared_ptr<const VideoClip> encode(const ClipSettings& settings, const Painter& paint);
};

// Rewrites 3-byte start codes to 4-byte ones, leaving other bytes unchanged.
std::vector<uint8_t> withLongStartCodes(const uint8_t* data, size_t length);

} // namespace kov::devsim
