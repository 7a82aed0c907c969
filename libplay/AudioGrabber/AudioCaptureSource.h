#pragma once

// Where an AudioGrabber's samples come from: the host's default capture device
// (SDLAudioCaptureSource) or, in tests, a synthetic source. A source delivers
// bytes of the format it was opened with to its sink, on a thread of its own,
// in chunks of any size.

#include <cstdint>
#include <functional>

// The capture format and buffer size of a grabber.
struct AQCallbackStruct {
    struct {
        double mSampleRate = 8000.0;
        std::uint32_t mBytesPerPacket = 2;
        std::uint32_t mFramesPerPacket = 1;
        std::uint32_t mBytesPerFrame = 2;
        std::uint32_t mChannelsPerFrame = 1;
        std::uint32_t mBitsPerChannel = 16; // signed, native byte order
    } mDataFormat;
    std::uint32_t bufferSize = 960; // bytes handed to observers at a time (480 samples, 60 ms)
    std::int64_t recPtr = 0;
    int run = 1;
};

class AudioCaptureSource {
public:
    using Sink = std::function<void(const void* data, int length)>;

    virtual ~AudioCaptureSource() = default;

    // Prepares capture in `format`, not yet running; false when there is no
    // capture device. `sink` is called on the source's thread.
    virtual bool open(const AQCallbackStruct& format, Sink sink) = 0;
    // Starts (or resumes) delivery; false when it cannot run.
    virtual bool start() = 0;
    // Both end delivery: once they return, the sink is not called until start().
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Releases the device; open() may be called again.
    virtual void close() = 0;
};
