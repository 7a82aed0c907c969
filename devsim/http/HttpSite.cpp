/*
 * Runs an accept thread that gives each connection a thread of its own, which serves one request
 * and marks itself done. Ended connections are joined and closed by the accept loop's next
 * reap(false), or by stop() through reap(true). m_mutex guards the connection list and, with
 * m_wake, lets stop() cut short a pause.
 */
#include "devsim/http/HttpSite.h"

#include <sys/socket.h>
#include <unistd.h>

namespace kov::devsim {

namespace {
    constexpr std::chrono::milliseconds kAcceptPoll { 100 };
}

HttpSite::~HttpSite() { stop(); }

bool HttpSite::start(const std::string& address, uint16_t port)
{
    if (m_running || !wire::isLoopbackAddress(address) || !m_listener.listen(address, port))
        return false;
    m_address = address;
    m_running = true;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void HttpSite::stop()
{
    if (!m_running.exchange(false))
        return;
    {
        // Taking the mutex after clearing m_running means a thread in pause() has either seen the
        // change or is already waiting for this notify. The shutdown wakes threads blocked on
        // their socket.
        std::lock_guard lock(m_mutex);
        m_wake.notify_all();
        for (auto& c : m_connections)
            ::shutdown(c->fd, SHUT_RDWR);
    }
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    reap(true);
    m_listener.close();
}

bool HttpSite::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // wait_for returns the predicate, true once stopped, so the result is inverted: true means the
    // full time passed.
    return !m_wake.wait_for(lock, duration, [&] { return !m_running.load(); });
}

void HttpSite::reap(bool all)
{
    std::list<std::unique_ptr<Connection>> ended;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (all || (*it)->done) {
                ended.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined outside the lock, because a connection thread may need m_mutex in pause(). The
    // descriptor is closed after the join, so its number cannot be reused while the thread still
    // holds it.
    for (auto& c : ended) {
        if (c->thread.joinable())
            c->thread.join();
        ::close(c->fd);
    }
}

void HttpSite::acceptLoop()
{
    while (m_running) {
        reap(false);
        const int fd = m_listener.accept(kAcceptPoll);
        if (fd < 0)
            continue;
        // Held until the connection is listed: stop() either finds it there to shut down, or this
        // check sees m_running cleared.
        std::lock_guard lock(m_mutex);
        if (!m_running) {
            ::close(fd);
            break;
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        Connection* raw = c.get();
        c->thread = std::thread([this, raw] {
            m_server.serve(raw->fd, [this](std::chrono::milliseconds d) { return pause(d); });
            ::shutdown(raw->fd, SHUT_RDWR);
            raw->done = true;
        });
        m_connections.push_back(std::move(c));
    }
}

} // namespace kov::devsim
