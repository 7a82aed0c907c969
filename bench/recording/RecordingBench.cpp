// Recording throughput against a plain write, side by side in one run:
//   record80_throughput_ratio: 64 channels at 512 kbit/s and 16 at 2 Mbit/s fed
//     as fast as the recorders take them (a channel whose queue holds many frames
//     waits for its writer thread, so nothing is dropped) through RecordCenter
//     into real recording files, in bytes per second, over one plain sequential
//     write of the same number of bytes, in 1 MiB pieces, to the same folder;
//   record80_cpu_ms_per_mib: processor time of the whole process (feeding,
//     packing and writing) per MiB recorded.
// Rounds alternate between the two sides; the figures are medians. Everything
// lies in a temporary folder beside the system's temporary files (KOV_BENCH_DIR
// overrides it); HOME and the XDG folders point into it.

#include "libplay/recording/RecordCenter.h"
#include "libplay/recording/file/RecordFilePaths.h"

#include "core/db/KOVDatabase.h"
#include "core/model/RecordTypeMask.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kSlowChannels = 64; // 512 kbit/s
constexpr int kFastChannels = 16; // 2 Mbit/s
constexpr int kFramesPerSecond = 25;
constexpr int kSlowFrameBytes = 512 * 1000 / 8 / kFramesPerSecond; // 2,560
constexpr int kFastFrameBytes = 2000 * 1000 / 8 / kFramesPerSecond; // 10,000
constexpr int kSecondsOfVideo = 48; // per round: about 370 MiB
// Frames come from several delivery threads, as the device library delivers each
// stream on a thread of its own; each thread here feeds a fixed share of the channels.
constexpr int kFeederThreads = 4;
constexpr int kRounds = 5;
// A channel whose recorder still holds this many bytes waits for it (the queue holds 1 MiB).
constexpr std::uint64_t kMaxQueuedBytes = 768 * 1024;
constexpr std::size_t kPlainPiece = 1 << 20;

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Answers every start at once and hands the benchmark's frames to the centre.
class ImmediateStreams : public LiveStreamSource {
public:
    bool startRealTimeVideo(
        const std::shared_ptr<CDevice>&, int, int, DispatchQueue&, Completion completion) override
    {
        completion(true);
        return true;
    }
    void stopRealTimeVideo(const std::shared_ptr<CDevice>&, int, int) override { }
    void addObserver(LiveFrameObserver* observer) override { m_observer = observer; }
    void removeObserver(LiveFrameObserver*) override { m_observer = nullptr; }
    // Called from several threads at once: the observer is set before and after the rounds.
    void feed(const QByteArray& frame, int channelId)
    {
        m_observer->didRecivedData(frame.constData(), int(frame.size()), 1, 0.0, channelId, 0);
    }

private:
    LiveFrameObserver* m_observer = nullptr;
};

