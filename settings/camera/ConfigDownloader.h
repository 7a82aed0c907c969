#pragma once

// The one download of a device's configuration file (the camera's export, the
// recorder's export): one HTTP GET whose body is saved as a file in a chosen folder.
// Only a reply with status 200 counts; a redirect is not followed (it fails like any
// other status), a body above the size cap or a transfer that stalls past the transfer
// time-out fails, and so does every failed write. The body goes to a temporary file
// (mode 0600) in the target folder, every write and the close checked, which is
// renamed over the target only when all of it arrived; on failure the temporary file
// is removed and a file already at the target stays as it was. Destroying the
// downloader, or abort(), ends a transfer without a result. Main thread.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QTemporaryFile;

class ConfigDownloader : public QObject {
    Q_OBJECT
public:
    // What the import of a configuration takes at most.
    static constexpr qint64 kDefaultMaxBytes = 2 * 1024 * 1024;
    // How long a transfer may go without receiving a byte.
    static constexpr std::chrono::milliseconds kDefaultTransferTimeout { 30000 };

    struct Limits {
        qint64 maxBytes = kDefaultMaxBytes;
        std::chrono::milliseconds transferTimeout = kDefaultTransferTimeout;
    };

    enum class Outcome { Saved, Failed };
    // Called once per started transfer that is not aborted, on the main thread.
    using Completion = std::function<void(Outcome outcome, const QString& reason)>;

    explicit ConfigDownloader(QObject* parent = nullptr);
    ~ConfigDownloader() override;

    void setLimits(const Limits& limits) { m_limits = limits; }
    const Limits& limits() const { return m_limits; }

    // Starts the GET of `url` (plain HTTP, no credentials, no extra header fields) saved
    // as `folder`/`fileName`; a transfer under way is aborted first. A URL that is not
    // http, a folder that does not exist or a file name that is not one plain path
    // segment completes with Failed at once (before start returns).
    void start(const QUrl& url, const QString& folder, const QString& fileName, Completion completion);
    // Ends the transfer under way without calling its completion; removes its temporary file.
    void abort();
    bool isRunning() const { return m_reply != nullptr; }

    // "http://<address>:<port><path>", built from its parts (`path` already percent-encoded,
    // beginning with "/"); an invalid URL without an address or with a port out of range.
    static QUrl deviceUrl(const QString& address, int port, const QString& path);

    // True for a name that may stand as one segment of a path: not empty, not "." or
    // "..", no "/" and no NUL.
    static bool isPlainSegment(const QString& name);

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString& reason);
    void complete(Outcome outcome, const QString& reason);
    void discard();

    QNetworkAccessManager m_network;
    Limits m_limits;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryFile> m_temporary;
    QString m_target;
    qint64 m_received = 0;
    Completion m_completion;
};
