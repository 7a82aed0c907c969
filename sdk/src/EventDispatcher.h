#pragma once

// Delivers the events of one login on a thread of its own, in arrival order.
// Events that arrive before a callback is registered wait (a bounded number),
// so the channel states a recorder sends right after its login are not lost.
// push() may be called from any thread; stop() joins the thread (or lets it
// finish by itself when called from a callback). Made with std::make_shared.

#include "TarvexNetSDK.h"
#include "sdk/src/CallbackGate.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kov::sdk {

class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
public:
    // Events kept while no callback is registered or the callback is slow.
    static constexpr size_t kMaxQueued = 512;

    EventDispatcher(TVX_HANDLE handle, bool recorder);
    ~EventDispatcher();
    // Starts the delivery thread, which keeps the dispatcher alive until it ends.
    void start();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    static size_t payloadCapacity(bool recorder)
    {
        return recorder ? NVR_EVENT_PAYLOAD_LEN : NET_EVENT_PAYLOAD_LEN;
    }

    void setCameraCallback(TVX_NET_EVENT_CALLBACK callback, void* user);
    void setRecorderCallback(TVX_NVR_EVENT_CALLBACK callback, void* user);
    // The payload must fit the event record (checked by the caller).
    void push(uint32_t type, const uint8_t* payload, size_t length);
    // After stop() returns no callback runs any more.
    void stop();

private:
    struct Item {
        uint32_t type = 0;
        std::vector<uint8_t> payload;
    };
    void run();

    const TVX_HANDLE m_handle;
    const bool m_recorder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Item> m_queue;
    bool m_stopping = false;
    TVX_NET_EVENT_CALLBACK m_cameraCallback = nullptr;
    TVX_NVR_EVENT_CALLBACK m_recorderCallback = nullptr;
    void* m_user = nullptr;
    CallbackGate m_gate;
    std::thread m_thread;
};

} // namespace kov::sdk
