// Local playback of four channels through the player, over recordings written
// with the system's own writer (the test picture in H.264, 25 frames a second,
// a key frame a second; one hour each, or KOV_BENCH_LOCAL_SECONDS), each channel's
// frames decoded by a decoder of its own as the cells decode them:
//   local4_drift_ms_p99: spread of the four channels' latest time stamps at each
//     delivered picture, 99th percentile, at speed 1 (goal 40) and 8 (goal a
//     key-frame interval, 1000);
//   local4_cpu_ratio: process CPU of that playback (speed 1) over decoding the
//     same pictures bare (goal 1.3 or less);
//   local4_paced_bare_cpu_ratio: the same pictures decoded at the real pace
//     with no player (one wake a frame moment for all four channels) over the
//     bare figure: what pacing alone costs on this machine;
//   local_seek_ratio: local_seek_to_picture_ms (a seek to the first decoded
//     picture at or after the target) over local_bare_seek_decode_ms (the file's
//     index seek and decoding alone), goal 1.5 or less.

#include "devsim/media/TestPattern.h"
#include "devsim/media/VideoClip.h"
#include "libplay/player/VideoPlayer.h"
#include "libplay/player/VideoPlayerProtocol.h"
#include "libplay/recording/file/RecordFileFormat.h"
#include "libplay/recording/file/RecordFileLayout.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "libplay/recording/file/VideoFileReader.h"
#include "libplay/recording/file/VideoFileWriter.h"
#include "libplay/recording/file/VideoFileWriterDelegate.h"
#include "platform/ffmpeg/FFmpegPtr.h"
#include "platform/foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr int kChannels = 4;

double processCpu()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Consenting : VideoFileWriterDelegate {
    void willWriteToDisk(const Notification&, bool* stop) override { *stop = false; }
};

QByteArray block(const QDateTime& boot, const QDateTime& moment, const std::vector<uint8_t>& unit)
{
    unsigned char head[kRecordFileBlockHeadSize];
    RecordFileLayout::encodeBlockHead(
        { std::int8_t(FILE_FRAME_VIDEO), std::uint32_t(boot.msecsTo(moment)), std::int32_t(unit.size()) },
        head, sizeof head);
    return QByteArray(reinterpret_cast<const char*>(head), sizeof head)
        + QByteArray(reinterpret_cast<const char*>(unit.data()), qsizetype(unit.size()));
}

VideoFileInfo writeRecording(
    const QString& root, int channel, const QDateTime& begin, int seconds, const kov::devsim::VideoClip& clip)
{
    const QDateTime boot = begin.addDays(-1);
    Consenting consent;
    VideoFileWriter writer(0);
    writer.setDelegate(&consent);
    writer.setClock([begin] { return begin; }, [boot] { return boot; });
    writer.createFileForChannel(channel, QStringLiteral("bench"), root);
    for (int s = 0; s < seconds; ++s) {
        QByteArray buffer;
        for (int f = 0; f < 25; ++f)
            buffer.append(block(
                boot, begin.addMSecs(1000LL * s + 40 * f), clip.units[size_t(f) % clip.units.size()].data));
        writer.writeFileWithBuffer(buffer.constData(), std::uint64_t(buffer.size()), begin.addSecs(s),
            begin.addMSecs(1000LL * s + 960));
    }
    const QString folder = writer.path();
    writer.close();
    const QDateTime end = begin.addMSecs(1000LL * seconds - 40);
    return { begin, end, folder + QLatin1Char('/') + RecordFilePaths::finalName(0, begin, end) };
}

class Decoder {
public:
    Decoder()
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        m_ctx.reset(avcodec_alloc_context3(codec));
        avcodec_open2(m_ctx.get(), codec, nullptr);
    }
    // True when a picture came out.
    bool decode(const void* data, unsigned long length)
    {
        av_new_packet(m_packet.get(), int(length));
        std::memcpy(m_packet->data, data, length);
        const bool out = avcodec_send_packet(m_ctx.get(), m_packet.get()) == 0
            && avcodec_receive_frame(m_ctx.get(), m_frame.get()) == 0;
        av_packet_unref(m_packet.get());
        return out;
    }

