#include "platform/dispatch/DispatchQueue.h"

#include "platform/dispatch/DispatchTimer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>

namespace {

// How long a global worker waits for work before it ends; the pool shrinks back
// after a burst instead of keeping every thread it ever made.
constexpr auto kIdleWorkerLifetime = std::chrono::seconds(20);

// The queue whose task the calling thread is running (nullptr outside tasks).
thread_local const DispatchQueue::Impl* t_currentQueue = nullptr;

// The serial queue that owns the calling thread (nullptr on other threads). A pool task
// run in place by sync() changes t_currentQueue, but the thread is still the queue's.
thread_local const DispatchQueue::Impl* t_serialQueueThread = nullptr;

class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const DispatchQueue::Impl* queue)
        : m_saved(t_currentQueue)
    {
        t_currentQueue = queue;
    }
    ~CurrentQueueScope() { t_currentQueue = m_saved; }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

private:
    const DispatchQueue::Impl* m_saved;
};

void nameThisThread(const QString& label)
{
    // The kernel keeps at most 15 bytes of a thread's name.
    const QByteArray name = label.toUtf8().left(15);
    pthread_setname_np(pthread_self(), name.constData());
}

// Waits for a task handed to another thread, for sync().
struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;

    void finish()
    {
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return finished; });
    }
};

} // namespace

struct DispatchQueue::Impl {
    explicit Impl(QString queueLabel)
        : label(std::move(queueLabel))
    {
    }
    virtual ~Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    virtual void async(Task task) = 0;
    virtual void sync(const Task& task) = 0;
    virtual void after(std::chrono::milliseconds delay, Task task) = 0;
    virtual bool isCurrent() const { return t_currentQueue == this; }

    const QString label;
};

namespace {

// State of a serial queue shared with its thread and with delayed tasks, which
// hold it weakly: a delayed task that comes due after the queue died is dropped.
struct SerialState {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<DispatchQueue::Task> tasks;
    bool closing = false;

    // False when the queue no longer takes tasks.
    bool push(DispatchQueue::Task task)
    {
        std::lock_guard lock(mutex);
        if (closing)
            return false;
        tasks.push_back(std::move(task));
        wake.notify_one();
        return true;
    }
};

class SerialQueue final : public DispatchQueue::Impl {
public:
    explicit SerialQueue(const QString& queueLabel)
        : Impl(queueLabel)
        , m_state(std::make_shared<SerialState>())
    {
        m_thread = std::thread([this, state = m_state] { run(*state); });
    }

    ~SerialQueue() override
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->closing = true;
            m_state->wake.notify_all();
        }
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach(); // a task destroyed its own queue: the thread ends by itself
        else
            m_thread.join();
    }

    void async(DispatchQueue::Task task) override { m_state->push(std::move(task)); }

    bool isCurrent() const override { return t_currentQueue == this || t_serialQueueThread == this; }

    void sync(const DispatchQueue::Task& task) override
    {
        if (isCurrent()) {
            task();
            return;
        }
        auto completion = std::make_shared<Completion>();
        if (!m_state->push([&task, completion] {
                task();
                completion->finish();
            }))
            return;
        completion->wait();
    }

    void after(std::chrono::milliseconds delay, DispatchQueue::Task task) override
    {
        std::weak_ptr<SerialState> weak = m_state;
        DispatchTimer::shared().schedule(delay, [weak, task = std::move(task)]() mutable {
            if (auto state = weak.lock())
                state->push(std::move(task));
        });
    }

private:
    void run(SerialState& state)
    {
        nameThisThread(label);
        t_serialQueueThread = this;
        CurrentQueueScope scope(this);
        for (;;) {
            DispatchQueue::Task task;
            {
                std::unique_lock lock(state.mutex);
                state.wake.wait(lock, [&] { return state.closing || !state.tasks.empty(); });
                if (state.tasks.empty())
                    return; // closing, and everything queued before has run
                task = std::move(state.tasks.front());
                state.tasks.pop_front();
            }
            if (task)
                task();
        }
    }

    std::shared_ptr<SerialState> m_state;
    std::thread m_thread;
};

// The concurrent pool. A task queued while no worker is idle gets a new worker,
// so a worker blocked in a long wait never holds up the others.
class GlobalQueue final : public DispatchQueue::Impl {
public:
    GlobalQueue()
        : Impl(QStringLiteral("global"))
    {
    }

    void async(DispatchQueue::Task task) override
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_tasks.size() > m_idle) {
            try {
                std::thread([this] { work(); }).detach();
                ++m_workers;
            } catch (const std::system_error&) {
                // Out of threads: the task waits for a worker that is already there.
                if (m_workers == 0)
                    qWarning("DispatchQueue::global(): no worker thread could be started");
                m_wake.notify_one();
            }
        } else {
            m_wake.notify_one();
        }
    }

    // As on the desktop, a synchronous task on the pool runs on the caller's thread.
    void sync(const DispatchQueue::Task& task) override
    {
        CurrentQueueScope scope(this);
        task();
    }

    void after(std::chrono::milliseconds delay, DispatchQueue::Task task) override
    {
        DispatchTimer::shared().schedule(
            delay, [this, task = std::move(task)]() mutable { async(std::move(task)); });
    }

