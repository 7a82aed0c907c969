/*
 * Carries out the shell's requests by forwarding them to process-wide singletons, static helpers,
 * the media library and Qt. The only state kept in the object is the alarm controller, which lives
 * from startAlarmLinkage() to stopAlarmLinkage() or the object's own destruction.
 * redirectConsoleLog() swaps the descriptor behind standard error, and searchDevices() ties the
 * end of a search to the lifetime of its completion.
 */
#include "core/shell/ShellServices.h"

#include "admin/SystemSetting/PreferencePanel/YRPreferencePanelController.h"
#include "core/db/KOVDatabase.h"
#include "core/helpers/DatePattern.h"
#include "core/settings/KOVPathManager.h"
#include "core/settings/KOVVersionManager.h"
#include "gateway/DeviceNode.h"
#include "gateway/DispatchCenter.h"
#include "libplay/AVPlay.h"
#include "libplay/alarm/KOVAlarmController.h"
#include "libplay/recording/DiskManager.h"
#include "libplay/recording/RecordCenter.h"
#include "platform/host/Activity.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kActivityReason = QStringLiteral("video");
const QString kConsoleLogPattern = QStringLiteral("YYYY-MM-dd_HH:mm:ss");

// Runs `ended` when the last copy of the search's completion is gone, that is when
// the gateway's search task is over, whether it answered or not.
struct SearchEnd {
    std::function<void()> ended;
    ~SearchEnd()
    {
        if (ended)
            ended();
    }
};

} // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// KOVAlarmController, which the header only forward-declares.
ShellServices::ShellServices() = default;

ShellServices::~ShellServices() = default;

QString ShellServices::applicationVersion() { return KOVVersionManager::latestVersion(); }

QString ShellServices::settingsPath() { return KOVPathManager::kovConfPath(); }

// With the signal ignored, a write to a closed socket or pipe fails with EPIPE instead of ending
// the process.
void ShellServices::ignoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

void ShellServices::migrateDatabase() { KOVDatabase::sharedKOVDatabase().migration(); }

bool ShellServices::setStartupAtBoot(bool enabled)
{
    return YRPreferencePanelController::setStartupAtBoot(enabled);
}

void ShellServices::beginActivity() { Activity::begin(kActivityReason); }

void ShellServices::redirectConsoleLog()
{
    const QString folder = KOVPathManager::kovClientLogsDir();
    if (folder.isEmpty())
        return;
    const QString name = QStringLiteral("kovConsole(%1).log")
                             .arg(DatePattern::format(QDateTime::currentDateTime(), kConsoleLogPattern));
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
    // Opened first and then put in place, so that a file that cannot be opened
    // leaves standard error as it was.
    const int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Text still buffered goes to the old destination before the descriptor changes. dup2() does
    // not copy the close-on-exec flag, so child processes still inherit standard error.
    std::fflush(stderr);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

void ShellServices::initMediaEngine() { AVPLAY_Init(); }

void ShellServices::startAlarmLinkage()
{
    // A repeated call keeps the running controller; after stopAlarmLinkage() a call makes a new
    // one.
    if (!m_alarmController)
        m_alarmController = std::make_unique<KOVAlarmController>();
}

std::optional<std::vector<ProcessorTicks>> ShellServices::processorTicks()
{
    return HostStatistics::processorTicks();
}

double ShellServices::diskUsage() { return DiskManager::diskUsage(QStringLiteral("/")); }

void ShellServices::scanRecordingPlans()
{
    RecordCenter& centre = RecordCenter::sharedRecordCenter();
    centre.scanTasks();
    centre.loopRecord();
}

void ShellServices::searchDevices(
    std::function<void(QList<std::shared_ptr<CDevice>>)> found, std::function<void()> ended)
{
    // The completion's copies share this object, so `ended` runs on whichever thread drops the
    // last one. The local reference delays that at least until this call returns, and the copy
    // being run holds one too, which keeps `ended` after `found`.
    auto end = std::make_shared<SearchEnd>();
    end->ended = std::move(ended);
    DispatchCenter::searchDevicesWithCompletingHandle(
        [end, found = std::move(found)](QList<std::shared_ptr<CDevice>> devices) {
            if (found)
                found(std::move(devices));
        });
}

void ShellServices::testOnline(const CDevice& device)
{
    DispatchCenter::sharedDispatchCenter().testOnlineUseDevice(&device);
}

bool ShellServices::isDeviceOnline(int deviceId)
{
    // A device the gateway has no node for counts as offline.
    const auto node = DispatchCenter::sharedDispatchCenter().findNode(deviceId);
    return node && node->isOnline();
}

DispatchCenter& ShellServices::dispatchCenter() { return DispatchCenter::sharedDispatchCenter(); }

void ShellServices::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

// Returns to the caller; `status` becomes the result of exec() once the main loop unwinds.
void ShellServices::quitApplication(int status) { QCoreApplication::exit(status); }

void ShellServices::stopAlarmLinkage() { m_alarmController.reset(); }

void ShellServices::shutdownRecording() { RecordCenter::sharedRecordCenter().shutdown(); }

void ShellServices::cleanUpGateway() { DispatchCenter::sharedDispatchCenter().cleanUp(); }

void ShellServices::cleanUpMediaEngine() { AVPLAY_Cleanup(); }

void ShellServices::disconnectDatabase() { KOVDatabase::sharedKOVDatabase().disconnect(); }
