#include "core/shell/KOVAppDelegate.h"

#include "admin/AddDeviceSheetController.h"
#include "core/db/KOVDatabase.h"
#include "core/model/DatabaseOperation.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/shell/ProcessorUsage.h"
#include "core/shell/ShellServices.h"
#include "libplay/recording/RecordingNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTimer>

#include <cstdio>

// The status bar's resource display, the recording plan scan and the automatic
// device search.

namespace {

const QString kMacAddressColumn = QStringLiteral("mac_address");
// Shown in place of a value that cannot be read.
const QString kNoValue = QStringLiteral("—");

QString percentText(double value) { return QString::asprintf("%.2f%%", value); }

} // namespace

bool KOVAppDelegate::isApplicationModalWindowUp()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->isVisible() && window->windowModality() == Qt::ApplicationModal)
            return true;
    }
    return false;
}

void KOVAppDelegate::startTimers()
{
    if (!m_processorUsage) {
        m_processorUsage = std::make_unique<ProcessorUsage>(
            [services = m_services.get()] { return services->processorTicks(); });
    }
    const auto make
        = [this](QTimer*& timer, std::chrono::milliseconds interval, void (KOVAppDelegate::*slot)()) {
              if (!timer) {
                  timer = new QTimer(this);
                  timer->setInterval(interval);
                  connect(timer, &QTimer::timeout, this, slot);
              }
              timer->start();
              (this->*slot)(); // once at once: the status bar, the scan and the search begin now
          };
    make(m_sysInfoTimer, m_timings.resourceInterval, &KOVAppDelegate::updateResUsageAction);
    make(m_scheduledRecordScanTimer, m_timings.recordScanInterval, &KOVAppDelegate::scheduledRecordScan);
    make(m_autoSearchTimer, m_timings.searchInterval, &KOVAppDelegate::autoSearchAction);
}

std::optional<double> KOVAppDelegate::cpuUsage()
{
    if (!m_processorUsage)
        return std::nullopt;
    const std::optional<double> usage = m_processorUsage->sample();
    if (!usage && !m_processorLoadFailed) {
        // Once per spell of failures: the display ticks every second.
        std::fprintf(stderr, "Error!\n");
        std::fflush(stderr);
    }
    m_processorLoadFailed = !usage;
    return usage;
}

void KOVAppDelegate::updateResUsageAction()
{
    // Qt fires timers inside modal loops too; the display waits for the modal window.
    if (!m_window || isApplicationModalWindowUp())
        return;
    const std::optional<double> cpu = cpuUsage();
    m_window->cpuUsageProgressBar()->setValue(cpu ? int(*cpu * KOVMainWindow::kGaugeScale) : 0);
    m_window->cpuUsageValue()->setText(cpu ? percentText(*cpu) : kNoValue);
    const double disk = m_services->diskUsage();
    m_window->diskUsageProgressBar()->setValue(int(disk * KOVMainWindow::kGaugeScale));
    m_window->diskUsageValue()->setText(percentText(disk));
}

void KOVAppDelegate::scheduledRecordScan()
{
    // Never skipped: a plan must start, and loop recording free the disk, even while
    // an alert or the preferences are open.
    m_services->scanRecordingPlans();
}

void KOVAppDelegate::autoSearchAction()
{
    if (isApplicationModalWindowUp() || m_searchRunning)
        return;
    const KOVBasicSetting setting(m_services->settingsPath());
    if (!(setting.options() & BasicSettingOptionAutoSearch))
        return;
    m_searchRunning = true;
    QPointer<KOVAppDelegate> self(this);
    m_services->searchDevices(
        [self](QList<std::shared_ptr<CDevice>> found) {
            DispatchQueue::main().async([self, found] {
                if (self && !self->m_terminating)
                    self->addFoundDevices(found);
            });
        },
        [self] {
            DispatchQueue::main().async([self] {
                if (self)
                    self->m_searchRunning = false;
            });
        });
}

void KOVAppDelegate::addFoundDevices(const QList<std::shared_ptr<CDevice>>& found)
{
    KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
    QList<std::shared_ptr<CDevice>> kept;
    QSet<QString> seen;
    for (const auto& device : found) {
        if (!device)
            continue;
        device->serialNumber.clear();
        // A device without a MAC address would be added anew at every search; a
        // device that answered twice is added once.
        if (device->macAddress.isEmpty() || seen.contains(device->macAddress))
            continue;
        seen.insert(device->macAddress);
        if (!database.fetchDeviceWithEntity(kMacAddressColumn, device->macAddress))
            kept.append(device);
    }
    addDevices(kept);
}

void KOVAppDelegate::addDevices(const QList<std::shared_ptr<CDevice>>& devices)
{
    for (const auto& device : devices) {
        // All or nothing: a failed insertion left nothing to undo. A stored device
        // has its channels already.
        if (AddDeviceSheetController::insertDevice(device))
            announceAddedDevice(device);
    }
}

void KOVAppDelegate::announceAddedDevice(const std::shared_ptr<CDevice>& device)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kDatabaseChangedNotification), this,
        { { QString::fromLatin1(kDatabaseOperationKey),
              QVariant::fromValue(uint(DatabaseOperationDeviceAdded)) },
            { QString::fromLatin1(kDatabaseDeviceKey), QVariant::fromValue(device) } });
}