qint64 bytesUnder(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Writes back what the previous side left dirty, so each side starts alike.
void settle(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

struct Round {
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 bytes = 0;
};

Round recordRound(
    RecordCenter& centre, ImmediateStreams& streams, const QList<int>& channels, const QString& root)
{
    std::vector<std::shared_ptr<VideoRecorder>> recorders;
    for (int id : channels)
        recorders.push_back(centre.recorderForChannel(id));
    const QByteArray slow(kSlowFrameBytes, 's');
    const QByteArray fast(kFastFrameBytes, 'f');

    const double cpu0 = processorSeconds();
    const auto t0 = Clock::now();
    for (int id : channels)
        centre.switchRecordingState(true, id, RecordTypeManual, &DispatchQueue::global());
    std::vector<std::thread> feeders;
    for (int t = 0; t < kFeederThreads; ++t) {
        feeders.emplace_back([&, t] {
            for (int frame = 0; frame < kSecondsOfVideo * kFramesPerSecond; ++frame) {
                for (int i = t; i < channels.size(); i += kFeederThreads) {
                    while (recorders[std::size_t(i)]->queuedBytes() >= kMaxQueuedBytes)
                        std::this_thread::yield();
                    streams.feed(i < kSlowChannels ? slow : fast, channels[i]);
                }
            }
        });
    }
    for (auto& feeder : feeders)
        feeder.join();
    const auto tFed = Clock::now();
    // The stops pack what is still queued and write the last buffers.
    for (int id : channels)
        centre.switchRecordingState(false, id, RecordTypeManual);
    if (qEnvironmentVariableIsSet("KOV_BENCH_VERBOSE"))
        std::fprintf(stderr, "feed %.3f s, stop %.3f s\n", std::chrono::duration<double>(tFed - t0).count(),
            std::chrono::duration<double>(Clock::now() - tFed).count());
    Round round;
    round.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    round.cpuSeconds = processorSeconds() - cpu0;
    round.bytes = bytesUnder(root);
    return round;
}

double plainRound(const QString& folder, qint64 bytes)
{
    const QString path = folder + QStringLiteral("/plain.bin");
    std::vector<char> piece(kPlainPiece, 'p');
    const auto t0 = Clock::now();
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return 0;
    for (qint64 left = bytes; left > 0; left -= qint64(kPlainPiece))
        std::fwrite(piece.data(), 1, std::size_t(std::min<qint64>(left, kPlainPiece)), file);
    std::fclose(file);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    QFile::remove(path);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const QString base = qEnvironmentVariableIsEmpty("KOV_BENCH_DIR") ? QDir::tempPath()
                                                                      : qEnvironmentVariable("KOV_BENCH_DIR");
    QTemporaryDir dir(base + QStringLiteral("/kov-bench-recording-XXXXXX"));
    if (!dir.isValid())
        return 1;
    for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME" })
        qputenv(name, dir.path().toLocal8Bit());
    QCoreApplication app(argc, argv);

    KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
    if (!db.openAtPath(dir.path() + QStringLiteral("/kov.db")))
        return 1;
    QList<int> channels;
    for (int i = 0; i < kSlowChannels + kFastChannels; ++i) {
        auto device = std::make_shared<CDevice>(-1, QStringLiteral("cam%1").arg(i), DeviceTypeIPC,
            QStringLiteral("127.0.0.1"), 80, QStringLiteral("admin"), QStringLiteral("pw"), 554,
            QStringLiteral("mac%1").arg(i), QString(), 0, 1, nullptr);
        if (db.insertDeviceWithChannels(device) < 0)
            return 1;
        channels << db.fetchChannelIdWithDeviceId(device->uniqueId, 0);
    }
    const QString settingsPath = dir.path() + QStringLiteral("/kov.ini");
    KOVRecordSetting settings(settingsPath);
    settings.setRecordingPathName(dir.path() + QStringLiteral("/rec"));
    settings.archive();
    const QString root = RecordFilePaths::rootFolder(settings.recordingPathName());

    ImmediateStreams streams;
    RecordCenter::Environment environment;
    environment.streams = &streams;
    environment.database = &db;
    environment.settingsPath = settingsPath;
    environment.notice = [](const QString&, const QString&) {};
    RecordCenter centre(environment);

    std::vector<double> ratios;
    std::vector<double> cpuPerMiB;
    for (int r = 0; r < kRounds; ++r) {
        QDir(root).removeRecursively();
        settle(dir.path());
        const Round round = recordRound(centre, streams, channels, root);
        if (round.bytes <= 0 || round.seconds <= 0)
            return 1;
        settle(dir.path());
        const double plainSeconds = plainRound(dir.path(), round.bytes);
        if (qEnvironmentVariableIsSet("KOV_BENCH_VERBOSE"))
            std::fprintf(stderr, "record %.3f s, plain %.3f s, %lld bytes\n", round.seconds, plainSeconds,
                static_cast<long long>(round.bytes));
        if (plainSeconds <= 0)
            return 1;
        const double recordRate = double(round.bytes) / round.seconds;
        const double plainRate = double(round.bytes) / plainSeconds;
        ratios.push_back(recordRate / plainRate);
        cpuPerMiB.push_back(round.cpuSeconds * 1000.0 / (double(round.bytes) / double(1 << 20)));
    }
    QDir(root).removeRecursively();
    std::printf("record80_throughput_ratio: %.3f\n", median(ratios));
    std::printf("record80_cpu_ms_per_mib: %.3f\n", median(cpuPerMiB));
    return 0;
}
