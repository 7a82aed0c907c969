#pragma once

// SIGTERM and SIGINT as a Qt signal on the main thread: the handler only writes
// a byte to a pipe, which the main loop reads. One watcher for the process; it
// puts the default handlers back when it goes. Main thread.

#include <QObject>

class QSocketNotifier;

class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
