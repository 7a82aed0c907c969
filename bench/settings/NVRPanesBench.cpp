// The recorder encoding pane and the image and infrared pane over an in-process simulated
// recorder:
// - nvr_pane_main_block_ms: the longest stall of the main thread (the largest gap between
//   the ticks of a 1 ms timer) while the encoding pane fetches and the image pane loads,
//   every reply of theirs 300 ms late, after a first pane of the kind was shown (as the
//   program has shown windows before);
// - a 100-step brightness drag over 1 s, each colour write 50 ms late:
//   nvr_color_writes_per_step, the writes the recorder received per step, and
//   nvr_color_settle_ratio, the time from the last step until the recorder holds the last
//   value over the round trip of one colour write measured in the same run.

#include "bench/support/FigureOutput.h"
#include "bench/support/MainThreadStall.h"
#include "bench/support/SimulatedRecorder.h"

#include "admin/SettingViewController.h"
#include "settings/recorder/NVREncodingParamViewController.h"
#include "settings/recorder/NVRImageAndInfaredLight.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using kov::devsim::ConfigAccess;
using namespace std::chrono_literals;

constexpr auto kReplyDelay = 300ms;
constexpr auto kWriteDelay = 50ms;
constexpr int kSteps = 100;
constexpr int kStepMs = 10;
constexpr int kLimitMs = 30000;

const char* kDeviceSet = R"({ "devices": [
    { "kind": "recorder", "name": "NVR", "modelName": "QR4420XB", "address": "127.0.0.1", "channels": 8,
      "cameras": [ { "channel": 0, "name": "Door", "address": "127.0.0.1" } ] } ] })";

// Runs the main loop until `done` answers true (or the limit passed); the milliseconds it took.
double runUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < kLimitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return double(clock.nsecsElapsed()) / 1e6;
}

void settle()
{
    runUntil([] { return SettingViewController::requestsInFlight() == 0; });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::FigureOutput output;
    if (!output.ok())
        return 1;

    bench::SimulatedRecorder simulated;
    if (!simulated.start(kDeviceSet))
        return 1;
    auto& recorder = simulated.device();

    double stall = 0;
    double writesPerStep = 0;
    double settleRatio = 0;
    {
        DispatchCenter center(TarvexApi::real(), GatewayClock::system());
        const auto device = simulated.logIn(center, 8);
        if (!device)
            return 1;
        const auto make = [&](auto pane) {
            pane->setDevice(device);
            pane->setDispatchCenter(&center);
            return pane;
        };

        // A first window of the kind, as the program has shown windows before a pane opens:
        // the style's and fonts' first use is no pane's work.
        {
            NVREncodingParamViewController warmUp;
            warmUp.view()->show();
            runUntil([&] { return warmUp.isVisible(); });
            QElapsedTimer painted;
            painted.start();
            runUntil([&] { return painted.elapsed() > 100; });
        }

        // Slow replies: the main thread only waits.
        recorder.setDelay(kov::wire::Operation::GetDevInfo, kReplyDelay);
        for (int code :
            { NVR_CFG_STREAM_PARAM, NVR_CFG_STREAM_ABILITY, NVR_CFG_CHANNEL_INFO, NVR_CFG_COLOR, NVR_CFG_IR })
            recorder.delayConfig(code, ConfigAccess::Read, kReplyDelay);
        std::unique_ptr<NVREncodingParamViewController> encoding;
        std::unique_ptr<NVRImageAndInfaredLight> image;
        stall = bench::longestStallMs(
            [&] {
                // Each pane is made and shown in a tick of its own, as the sheet shows one tab
                // at a time.
                encoding = make(std::make_unique<NVREncodingParamViewController>());
                encoding->view()->show();
                encoding->fetch();
                QTimer::singleShot(0, [&] {
                    image = make(std::make_unique<NVRImageAndInfaredLight>());
                    image->view()->show();
                });
            },
            [&] { return image && SettingViewController::requestsInFlight() == 0; }, kLimitMs);
        recorder.clearConfigSteering();
        recorder.setDelay(kov::wire::Operation::GetDevInfo, 0ms);
        encoding.reset();

        // One colour write's round trip, then the drag.
        recorder.delayConfig(NVR_CFG_COLOR, ConfigAccess::Write, kWriteDelay);
        QSlider* slider = image->hsBrightness();
        const auto holds = [&](int value) {
            return recorder.recorderValue(NVR_CFG_COLOR, 0, "brightness") == std::to_string(value);
        };
        slider->setValue(1);
        const double roundTrip = runUntil([&] { return holds(1); });
        settle();
        const size_t before = recorder.writes().size();
        int step = 0;
        QElapsedTimer lastStep;
        QTimer steps;
        steps.setTimerType(Qt::PreciseTimer);
        QObject::connect(&steps, &QTimer::timeout, [&] {
            slider->setValue(++step);
            if (step == kSteps) {
                lastStep.start();
                steps.stop();
            }
        });
        steps.start(kStepMs);
        runUntil([&] { return step == kSteps; });
        runUntil([&] { return holds(kSteps); });
        const double settled = double(lastStep.nsecsElapsed()) / 1e6;
        settle();
        writesPerStep = double(recorder.writes().size() - before) / kSteps;
        settleRatio = roundTrip > 0 ? settled / roundTrip : 0;
        image.reset();
        settle();
        center.endConfigDevice(device.get());
    }
    simulated.stop();

    output.figures();
    std::printf("nvr_pane_main_block_ms: %.1f\n", stall);
    std::printf("nvr_color_writes_per_step: %.2f\n", writesPerStep);
    std::printf("nvr_color_settle_ratio: %.2f\n", settleRatio);
    std::fflush(stdout);
    return 0;
}
