#pragma once

// Queues of work, in the manner of the desktop's dispatch facility:
// - a serial queue runs its tasks one after the other, in order, on a thread of its own;
// - DispatchQueue::global() is a concurrent pool that adds a worker whenever every
//   worker is busy, so a task that blocks for minutes never starves the others;
// - DispatchQueue::main() runs tasks on the Qt main thread through its event loop.
// Every member is thread-safe. Tasks must not throw.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class DispatchQueue {
public:
    using Task = std::function<void()>;

    // A new serial queue; its thread starts at once. Destruction runs the tasks
    // already queued (not the delayed ones still waiting), then joins the thread.
    explicit DispatchQueue(const QString& label);
    ~DispatchQueue();

    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // Queues `task` and returns at once.
    void async(Task task);

    // Runs `task` on the queue and waits for it to finish. Called on a serial
    // queue's own thread (isCurrent()), the task runs at once in place, so a
    // nested sync never deadlocks.
    void sync(const Task& task);

    // Queues `task` once `delay` has passed.
    void after(std::chrono::milliseconds delay, Task task);

    // True when the calling thread is running a task of this queue
    // (for main(): the calling thread is the Qt main thread).
    bool isCurrent() const;

    QString label() const;

    // The shared concurrent pool.
    static DispatchQueue& global();

    // The Qt main thread. Tasks run when its event loop runs; tasks queued while no
    // application object exists wait, in order, for the next one.
    static DispatchQueue& main();

    struct Impl;

private:
    explicit DispatchQueue(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