private:
    void work()
    {
        nameThisThread(QStringLiteral("kov.global"));
        CurrentQueueScope scope(this);
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            const bool woken
                = m_wake.wait_for(lock, kIdleWorkerLifetime, [this] { return !m_tasks.empty(); });
            --m_idle;
            if (!woken) {
                --m_workers;
                return;
            }
            DispatchQueue::Task task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            if (task)
                task();
            task = nullptr; // release what the task captured before waiting again
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<DispatchQueue::Task> m_tasks;
    size_t m_idle = 0;
    size_t m_workers = 0;
};

// Tasks for the main queue queued while there is no application object (before it is
// made, or after it is gone): they are posted, in order, once the next one exists.
struct MainBacklog {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    bool applicationReady = false; // the application exists and the backlog was posted
};

MainBacklog& mainBacklog()
{
    // Never destroyed: tasks may be queued from other threads until the process ends.
    static MainBacklog* const backlog = new MainBacklog();
    return *backlog;
}

void postToApplication(QCoreApplication* app, std::function<void()> run)
{
    QMetaObject::invokeMethod(app, std::move(run), Qt::QueuedConnection);
}

// Called by every QCoreApplication constructor (and at once when one already exists).
void postMainBacklog()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    MainBacklog& backlog = mainBacklog();
    {
        std::lock_guard lock(backlog.mutex);
        backlog.applicationReady = true;
        while (!backlog.tasks.empty()) {
            postToApplication(app, std::move(backlog.tasks.front()));
            backlog.tasks.pop_front();
        }
    }
    QObject::connect(app, &QObject::destroyed, [] {
        std::lock_guard lock(mainBacklog().mutex);
        mainBacklog().applicationReady = false;
    });
}

// Tasks for the Qt main thread, posted into its event loop.
class MainQueue final : public DispatchQueue::Impl {
public:
    MainQueue()
        : Impl(QStringLiteral("main"))
    {
    }

    void async(DispatchQueue::Task task) override
    {
        std::function<void()> run = [this, task = std::move(task)] {
            CurrentQueueScope scope(this);
            task();
        };
        MainBacklog& backlog = mainBacklog();
        std::lock_guard lock(backlog.mutex);
        QCoreApplication* app = QCoreApplication::instance();
        if (!backlog.applicationReady || !app) {
            backlog.tasks.push_back(std::move(run));
            return;
        }
        postToApplication(app, std::move(run));
    }

    void sync(const DispatchQueue::Task& task) override
    {
        if (isCurrent()) {
            task();
            return;
        }
        auto completion = std::make_shared<Completion>();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [this, &task, completion] {
                CurrentQueueScope scope(this);
                task();
                completion->finish();
            },
            Qt::QueuedConnection);
        completion->wait();
    }

    void after(std::chrono::milliseconds delay, DispatchQueue::Task task) override
    {
        DispatchTimer::shared().schedule(
            delay, [this, task = std::move(task)]() mutable { async(std::move(task)); });
    }

    bool isCurrent() const override
    {
        const QCoreApplication* app = QCoreApplication::instance();
        return app && QThread::currentThread() == app->thread();
    }
};

} // namespace

Q_COREAPP_STARTUP_FUNCTION(postMainBacklog)

DispatchQueue::DispatchQueue(const QString& label)
    : d(std::make_unique<SerialQueue>(label))
{
}

DispatchQueue::DispatchQueue(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

DispatchQueue::~DispatchQueue() = default;

void DispatchQueue::async(Task task)
{
    if (task)
        d->async(std::move(task));
}

void DispatchQueue::sync(const Task& task)
{
    if (task)
        d->sync(task);
}

void DispatchQueue::after(std::chrono::milliseconds delay, Task task)
{
    if (!task)
        return;
    if (delay <= std::chrono::milliseconds::zero())
        d->async(std::move(task));
    else
        d->after(delay, std::move(task));
}

bool DispatchQueue::isCurrent() const { return d->isCurrent(); }

QString DispatchQueue::label() const { return d->label; }

DispatchQueue& DispatchQueue::global()
{
    // Never destroyed: workers may still be running when the process exits.
    static DispatchQueue* const queue = new DispatchQueue(std::make_unique<GlobalQueue>());
    return *queue;
}

DispatchQueue& DispatchQueue::main()
{
    static DispatchQueue* const queue = new DispatchQueue(std::make_unique<MainQueue>());
    return *queue;
}
