/*
 * Makes recording files with known contents and collects what a player hands back, so that a test
 * can compare the two. RecordingFactory expands a RecordingSpec into a list of WrittenFrame,
 * encodes each as a block and passes the blocks through VideoFileWriter; the VideoFileInfo it
 * returns is what a player's channel takes. RecordingObserver and NotificationCounter gather
 * deliveries and notifications behind their own mutexes, so a test can poll them while the player
 * runs. The files live in the factory's temporary directory, so the factory must outlive their
 * use.
 */
#pragma once

// Synthetic recordings for the local-file player, written with the system's own
// writer: H.264-like frames (start code, NAL header, slice header with the
// wanted slice_type, a frame number) at 25 frames per second, each group of
// pictures beginning with SPS, PPS and an IDR slice.

#include "libplay/player/VideoPlayer.h"
#include "libplay/player/VideoPlayerProtocol.h"
#include "libplay/recording/file/RecordFileFormat.h"
#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/VideoFileWriter.h"
#include "libplay/recording/file/VideoFileWriterDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QTemporaryDir>

#include <cstdint>
#include <mutex>
#include <vector>

namespace playertest {

// Appends the unsigned Exp-Golomb code of `value` to a bit string.
inline void putUe(std::vector<int>& bits, std::uint32_t value)
{
    // Widened to 64 bits so that adding one to the largest 32-bit value does not wrap to zero.
    const std::uint64_t v = std::uint64_t(value) + 1;
    int width = 0;
    while ((v >> width) > 1)
        ++width;
    // As many zeros as there are bits after the leading one, then the number itself. Value 7
    // becomes 8, binary 1000, and is written 0001000; value 0 is the single bit 1.
    for (int i = 0; i < width; ++i)
        bits.push_back(0);
    for (int i = width; i >= 0; --i)
        bits.push_back(int((v >> i) & 1));
}

// Fills each byte from its highest bit and leaves the unused low bits of the last byte zero. Six
// bits 100110 give the one byte 0x98.
inline QByteArray packBits(const std::vector<int>& bits)
{
    QByteArray out((bits.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            out[qsizetype(i / 8)] = char(out[qsizetype(i / 8)] | (0x80 >> (i % 8)));
    return out;
}

// A NAL unit with a 4-byte start code; slices get first_mb_in_slice 0 and `sliceType`.
inline QByteArray nal(int nalType, int sliceType = -1, std::uint32_t number = 0)
{
    QByteArray out = QByteArray::fromHex("00000001");
    // 0x60 sets the two reference bits, so types 7, 8, 5 and 1 give the header bytes 0x67, 0x68,
    // 0x65 and 0x61.
    out.append(char(0x60 | nalType));
    // Parameter sets pass -1 and get no slice header, only the number.
    if (sliceType >= 0) {
        std::vector<int> bits;
        putUe(bits, 0);
        putUe(bits, std::uint32_t(sliceType));
        out.append(packBits(bits));
    }
    // Highest byte first: 258 is written 00 00 01 02.
    for (int i = 3; i >= 0; --i)
        out.append(char((number >> (8 * i)) & 0xFF));
    return out;
}

// The writer asks its delegate before writing to disk; clearing `stop` lets it go ahead.
struct ConsentingDelegate : VideoFileWriterDelegate {
    void willWriteToDisk(const Notification&, bool* stop) override { *stop = false; }
};

enum class FrameKind { Sps, Pps, Idr, P, Audio };

// Tests fill this by position, as in { begin, 30, 10, false, 9, 200 }, so the order of the fields
// matters. `pictures` must be at least 1, since write() takes the first and last frame, and `gop`
// must not be 0, as it is a divisor.
struct RecordingSpec {
    QDateTime begin;
    int pictures = 25; // video pictures, 40 ms apart
    int gop = 10;
    bool withAudio = false; // an audio block 20 ms after every picture
    int gapAfter = -1; // picture after which the stamps jump by gapSeconds
    int gapSeconds = 0;
};

// `moment` is what a delivered time stamp is checked against. The frames made for one picture, its
// parameter sets and audio included, share a `number`.
struct WrittenFrame {
    FrameKind kind;
    QDateTime moment;
    std::uint32_t number;
};

class RecordingFactory {
public:
    // Block stamps count milliseconds from this fixed moment, so recordings have to begin after
    // it.
    RecordingFactory() { m_boot = QDateTime(QDate(2026, 4, 2), QTime(6, 0, 0), Qt::LocalTime); }

    QString root() const { return m_dir.path() + QStringLiteral("/rec"); }

    // Writes one closed file for `channelId`; its frames are appended to `frames`.
    VideoFileInfo write(int channelId, const RecordingSpec& spec, std::vector<WrittenFrame>* frames = nullptr)
    {
        std::vector<WrittenFrame> local;
        for (int i = 0; i < spec.pictures; ++i) {
            QDateTime t = spec.begin.addMSecs(40 * i);
            // Moves every later picture by the same amount. With gapAfter 9 and gapSeconds 60,
            // picture 9 stays at 360 ms and picture 10 lands at 60400 ms.
            if (spec.gapAfter >= 0 && i > spec.gapAfter)
                t = t.addSecs(spec.gapSeconds);
            const std::uint32_t n = m_next++;
            // 25 pictures with a gop of 10 start groups at 0, 10 and 20, which makes 25 + 3 * 2 =
            // 31 video frames.
            if (i % spec.gop == 0) {
                local.push_back({ FrameKind::Sps, t, n });
                local.push_back({ FrameKind::Pps, t, n });
                local.push_back({ FrameKind::Idr, t, n });
            } else {
                local.push_back({ FrameKind::P, t, n });
            }
            // Half a picture interval later, so the list stays in time order.
            if (spec.withAudio)
                local.push_back({ FrameKind::Audio, t.addMSecs(20), n });
        }
        VideoFileWriter writer(RecordFileManual);
        writer.setDelegate(&m_delegate);
        const QDateTime fileBegin = local.front().moment;
        // Both clocks answer with the recording's moments instead of the machine's, so the result
        // does not depend on when the test runs.
        writer.setClock([fileBegin] { return fileBegin; }, [this] { return m_boot; });
        writer.createFileForChannel(channelId, QStringLiteral("Cam"), root());
        // Buffers of about twelve blocks, as a recorder's buffers hold many blocks.
        for (std::size_t first = 0; first < local.size(); first += 12) {
            QByteArray buffer;
            // The last buffer may be shorter: 31 frames go out as 12, 12 and 7.
            const std::size_t last = std::min(local.size(), first + 12);
            for (std::size_t i = first; i < last; ++i)
                buffer.append(block(local[i]));
            writer.writeFileWithBuffer(buffer.constData(), std::uint64_t(buffer.size()), local[first].moment,
                local[last - 1].moment);
        }
        const QString folder = writer.path();
        writer.close();
        if (frames)
            frames->insert(frames->end(), local.begin(), local.end());
        // The last frame may be audio, 20 ms after the last picture. The final name contains this
        // end, so it must be the moment last given to the writer.
        const QDateTime end = local.back().moment;
        return { fileBegin, end,
            folder + QLatin1Char('/') + RecordFilePaths::finalName(RecordFileManual, fileBegin, end) };
    }

    // Stores the bytes unchanged and without the writer, which lets a test make truncated or
    // damaged files.
    QString writeRaw(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private:
    QByteArray block(const WrittenFrame& frame) const
    {
        QByteArray payload;
        int type = FILE_FRAME_VIDEO;
        switch (frame.kind) {
        case FrameKind::Sps:
            payload = nal(7, -1, frame.number);
            break;
        case FrameKind::Pps:
            payload = nal(8, -1, frame.number);
            break;
        case FrameKind::Idr:
            payload = nal(5, 7, frame.number);
            break;
        case FrameKind::P:
            payload = nal(1, 5, frame.number);
            break;
        case FrameKind::Audio:
            payload = QByteArray(320, char(frame.number & 0x7F));
            type = FILE_FRAME_AUDIO;
            break;
        }
        unsigned char head[kRecordFileBlockHeadSize];
        // A recording at 09:00 with the boot moment at 06:00 gets the stamp 10800000. Only the low
        // 32 bits are kept, which covers about 49 days.
        const auto stamp
            = static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_boot.msecsTo(frame.moment)));
        RecordFileLayout::encodeBlockHead(
            { static_cast<std::int8_t>(type), stamp, static_cast<std::int32_t>(payload.size()) }, head,
            sizeof head);
        return QByteArray(reinterpret_cast<const char*>(head), sizeof head) + payload;
    }

    QTemporaryDir m_dir;
    QDateTime m_boot;
    ConsentingDelegate m_delegate;
    // Not reset between files, so a number identifies one picture across all files of this
    // factory.
    std::uint32_t m_next = 1;
};

struct Delivered {
    int channelId;
    int type;
    double timeStamp;
    QByteArray data;
};

class RecordingObserver : public VideoPlayerProtocol {
public:
    void videoPlayer(VideoPlayer*, const void* data, unsigned long length, int type, double timeStamp,
        int channelId) override
    {
        std::lock_guard guard(m_lock);
        // The bytes are copied during the call, so nothing here depends on the player's buffer
        // afterwards.
        m_frames.push_back(
            { channelId, type, timeStamp, QByteArray(static_cast<const char*>(data), qsizetype(length)) });
    }
    std::vector<Delivered> frames() const
    {
        std::lock_guard guard(m_lock);
        return m_frames;
    }
    // Lets a test poll for progress without copying all frames.
    std::size_t count() const
    {
        std::lock_guard guard(m_lock);
        return m_frames.size();
    }
    std::vector<Delivered> video() const
    {
        // Takes no lock itself: frames() does that, and locking this non-recursive mutex twice
        // would hang.
        std::vector<Delivered> out;
        for (const Delivered& d : frames())
            if (d.type == FILE_FRAME_VIDEO)
                out.push_back(d);
        return out;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Delivered> m_frames;
};

// Counts the player's notifications by name.
class NotificationCounter {
public:
    explicit NotificationCounter(const VideoPlayer* player)
    {
        for (const char* name : { kVideoPlayerWillPlayNotification, kVideoPlayerWillPauseNotification,
                 kVideoPlayerDidResumeNotification, kVideoPlayerAllFileAreCompletedNotification,
                 kVideoPlayerSpeedDidChangeNotification, kVideoPlayerDidStopNotification }) {
            // Counting starts here; anything the player posted earlier, such as while being built,
            // is missed.
            m_observers.emplace_back(QString::fromLatin1(name), player, [this](const Notification& n) {
                std::lock_guard guard(m_lock);
                ++m_counts[n.name];
            });
        }
    }
    int count(const char* name) const
    {
        std::lock_guard guard(m_lock);
        // A name not yet seen gives 0 and adds no entry.
        return m_counts.value(QString::fromLatin1(name));
    }

private:
    mutable std::mutex m_lock;
    QMap<QString, int> m_counts;
    // Declared last and so destroyed first, while the lock and counts its callbacks use still
    // exist.
    std::vector<NotificationObserver> m_observers;
};

// The same unit as Delivered::timeStamp; a double holds present-day dates finely enough for the
// tests' tolerance of 1e-6.
inline double seconds(const QDateTime& date) { return double(date.toMSecsSinceEpoch()) / 1000.0; }

} // namespace playertest
