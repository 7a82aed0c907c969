/*
 * Fetches one URL over HTTP and stores the body so that the target name holds either its earlier
 * content or the complete new body. start() checks its arguments, opens the temporary file and
 * sends the GET; from then on the reply's signals drive the work: data is appended as it comes,
 * and the finished signal leads to the last checks, the close and the rename. A null m_reply or
 * m_temporary means the transfer is over, so handlers look at both again after a call that may
 * fail. Results leave through complete(), which gives up the stored completion before calling it.
 */
#include "settings/camera/ConfigDownloader.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <cstdio>

ConfigDownloader::ConfigDownloader(QObject* parent)
    : QObject(parent)
{
    // Under the manual policy a 302 comes back as a plain reply with status 302, which the status
    // checks then refuse.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ConfigDownloader::~ConfigDownloader() { abort(); }

bool ConfigDownloader::isPlainSegment(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QUrl ConfigDownloader::deviceUrl(const QString& address, int port, const QString& path)
{
    if (address.isEmpty() || port <= 0 || port > 65535)
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address);
    url.setPort(port);
    // Tolerant mode keeps escapes that are already in the path: "%20" stays "%20", where the
    // default mode would make it "%2520".
    url.setPath(path, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

void ConfigDownloader::start(
    const QUrl& url, const QString& folder, const QString& fileName, Completion completion)
{
    // Must come before the new completion is stored, because abort() clears m_completion.
    abort();
    m_completion = std::move(completion);
    m_received = 0;
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        complete(Outcome::Failed, QStringLiteral("not an http URL"));
        return;
    }
    if (!isPlainSegment(fileName) || folder.isEmpty() || !QFileInfo(folder).isDir()) {
        complete(Outcome::Failed, QStringLiteral("no folder to save in"));
        return;
    }
    // The temporary file shares the target's folder because rename() cannot move a file between
    // file systems.
    m_target = QDir(folder).filePath(fileName);
    // QTemporaryFile creates its file exclusively with mode 0600.
    m_temporary = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".") + fileName));
    if (!m_temporary->open()) {
        m_temporary.reset();
        complete(Outcome::Failed, QStringLiteral("cannot create a file in the folder"));
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(m_limits.transferTimeout.count()));
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &ConfigDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ConfigDownloader::onFinished);
    // Stops an oversized body before it is transferred. A reply that announces no length passes
    // here and is caught by the running count in onReadyRead().
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!m_reply)
            return;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_limits.maxBytes)
            fail(QStringLiteral("the body is larger than %1 bytes").arg(m_limits.maxBytes));
    });
}

void ConfigDownloader::abort()
{
    m_completion = nullptr;
    discard();
}

void ConfigDownloader::discard()
{
    if (QNetworkReply* reply = m_reply.data()) {
        // The pointer is cleared and the signals cut before abort(), which emits finished() at
        // once and would otherwise re-enter onFinished(). deleteLater() is needed because this can
        // run inside one of the reply's own signals.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // The temporary file is removed with its object.
    m_temporary.reset();
}

void ConfigDownloader::onReadyRead()
{
    if (!m_reply || !m_temporary)
        return;
    // Checked before anything is written, so an error page's text never reaches the file.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    const QByteArray bytes = m_reply->readAll();
    // Counted before the write: a body of exactly maxBytes passes, one byte more fails without
    // being written.
    m_received += bytes.size();
    if (m_received > m_limits.maxBytes) {
        fail(QStringLiteral("the body is larger than %1 bytes").arg(m_limits.maxBytes));
        return;
    }
    if (m_temporary->write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write the file: %1").arg(m_temporary->errorString()));
}

void ConfigDownloader::onFinished()
{
    if (!m_reply)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("request error = %1").arg(m_reply->errorString()));
        return;
    }
    // Repeated here because a reply without a body may finish with no readyRead before it.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    // Takes whatever is still buffered; with nothing left it writes zero bytes and passes.
    onReadyRead();
    if (!m_reply || !m_temporary)
        return; // failed while reading the rest
    // A body shorter than its announced length is a cut transfer.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != m_received) {
        fail(QStringLiteral("the body ended after %1 bytes").arg(m_received));
        return;
    }
    // Writes are buffered, so a full disk may show only here or at the close.
    if (!m_temporary->flush()) {
        fail(QStringLiteral("cannot write the file: %1").arg(m_temporary->errorString()));
        return;
    }
    m_temporary->close();
    if (m_temporary->error() != QFileDevice::NoError) {
        fail(QStringLiteral("cannot close the file: %1").arg(m_temporary->errorString()));
        return;
    }
    // rename() replaces a file at the target in one step; QFile::rename would refuse.
    const QByteArray from = QFile::encodeName(m_temporary->fileName());
    const QByteArray to = QFile::encodeName(m_target);
    if (std::rename(from.constData(), to.constData()) != 0) {
        fail(QStringLiteral("cannot replace %1").arg(m_target));
        return;
    }
    // Done only after the rename, so that a failure up to this point still removes the temporary
    // file.
    m_temporary->setAutoRemove(false);
    std::fprintf(stderr, "configuration saved: %lld bytes\n", static_cast<long long>(m_received));
    QNetworkReply* reply = m_reply.data();
    m_reply = nullptr;
    reply->deleteLater();
    m_temporary.reset();
    complete(Outcome::Saved, QString());
}

void ConfigDownloader::fail(const QString& reason)
{
    // Cleaning up comes first: the completion may call start() again, and a later discard() would
    // end that new transfer.
    discard();
    complete(Outcome::Failed, reason);
}

void ConfigDownloader::complete(Outcome outcome, const QString& reason)
{
    if (!reason.isEmpty())
        std::fprintf(stderr, "configuration download failed: %s\n", qPrintable(reason));
    // Moved to a local and cleared before the call, so a completion that starts another transfer
    // does not have its new callback overwritten.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(outcome, reason);
}
