/*
 * Queues events and hands them to one registered callback on a single thread. push() copies an
 * event into a bounded queue; run() takes the oldest once a callback is set, copies it into a
 * record it reuses and calls out through the gate. The mutex guards the queue, the callback, its
 * user pointer and the stop flag.
 */
#include "sdk/src/EventDispatcher.h"

#include <cstring>

namespace kov::sdk {

EventDispatcher::EventDispatcher(TVX_HANDLE handle, bool recorder)
    : m_handle(handle)
    , m_recorder(recorder)
{
}

EventDispatcher::~EventDispatcher()
{
    // The thread's own reference can be the last one, so this may run on that very thread, which
    // cannot join itself. Destroying a joinable std::thread would end the program.
    if (m_thread.joinable())
        m_thread.detach();
}

void EventDispatcher::start()
{
    m_thread = std::thread([self = shared_from_this()] { self->run(); });
}

void EventDispatcher::setCameraCallback(TVX_NET_EVENT_CALLBACK callback, void* user)
{
    // Callback and user pointer change under one lock, so run() never pairs a new callback with an
    // old pointer.
    std::lock_guard lock(m_mutex);
    m_cameraCallback = callback;
    m_recorderCallback = nullptr;
    m_user = user;
    m_changed.notify_all();
}

void EventDispatcher::setRecorderCallback(TVX_NVR_EVENT_CALLBACK callback, void* user)
{
    std::lock_guard lock(m_mutex);
    m_recorderCallback = callback;
    m_cameraCallback = nullptr;
    m_user = user;
    m_changed.notify_all();
}

void EventDispatcher::push(uint32_t type, const uint8_t* payload, size_t length)
{
    if (length > payloadCapacity(m_recorder))
        return;
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    // The oldest event gives way: with 512 waiting, the next one pushes out the first.
    if (m_queue.size() >= kMaxQueued)
        m_queue.pop_front();
    m_queue.push_back(
        Item { type, length ? std::vector<uint8_t>(payload, payload + length) : std::vector<uint8_t>() });
    m_changed.notify_all();
}

void EventDispatcher::run()
{
    // One record reused for every event: the recorder's is 60 KiB.
    std::unique_ptr<NvrEvent> nvr;
    std::unique_ptr<NetEvent> net;
    if (m_recorder)
        nvr = std::make_unique<NvrEvent>();
    else
        net = std::make_unique<NetEvent>();
    for (;;) {
        Item item;
        TVX_NET_EVENT_CALLBACK cameraCallback = nullptr;
        TVX_NVR_EVENT_CALLBACK recorderCallback = nullptr;
        void* user = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock,
                [&] { return m_stopping || (!m_queue.empty() && (m_cameraCallback || m_recorderCallback)); });
            if (m_stopping)
                return;
            item = std::move(m_queue.front());
            m_queue.pop_front();
            // Copied here and used after the lock is released, so a callback may itself call
            // push() or a setter.
            cameraCallback = m_cameraCallback;
            recorderCallback = m_recorderCallback;
            user = m_user;
        }
        m_gate.run([&] {
            if (m_recorder && recorderCallback) {
                // Cleared first, so the bytes behind a short payload are zero and not left from
                // the previous event.
                std::memset(nvr.get(), 0, sizeof(NvrEvent));
                nvr->type = item.type;
                if (!item.payload.empty())
                    std::memcpy(nvr->payload, item.payload.data(), item.payload.size());
                recorderCallback(m_handle, nvr.get(), user);
            } else if (!m_recorder && cameraCallback) {
                std::memset(net.get(), 0, sizeof(NetEvent));
                net->type = item.type;
                if (!item.payload.empty())
                    std::memcpy(net->payload, item.payload.data(), item.payload.size());
                cameraCallback(m_handle, net.get(), user);
            }
        });
    }
}

void EventDispatcher::stop()
{
    {
        // Without the wake-up, run() would sleep on an empty queue and the join below would not
        // return.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    m_gate.close();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

} // namespace kov::sdk
