#pragma once

// Recording files for the local playback tests, written with the system's own
// writer into a recording folder's channel folders: real H.264 pictures (the
// test clip, 25 a second) so the cells decode them, and bare names for the
// day-search cases, whose contents the search never reads.

#include "libplay/recording/file/RecordFileFormat.h"
#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/VideoFileWriter.h"
#include "libplay/recording/file/VideoFileWriterDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/libplay/fixtures/MediaClips.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace pbtest {

class LocalRecordings {
public:
    explicit LocalRecordings(QString recordingFolder)
        : m_root(RecordFilePaths::rootFolder(recordingFolder))
        , m_recordingFolder(std::move(recordingFolder))
    {
        m_boot = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::LocalTime);
        mediaclips::ClipOptions options;
        options.width = 160;
        options.height = 96;
        options.frames = 25;
        options.gop = 25;
        m_clip = mediaclips::makeH264Clip(options);
    }

    QString root() const { return m_root; }
    bool hasClip() const { return !m_clip.frames.empty(); }

    // A closed recording of `seconds` seconds of the clip from `begin` for a channel: its path.
    QString write(
        int channelId, const QString& channelName, const QDateTime& begin, int seconds, int kind = 0)
    {
        return writePictures(channelId, channelName, begin, seconds * 25, kind);
    }

    // A closed recording of that many pictures of the clip, 40 ms apart, from `begin`: its path.
    QString writePictures(
        int channelId, const QString& channelName, const QDateTime& begin, int pictures, int kind = 0)
    {
        VideoFileWriter writer(kind);
        writer.setDelegate(&m_delegate);
        writer.setClock([begin] { return begin; }, [this] { return m_boot; });
        writer.createFileForChannel(channelId, channelName, m_root);
        for (int first = 0; first < pictures; first += 10) {
            QByteArray buffer;
            const int last = std::min(pictures, first + 10);
            for (int i = first; i < last; ++i)
                buffer.append(block(begin.addMSecs(40 * i), m_clip.frames[size_t(i) % m_clip.frames.size()]));
            writer.writeFileWithBuffer(buffer.constData(), std::uint64_t(buffer.size()),
                begin.addMSecs(40 * first), begin.addMSecs(40 * (last - 1)));
        }
        const QString folder = writer.path();
        writer.close();
        return folder + QLatin1Char('/')
            + RecordFilePaths::finalName(kind, begin, begin.addMSecs(40 * (pictures - 1)));
    }

    // An empty file of that name in a channel folder (created when missing): its path.
    QString touch(const QString& folderName, const QString& name) const
    {
        QDir().mkpath(m_root + QLatin1Char('/') + folderName);
        const QString path = m_root + QLatin1Char('/') + folderName + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

private:
    struct Consenting : VideoFileWriterDelegate {
        void willWriteToDisk(const Notification&, bool* stop) override { *stop = false; }
    };

    QByteArray block(const QDateTime& moment, const std::vector<uint8_t>& frame) const
    {
        unsigned char head[kRecordFileBlockHeadSize];
        const auto stamp = static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_boot.msecsTo(moment)));
        RecordFileLayout::encodeBlockHead(
            { static_cast<std::int8_t>(FILE_FRAME_VIDEO), stamp, static_cast<std::int32_t>(frame.size()) },
            head, sizeof head);
        return QByteArray(reinterpret_cast<const char*>(head), sizeof head)
            + QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
    }

    QString m_root;
    QString m_recordingFolder;
    QDateTime m_boot;
    Consenting m_delegate;
    mediaclips::H264Clip m_clip;
};

} // namespace pbtest
