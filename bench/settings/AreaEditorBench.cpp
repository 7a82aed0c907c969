// An open privacy-mask editor (its video layer with four masks over it) against a bare
// video layer of the same size, each drawing one port that plays the simulated camera's
// picture at 25 frames a second, in one run: the main thread's processor time per
// picture of the editor over that of the bare layer, and the overlay's repaints that
// 100 pictures cause without pointer input.
//
//   editor_frame_cost_ratio: main-thread time per live picture, editor / bare layer (goal <= 1.3)
//   editor_overlay_paints_per_100_frames: overlay repaints per 100 pictures (goal 0)

#include "bench/libplay/BenchSupport.h"
#include "bench/support/BenchTiming.h"

#include "settings/camera/editors/PrivacyCoverEditView.h"
#include "settings/camera/editors/PrivacyCoverEditWindowController.h"

#include "libplay/AVPlay.h"
#include "libplay/VidGridLayer/AVPLAYLayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace benchsupport;

namespace {

constexpr double kFps = 25.0;
constexpr double kWarmupSeconds = 1.5;
constexpr double kMeasureSeconds = 6.0;
constexpr int kRounds = 2;

// What the main thread does with each decoded picture of the port.
std::function<void()> g_render;
std::atomic<long> g_pictures { 0 };
QObject* g_context = nullptr;

void decoded(int, void*)
{
    QMetaObject::invokeMethod(
        g_context,
        [] {
            ++g_pictures;
            if (g_render)
                g_render();
        },
        Qt::QueuedConnection);
}

void runFor(QApplication& app, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        app.processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool exposed(QWidget& window, QApplication& app)
{
    window.show();
    for (int i = 0; i < 500 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i) {
        app.processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return window.windowHandle() && window.windowHandle()->isExposed();
}

// Main-thread seconds per picture while `render` draws each one.
double costPerPicture(QApplication& app, const std::function<void()>& render)
{
    g_render = render;
    runFor(app, kWarmupSeconds);
    const long before = g_pictures.load();
    const double cpu0 = threadCpu();
    runFor(app, kMeasureSeconds);
    const double cpu = threadCpu() - cpu0;
    const long pictures = g_pictures.load() - before;
    g_render = nullptr;
    return pictures > 0 ? cpu / double(pictures) : 0;
}

OsdMaskArea fourMasks()
{
    OsdMaskArea a {};
    const std::int32_t corners[4][4] = { { 500, 500, 2000, 2000 }, { 2500, 500, 4000, 2000 },
        { 5000, 500, 6500, 2000 }, { 500, 6000, 9000, 9500 } };
    for (int i = 0; i < 4; ++i)
        a.x1[i] = corners[i][0], a.y1[i] = corners[i][1], a.x2[i] = corners[i][2], a.y2[i] = corners[i][3];
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QObject context;
    g_context = &context;
    const CameraClip clip = cameraClip();
    if (clip.frames.empty() || !AVPLAY_Init()) {
        std::fprintf(stderr, "no clip or no media engine\n");
        return 1;
    }
    const int port = AVPLAY_FreePort();
    if (!AVPLAY_Play(port, nullptr, nullptr, &decoded, nullptr)) {
        std::fprintf(stderr, "the port does not start\n");
        return 1;
    }
    AVPLAY_SetPlayType(port, AVPLAY_PLAYTYPE_REALTIME);
    std::atomic<bool> feeding { true };
    std::thread feeder([&] {
        const auto interval = std::chrono::duration<double>(1.0 / kFps);
        auto next = std::chrono::steady_clock::now();
        for (size_t i = 0; feeding; ++i) {
            const auto& frame = clip.frames[i % clip.frames.size()];
            AVPLAY_InputVideoData(port, frame.data(), frame.size(), 0);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
            std::this_thread::sleep_until(next);
        }
    });

    AVPLAYLayer bare;
    bare.resize(
        PrivacyCoverEditWindowController::kPictureWidth, PrivacyCoverEditWindowController::kPictureHeight);
    PrivacyCoverEditWindowController editor(
        QStringLiteral("PrivacyCoverEditWindowController"), 1, fourMasks());
    int result = 0;
    if (!exposed(bare, app) || !exposed(editor, app)) {
        std::fprintf(stderr, "no display\n");
        result = 1;
    } else {
        bare.setPort(port);
        editor.setPort(port);
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round) {
            const double bareCost = costPerPicture(app, [&] { bare.update(); });
            const double editorCost = costPerPicture(app, [&] { editor.render(); });
            if (bareCost > 0)
                ratios.push_back(editorCost / bareCost);
        }
        // 100 pictures into the open editor, with no pointer input.
        PrivacyCoverEditView* overlay = editor.privacyCoverEditView();
        runFor(app, 0.5);
        const int paints0 = overlay->paintCount();
        const long pictures0 = g_pictures.load();
        g_render = [&] {
            if (g_pictures.load() - pictures0 <= 100)
                editor.render();
        };
        while (g_pictures.load() - pictures0 < 100)
            runFor(app, 0.1);
        runFor(app, 0.3);
        g_render = nullptr;
        const int paints = overlay->paintCount() - paints0;
        std::printf("editor_frame_cost_ratio: %.3f\n", ratios.empty() ? 0.0 : bench::median(ratios));
        std::printf("editor_overlay_paints_per_100_frames: %d\n", paints);
    }
    feeding = false;
    feeder.join();
    AVPLAY_Stop(port);
    AVPLAY_Cleanup();
    return result;
}