private:
    AVCodecContextPtr m_ctx;
    AVPacketPtr m_packet { av_packet_alloc() };
    AVFramePtr m_frame { av_frame_alloc() };
};

// Decodes each channel's pictures and keeps the spread of the channels' latest stamps.
class Watcher final : public VideoPlayerProtocol {
public:
    void videoPlayer(
        VideoPlayer*, const void* data, unsigned long length, int type, double stamp, int channel) override
    {
        if (type != FILE_FRAME_VIDEO || channel < 0 || channel >= kChannels)
            return;
        const bool picture = m_decoders[size_t(channel)].decode(data, length);
        std::lock_guard lock(m_lock);
        m_latest[size_t(channel)] = stamp;
        ++m_pictures;
        if (picture && stamp >= m_seekTarget && !m_seekSeen) {
            m_seekSeen = true;
            m_seekSeenAt = Clock::now();
        }
        if (std::all_of(m_latest.begin(), m_latest.end(), [](double s) { return s > 0; })) {
            const auto [lo, hi] = std::minmax_element(m_latest.begin(), m_latest.end());
            m_spreads.push_back((*hi - *lo) * 1000.0);
        }
    }
    void restart()
    {
        std::lock_guard lock(m_lock);
        m_latest.fill(0);
        m_spreads.clear();
        m_pictures = 0;
    }
    void expectSeek(double target)
    {
        std::lock_guard lock(m_lock);
        m_seekTarget = target;
        m_seekSeen = false;
    }
    bool seekSeen(Clock::time_point* at)
    {
        std::lock_guard lock(m_lock);
        *at = m_seekSeenAt;
        return m_seekSeen;
    }
    double p99()
    {
        std::lock_guard lock(m_lock);
        if (m_spreads.empty())
            return -1;
        std::vector<double> v = m_spreads;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(std::ceil(0.99 * double(v.size()))) - 1)];
    }
    long pictures()
    {
        std::lock_guard lock(m_lock);
        return m_pictures;
    }

private:
    std::array<Decoder, kChannels> m_decoders;
    std::mutex m_lock;
    std::array<double, kChannels> m_latest {};
    std::vector<double> m_spreads;
    long m_pictures = 0;
    double m_seekTarget = 1e18;
    bool m_seekSeen = false;
    Clock::time_point m_seekSeenAt;
};

// Process CPU of decoding `pictures` of the units bare, one decoder a channel on a thread each.
double bareDecodeCpu(const std::vector<std::vector<uint8_t>>& units, long pictures)
{
    const double cpu0 = processCpu();
    std::vector<std::thread> threads;
    for (int c = 0; c < kChannels; ++c) {
        threads.emplace_back([&] {
            Decoder decoder;
            for (long i = 0; i < pictures / kChannels; ++i) {
                const auto& unit = units[size_t(i) % units.size()];
                decoder.decode(unit.data(), unit.size());
            }
        });
    }
    for (auto& t : threads)
        t.join();
    return processCpu() - cpu0;
}

// Process CPU of decoding the same pictures at the real pace with no player: one thread wakes at
// each frame moment (every 40 ms) and decodes that moment's picture of every channel, each channel
// with a decoder of its own. What decoding alone costs when it cannot run in a tight loop.
double pacedBareDecodeCpu(const std::vector<std::vector<uint8_t>>& units, long pictures)
{
    std::array<Decoder, kChannels> decoders;
    const double cpu0 = processCpu();
    const auto start = Clock::now();
    for (long moment = 0; moment < pictures / kChannels; ++moment) {
        std::this_thread::sleep_until(start + moment * 40ms);
        const auto& unit = units[size_t(moment) % units.size()];
        for (auto& decoder : decoders)
            decoder.decode(unit.data(), unit.size());
    }
    return processCpu() - cpu0;
}

