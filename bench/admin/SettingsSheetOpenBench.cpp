// Opening a recorder's settings sheet while the recorder answers its device information
// 2000 ms late (the capability filter waits for it): the longest stall of the main thread,
// measured as the largest gap between the ticks of a 1 ms timer, from before the sheet is
// made until its first group's panes are shown. Three openings; the worst counts. The same
// figure for showing a bare window of the same size is printed beside it as the reference.

#include "bench/support/FigureOutput.h"
#include "bench/support/MainThreadStall.h"
#include "bench/support/SimulatedRecorder.h"

#include "admin/DeviceSettingPaneList.h"
#include "admin/DeviceSettingSheetController.h"
#include "admin/SettingViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr auto kDeviceInfoDelay = std::chrono::milliseconds(2000);
constexpr int kOpenings = 3;
constexpr int kLimitMs = 20000; // an opening that never shows its panes
constexpr int kReferenceShowMs = 300;

const char* kDeviceSet = R"({ "devices": [
    { "kind": "recorder", "name": "NVR", "modelName": "QR4420XB", "address": "127.0.0.1", "channels": 16 } ] })";

// A pane with a few controls, standing in for every class of the recorder's list.
class BenchPane : public SettingViewController {
public:
    using SettingViewController::SettingViewController;
    QString description() const override { return nibName(); }
    std::uint64_t option() const override { return SVCOptionRefresh | SVCOptionSave; }

protected:
    void loadView() override
    {
        auto* layout = new QVBoxLayout(this);
        auto* caption = new QLabel(QStringLiteral("Channel"), this);
        auto* popup = new QComboBox(this);
        setChnLabel(caption);
        setChnBtn(popup);
        layout->addWidget(caption);
        layout->addWidget(popup);
        layout->addStretch(1);
    }
};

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
    simulated.device().setDelay(kov::wire::Operation::GetDevInfo, kDeviceInfoDelay);
    for (const auto& group :
        DeviceSettingPaneList::read(DeviceSettingPaneList::resourceForDeviceType(DeviceTypeNVR),
            [](const QString&) { return true; })) {
        for (const auto& item : group.items)
            SettingPaneRegistry::shared().registerClass<BenchPane>(item.className);
    }

    // The same loop around showing a bare window of the sheet's size: what any window costs.
    double reference = 0;
    for (int i = 0; i < kOpenings; ++i) {
        std::unique_ptr<QDialog> window;
        QElapsedTimer shown;
        const double stall = bench::longestStallMs(
            [&] {
                window = std::make_unique<QDialog>();
                window->resize(860, 560);
                window->show();
                shown.start();
            },
            // Long enough for its first paint.
            [&] { return window && shown.elapsed() > kReferenceShowMs; }, kLimitMs);
        reference = std::max(reference, stall);
    }

    double worst = 0;
    {
        DispatchCenter center(TarvexApi::real(), GatewayClock::system());
        const auto recorder = simulated.logIn(center, 16);
        if (!recorder)
            return 1;
        for (int i = 0; i < kOpenings; ++i) {
            std::unique_ptr<DeviceSettingSheetController> sheet;
            const double stall = bench::longestStallMs(
                [&] {
                    sheet = std::make_unique<DeviceSettingSheetController>(
                        DeviceSettingSheetController::kNibName, recorder, center);
                    sheet->show();
                },
                [&] {
                    return sheet && sheet->tabView()->count() > 0
                        && SettingViewController::requestsInFlight() == 0;
                },
                kLimitMs);
            worst = std::max(worst, stall);
            sheet.reset();
        }
        center.endConfigDevice(recorder.get());
        while (DeviceSettingSheetController::filtersInFlight() > 0
            || SettingViewController::requestsInFlight() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    simulated.stop();

    output.figures();
    std::printf("settings_sheet_open_main_block_ms: %.1f\n", worst);
    std::printf("settings_sheet_open_reference_window_ms: %.1f\n", reference);
    std::fflush(stdout);
    return 0;
}
