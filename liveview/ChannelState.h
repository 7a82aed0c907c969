#pragma once

// One channel's state in the live view, for its own preview ("G-1_C<id>") or as
// a member of a polling group ("G<group>_C<id>"): whether the channel is online
// and the live streams held for it per stream type (main 0, sub 1).
//
// Per stream type the gateway holds one reference when the type is connected.
// Starts are counted while pending, and the pending ones cancelled by a stop are
// counted too: completions come in the order of their requests, so the oldest
// completions are the cancelled ones and give their streams straight back. At
// most one live (not cancelled) start per type is pending; it serves every cell
// the state moves to meanwhile.
//
// From its first start the state keeps a copy of the device and the channel
// index, and every stop uses them: streams go back even when the channel has
// left the tree or its device record is gone. Main thread.

#include "liveview/PreviewObjState.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class CDevice;

class ChannelState : public PreviewObjState {
public:
    static const QString kClassName;
    static constexpr int kStreamTypes = 2;

    // The cancelled starts per stream type.
    struct CancelCount {
        std::array<int, kStreamTypes> cnt { 0, 0 };
    };

    // What became of a completed start.
    enum class Completion {
        Opened, // the stream is now held: the type is connected
        Failed, // nothing is held; the start is retried on the next online report
        Cancelled, // stopped while pending: a stream it opened must go back
    };

    QString className() const override { return kClassName; }

    bool isOnline() const { return online.load(); }
    void setOnline(bool value) { online.store(value); }

    static bool isStreamType(int streamType) { return streamType >= 0 && streamType < kStreamTypes; }
    bool isConnected(int streamType) const;
    // A start of the type is pending and was not cancelled.
    bool isConnecting(int streamType) const;
    // The bits of the types with such a start.
    int connectings() const;
    int pendingStarts(int streamType) const;

    // A start of the type was requested.
    void startRequested(int streamType);
    // Its completion arrived.
    Completion completeStart(int streamType, bool ok);
    // Cancels the pending starts and answers the connected types, whose streams
    // the caller gives back; then nothing is held and the state is off show.
    std::vector<int> stop();

    std::atomic<bool> online { false };
    int connected = 0; // bit s: a stream of type s is held
    CancelCount cancelCtn;
    // The device (a copy) and channel index of the streams, from the first start.
    std::shared_ptr<CDevice> device;
    int logicId = -1;

private:
    std::array<int, kStreamTypes> m_pending { 0, 0 };
};