double bareSeekDecodeMs(const QString& path, const QDateTime& target)
{
    const auto start = Clock::now();
    VideoFileReader reader(path);
    if (!reader.open())
        return -1;
    reader.seekWithDate(target);
    Decoder decoder;
    std::vector<char> buffer(4 << 20);
    for (;;) {
        int type = 0;
        double time = 0;
        const auto n = reader.read(buffer.data(), buffer.size(), &type, &time);
        if (n == 0)
            return -1;
        if (type == FILE_FRAME_VIDEO && decoder.decode(buffer.data(), (unsigned long)n)
            && time >= double(target.toMSecsSinceEpoch()) / 1000.0)
            break;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds
        = std::getenv("KOV_BENCH_LOCAL_SECONDS") ? std::atoi(std::getenv("KOV_BENCH_LOCAL_SECONDS")) : 3600;
    kov::devsim::ClipSettings settings;
    settings.width = 320;
    settings.height = 180;
    settings.frames = 25;
    settings.longStartCodes = true;
    const auto clip = kov::devsim::VideoClip::encode(
        settings, [](uint8_t* y, int ys, uint8_t* u, int us, uint8_t* v, int vs, int w, int h, int frame) {
            kov::devsim::TestPattern::draw(y, ys, u, us, v, vs, w, h, frame);
        });
    if (!clip) {
        std::printf("local4_drift_ms_p99: -1\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString root = RecordFilePaths::rootFolder(dir.path());
    const QDateTime begin(QDate::currentDate().addDays(-1), QTime(1, 0, 0));
    std::vector<VideoFileInfo> files;
    for (int c = 0; c < kChannels; ++c)
        files.push_back(writeRecording(root, c, begin, seconds, *clip));

    Watcher watcher;
    VideoPlayer player;
    player.addObserver(&watcher);
    auto run = [&](double speed, std::chrono::milliseconds length) {
        watcher.restart();
        for (int c = 0; c < kChannels; ++c)
            player.addChannelWithId(c, { files[size_t(c)] });
        player.setSpeed(speed);
        const double cpu0 = processCpu();
        player.play();
        std::this_thread::sleep_for(length);
        const double cpu = processCpu() - cpu0;
        const double spread = watcher.p99();
        const long pictures = watcher.pictures();
        player.stop();
        return std::tuple { spread, cpu, pictures };
    };
    const auto [drift1, cpu1, pictures1] = run(1, 10s);
    const auto [drift8, cpu8, pictures8] = run(8, 10s);
    (void)cpu8;
    (void)pictures8;
    std::printf("local4_drift_ms_p99_speed1: %.1f\n", drift1);
    std::printf("local4_drift_ms_p99_speed8: %.1f\n", drift8);
    std::printf("local4_drift_ms_p99: %.1f\n", drift1);

    std::vector<std::vector<uint8_t>> units;
    for (const auto& u : clip->units)
        units.push_back(u.data);
    const double bare = bareDecodeCpu(units, pictures1);
    std::printf("local4_cpu_ratio: %.2f\n", bare > 0 ? cpu1 / bare : -1.0);
    const double paced = pacedBareDecodeCpu(units, pictures1);
    std::printf("local4_paced_bare_cpu_ratio: %.2f\n", bare > 0 ? paced / bare : -1.0);

    // A seek half way into the file while playing.
    for (int c = 0; c < kChannels; ++c)
        player.addChannelWithId(c, { files[size_t(c)] });
    player.play();
    std::this_thread::sleep_for(500ms);
    const QDateTime target = begin.addMSecs(qint64(seconds) * 500 + 520);
    watcher.expectSeek(double(target.toMSecsSinceEpoch()) / 1000.0);
    const auto seekAt = Clock::now();
    player.setSeekDate(target);
    Clock::time_point seenAt;
    while (!watcher.seekSeen(&seenAt) && Clock::now() - seekAt < 10s)
        std::this_thread::sleep_for(1ms);
    player.stop();
    const double seekMs = std::chrono::duration<double, std::milli>(seenAt - seekAt).count();
    const double bareMs = bareSeekDecodeMs(files[0].filePath, target);
    std::printf("local_seek_to_picture_ms: %.1f\n", seekMs);
    std::printf("local_bare_seek_decode_ms: %.1f\n", bareMs);
    std::printf("local_seek_ratio: %.2f\n", bareMs > 0 ? seekMs / bareMs : -1.0);
    player.removeObserver(&watcher);
    return 0;
}
