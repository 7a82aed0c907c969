// Seeds of the recording targets: files written by the system's recording file
// writer (closed files and placeholders) and a channel recorder's frame lists;
// and the regressions of the reader, of crash recovery and of the full disk.

#include "fuzz/seeds/SeedOutput.h"
#include "fuzz/support/RecordFileImage.h"

#include "libplay/recording/file/RecordFileFormat.h"
#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/VideoFileWriter.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <vector>

namespace {

struct Block {
    int type = FILE_FRAME_VIDEO;
    std::uint32_t stamp = 0; // ms after the first buffer's begin
    QByteArray payload;
};
using Buffer = std::vector<Block>;

const QDateTime kBoot = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
const QDateTime kBegin = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
const std::uint32_t kBootToBegin = std::uint32_t(kBoot.msecsTo(kBegin));

QByteArray pack(const Buffer& blocks)
{
    QByteArray out;
    for (const Block& b : blocks) {
        unsigned char head[kRecordFileBlockHeadSize];
        RecordFileLayout::encodeBlockHead(
            { std::int8_t(b.type), kBootToBegin + b.stamp, std::int32_t(b.payload.size()) }, head,
            sizeof head);
        out.append(reinterpret_cast<const char*>(head), sizeof head);
        out.append(b.payload);
    }
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the writer leaves: the placeholder after the buffers, and the closed file.
struct Written {
    QByteArray placeholder;
    QByteArray closed;
};

Written write(SeedOutput& out, const QString& name, const std::vector<Buffer>& buffers)
{
    const QString root = out.scratch(name);
    VideoFileWriter writer(RecordFileManual);
    writer.setClock([] { return kBegin; }, [] { return kBoot; });
    Written written;
    if (writer.createFileForChannel(5, QStringLiteral("Door"), root) != VIDEO_FILE_NO_ERR) {
        out.failed(QStringLiteral("the writer made no file for %1").arg(name));
        return written;
    }
    for (const Buffer& buffer : buffers) {
        const QByteArray bytes = pack(buffer);
        const QDateTime begin = kBegin.addMSecs(buffer.front().stamp);
        const QDateTime end = kBegin.addMSecs(buffer.back().stamp);
        if (writer.writeFileWithBuffer(bytes.constData(), std::uint64_t(bytes.size()), begin, end)
            != VIDEO_FILE_NO_ERR)
            out.failed(QStringLiteral("the writer took no buffer for %1").arg(name));
    }
    written.placeholder = readAll(writer.placeholderPath());
    const QString folder = QFileInfo(writer.placeholderPath()).path();
    if (writer.close() != VIDEO_FILE_NO_ERR)
        out.failed(QStringLiteral("the writer did not close %1").arg(name));
    const QStringList files = QDir(folder).entryList({ QStringLiteral("*.kov") }, QDir::Files);
    if (files.size() == 1)
        written.closed = readAll(folder + u'/' + files.front());
    else
        out.failed(QStringLiteral("the writer left %1 closed files for %2").arg(files.size()).arg(name));
    return written;
}

QByteArray filled(int size, char c) { return QByteArray(size, c); }

void setIndexOffset(QByteArray& file, int entry, std::uint32_t offset)
{
    std::memcpy(file.data() + kRecordFileIndexOffset + 8 + entry * 8 + 4, &offset, sizeof offset);
}

// The recorder target's input: the disk budget, then frames (16 + 16 * units bytes, kind).
QByteArray recorderRun(std::uint16_t budgetKiB, int frames, std::uint16_t units, bool withAudio = false)
{
    QByteArray bytes;
    bytes.append(char(budgetKiB & 0xff)).append(char(budgetKiB >> 8));
    for (int i = 0; i < frames; ++i) {
        bytes.append(char(units & 0xff)).append(char(units >> 8));
        bytes.append(char(withAudio && i % 3 == 2 ? 1 : 0));
    }
    return bytes;
}

} // namespace

void makeRecordingSeeds(SeedOutput& out)
{
    using kovfuzz::compactRecordFile;
    const QByteArray h264 = QByteArray::fromHex("00000001674d401f") + filled(600, '\x2a');
    const std::vector<Buffer> usual = {
        { { FILE_FRAME_VIDEO, 0, h264 }, { FILE_FRAME_AUDIO, 20, filled(320, '\x10') },
            { FILE_FRAME_VIDEO, 40, filled(200, '\x41') } },
        { { FILE_FRAME_VIDEO, 1000, h264 }, { FILE_FRAME_AUDIO, 1020, filled(320, '\x11') } },
        { { FILE_FRAME_VIDEO, 2000, filled(150, '\x42') } },
    };
    const Written three = write(out, QStringLiteral("three"), usual);
    out.seed("record_file", QStringLiteral("closed-three-buffers"), compactRecordFile(three.closed));
    out.seed(
        "record_file", QStringLiteral("placeholder-three-buffers"), compactRecordFile(three.placeholder));
    const Written one
        = write(out, QStringLiteral("one"), { { { FILE_FRAME_VIDEO, 0, filled(64, '\x43') } } });
    out.seed("record_file", QStringLiteral("closed-one-block"), compactRecordFile(one.closed));

    // Payloads of 0xff read as a block header give no block: a reader that lands
    // inside a block stops there.
    const std::vector<Buffer> plain = {
        { { FILE_FRAME_VIDEO, 0, filled(64, '\xff') } },
        { { FILE_FRAME_VIDEO, 1000, filled(64, '\xff') } },
        { { FILE_FRAME_VIDEO, 2000, filled(64, '\xff') } },
    };
    const Written simple = write(out, QStringLiteral("plain"), plain);
    out.regression("record_file", "reader_no_index", compactRecordFile(simple.placeholder));
    out.regression("record_file", "reader_seek_past_end", compactRecordFile(simple.closed));
    QByteArray inside = simple.closed;
    setIndexOffset(inside, 1, std::uint32_t(kRecordFileDataOffset + (9 + 64) + 12));
    out.regression("record_file", "reader_entry_inside_block", compactRecordFile(inside));
    // The clock set back during a recording, then a crash: 3 s of blocks whose stamps step back.
    const Written back = write(out, QStringLiteral("back"),
        { { { FILE_FRAME_VIDEO, 5000, filled(64, '\x44') }, { FILE_FRAME_VIDEO, 2000, filled(64, '\x45') },
            { FILE_FRAME_VIDEO, 3000, filled(64, '\x46') } } });
    out.regression("record_file", "recovery_stamps_step_back", compactRecordFile(back.closed));

    out.seed("record_writer", QStringLiteral("room-for-all"), recorderRun(16384, 20, 255, true));
    out.seed("record_writer", QStringLiteral("small-frames"), recorderRun(1024, 200, 7, true));
    out.seed("record_writer", QStringLiteral("disk-full-early"), recorderRun(600, 16, 4095));
    // A 3 MiB disk: three buffers of fifteen 64 KiB frames fit, the fourth does not,
    // and the last two frames, written at the stop, fit again.
    out.regression("record_writer", "full_disk_gap", recorderRun(3072, 62, 4095));
}
