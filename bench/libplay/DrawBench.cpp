// Drawing: 64 video layers in one window, each bound to a port playing at 25
// frames a second. Prints the main thread's processor time over wall time,
// with the redraws coalesced to one pass per frame interval (a shared clock
// marks the layers whose port made a new picture) and, for comparison, with
// one redraw request per decoded picture.

#include "bench/libplay/BenchSupport.h"
#include "bench/support/EventLoopWait.h"
#include "libplay/AVPlay.h"
#include "libplay/VidGridLayer/AVPLAYLayer.h"

#include <QApplication>
#include <QGridLayout>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

using namespace benchsupport;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the same grid of playing ports twice through run(), once for each way of requesting
// redraws. A feeder thread hands coded frames to the ports, the decode callback marks a tile or
// posts an update, and the main thread's event loop does the painting. Processor time is read from
// the main thread's own clock, so the feeder's work is not in the result. The ports hold raw
// pointers to the tiles, so they are stopped before run() returns.
constexpr int kLayers = 64;
constexpr double kFps = 25.0;
constexpr double kWarmupSeconds = 2.0;
constexpr double kMeasureSeconds = 8.0;

// Time the main thread spends in the layers' own drawing.
double g_paintCpu = 0;

// The thread clock leaves out time spent blocked or preempted. Qt paints widgets on the main
// thread, where run() also reads g_paintCpu, so a plain double is enough.
class TimedLayer : public AVPLAYLayer {
public:
    using AVPLAYLayer::AVPLAYLayer;

protected:
    void paintGL() override
    {
        const double t0 = threadCpu();
        AVPLAYLayer::paintGL();
        g_paintCpu += threadCpu() - t0;
    }
};

// The flag is atomic because the decode callback sets it while the main thread clears it. The
// other fields are set before the port starts and stay unchanged while it plays.
struct Tile {
    AVPLAYLayer* layer = nullptr;
    std::atomic<bool> fresh { false };
    bool perPicture = false;
};

void onDecode(int, void* user)
{
    auto* tile = static_cast<Tile*>(user);
    if (tile->perPicture) {
        // A widget may be updated only from the main thread, so the request is queued to the
        // layer's thread.
        QMetaObject::invokeMethod(
            tile->layer, [layer = tile->layer] { layer->update(); }, Qt::QueuedConnection);
        return;
    }
    // Pictures decoded between two clock ticks collapse into one redraw.
    tile->fresh = true;
}

// Plays every port for warm-up plus measurement; answers main-thread cores.
double run(QApplication& app, const CameraClip& clip, bool perPicture, long& paints, double& layerCores)
{
    QWidget window;
    window.resize(1280, 720);
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(2);
    grid->setContentsMargins(1, 1, 1, 1);
    // Sized once and never grown: the ports keep addresses of the elements.
    std::vector<Tile> tiles(kLayers);
    for (int i = 0; i < kLayers; ++i) {
        tiles[size_t(i)].layer = new TimedLayer(&window);
        tiles[size_t(i)].perPicture = perPicture;
        grid->addWidget(tiles[size_t(i)].layer, i / 8, i % 8);
    }
    window.show();
    for (int i = 0; i < kLayers; ++i) {
        AVPLAY_SetPlayType(i, AVPLAY_PLAYTYPE_REALTIME);
        AVPLAY_Play(i, nullptr, nullptr, &onDecode, &tiles[size_t(i)]);
        tiles[size_t(i)].layer->setPort(i);
    }
    QTimer clock;
    clock.setInterval(int(1000.0 / kFps));
    QObject::connect(&clock, &QTimer::timeout, [&] {
        for (auto& t : tiles) {
            // Reading and clearing in one step keeps a mark set in between from being lost.
            if (t.fresh.exchange(false))
                t.layer->update();
        }
    });
    if (!perPicture)
        clock.start();

    std::atomic<bool> stop { false };
    std::thread feeder([&] {
        const auto begin = Clock::now();
        const auto period = std::chrono::duration<double>(1.0 / kFps);
        for (int k = 0; !stop; ++k) {
            for (int p = 0; p < kLayers && !stop; ++p) {
                // Port p gets frame k at (k + p / 64) * 40 ms, so port 32 gets frame 1 at 60 ms.
                // Due times count from begin, so late wake-ups do not add up.
                std::this_thread::sleep_until(
                    begin + std::chrono::duration_cast<Clock::duration>(period * (k + double(p) / kLayers)));
                const auto& f = clip.frames[size_t(k) % clip.frames.size()];
                AVPLAY_InputVideoData(p, f.data(), f.size(), 0);
            }
        }
    });
    // The main thread has to keep handling events while it waits, or neither clock ticks nor
    // paints would happen.
    auto spin = [](double seconds) { bench::runFor(std::chrono::milliseconds(std::lround(seconds * 1000))); };
    spin(kWarmupSeconds);
    long paints0 = 0;
    for (auto& t : tiles)
        paints0 += t.layer->displayCount();
    const double cpu0 = threadCpu();
    const double wall0 = wallSeconds();
    const double paint0 = g_paintCpu;
    spin(kMeasureSeconds);
    const double cores = (threadCpu() - cpu0) / (wallSeconds() - wall0);
    layerCores = (g_paintCpu - paint0) / (wallSeconds() - wall0);
    // Starting from minus the warm-up count leaves the difference: 3200 paints before and 16000
    // after give 12800, or 1600 a second over 8 s.
    paints = -paints0;
    for (auto& t : tiles)
        paints += t.layer->displayCount();
    // The feeder ends first, so no frame is handed to a port that has been stopped.
    stop = true;
    feeder.join();
    clock.stop();
    for (int i = 0; i < kLayers; ++i)
        AVPLAY_Stop(i);
    app.processEvents();
    return cores;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto clip = cameraClip();
    if (clip.frames.empty()) {
        std::fprintf(stderr, "no H.264 encoder\n");
        return 1;
    }
    AVPLAY_Init();
    long paints = 0;
    double layerCores = 0;
    const double coalesced = run(app, clip, false, paints, layerCores);
    std::printf("draw64_main_thread_cores: %.3f\n", coalesced);
    std::printf("draw64_layer_paint_cores: %.3f\n", layerCores);
    std::printf("draw64_layer_paints_per_s: %.0f\n", double(paints) / kMeasureSeconds);
    // This run overwrites paints and layerCores, so the first run's values are printed before it.
    const double perPicture = run(app, clip, true, paints, layerCores);
    std::printf("draw64_per_picture_main_thread_cores: %.3f\n", perPicture);
    std::printf("draw64_per_picture_layer_paints_per_s: %.0f\n", double(paints) / kMeasureSeconds);
    AVPLAY_Cleanup();
    return 0;
}
