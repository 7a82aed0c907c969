// Fuzz target: a channel recorder writing onto a disk that fills up. Input: a
// disk budget (u16, KiB) and frames (u16 size, u8 kind each). The budget is the
// largest file the process may write (the kernel's file size limit, whose
// failed writes behave as those of a full volume: partly written, then refused).
// Every frame carries its number; whatever the disk took, no file may hide a
// gap: the frames in each file follow each other without one missing, and none
// is written twice.

#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/RecordFileImage.h"

#include "core/model/Channel.h"
#include "core/model/RecordTypeMask.h"
#include "core/settings/KOVRecordSetting.h"
#include "libplay/recording/VideoRecorder.h"
#include "libplay/recording/file/RecordFilePaths.h"

#include <QDir>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <set>
#include <thread>

namespace {

constexpr int kMaxFrames = 256;
constexpr std::uint64_t kMaxBytes = 12ull * 1024 * 1024;
constexpr std::uint64_t kLargestFrame = VideoRecorder::kBufferCapacity - kRecordFileBlockHeadSize;

// The process's file size limit for the life of the object. A write beyond it
// fails with EFBIG instead of ending the process: its signal is ignored meanwhile
// (the fuzz engine takes it for a finding otherwise).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
        : m_handler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = std::min(bytes, m_saved.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*m_handler)(int);
    rlimit m_saved {};
};

QByteArray frame(std::uint32_t number, std::uint64_t size)
{
    QByteArray bytes(qsizetype(size), char(number & 0xff));
    std::memcpy(bytes.data(), &number, sizeof number);
    return bytes;
}

void waitUntilPacked(VideoRecorder& recorder)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (recorder.queuedFrames() != 0) {
        KOV_FUZZ_CHECK(std::chrono::steady_clock::now() < deadline,
            QStringLiteral("the writer thread took no frame for 20 s"));
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

} // namespace

void kovfuzz::setUpTarget() { }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kovfuzz::ByteReader in(data, size);
    const rlim_t budget = rlim_t(std::clamp<unsigned>(in.u16(), 64, 16384)) * 1024;
    struct Frame {
        std::uint64_t size;
        int type;
    };
    std::vector<Frame> frames;
    std::uint64_t total = 0;
    while (in.remaining() >= 3 && frames.size() < size_t(kMaxFrames)) {
        const std::uint64_t length = 16 + (std::uint64_t(in.u16()) * 16) % (kLargestFrame - 16);
        const int type = (in.u8() & 1) ? 2 : 1; // audio or video
        if (total + length > kMaxBytes)
            break;
        total += length;
        frames.push_back({ length, type });
    }

    const kovfuzz::RunFolder folder;
    KOVRecordSetting rs(folder.path() + QStringLiteral("/kov.ini"));
    rs.setRecordingPathName(folder.path() + QStringLiteral("/rec"));
    Channel channel;
    channel.uniqueId = 5;
    channel.name = QStringLiteral("Door");
    {
        VideoRecorder recorder(channel, rs);
        recorder.setDiskUsageProbe([](const QString&) { return 10.0; });
        recorder.setWakeThreshold(0);
        const FileSizeLimit limit(budget);
        recorder.start(RecordTypeManual);
        for (size_t i = 0; i < frames.size(); ++i) {
            const QByteArray bytes = frame(std::uint32_t(i), frames[i].size);
            recorder.inputData(bytes.constData(), int(bytes.size()), frames[i].type);
            waitUntilPacked(recorder);
        }
        recorder.stop(RecordTypeManual);
    }

    const QString channelFolder
        = RecordFilePaths::rootFolder(rs.recordingPathName()) + QStringLiteral("/5_Door");
    std::set<std::uint32_t> seen;
    for (const QString& name : QDir(channelFolder).entryList(QDir::Files, QDir::Name)) {
        const QByteArray file = kovfuzz::readFile(channelFolder + u'/' + name);
        const std::vector<kovfuzz::FileBlock> blocks = kovfuzz::walkBlocks(file, true);
        std::int64_t previous = -1;
        for (const kovfuzz::FileBlock& block : blocks) {
            std::uint32_t number = 0;
            KOV_FUZZ_CHECK(
                block.payload.size() >= 4, QStringLiteral("%1 holds a block of no frame").arg(name));
            std::memcpy(&number, block.payload.constData(), sizeof number);
            KOV_FUZZ_CHECK(previous < 0 || number == std::uint32_t(previous + 1),
                QStringLiteral("%1 holds frame %2 right after frame %3").arg(name).arg(number).arg(previous));
            KOV_FUZZ_CHECK(
                seen.insert(number).second, QStringLiteral("frame %1 is written twice").arg(number));
            previous = number;
        }
    }
    return 0;
}
