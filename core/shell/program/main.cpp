// kov: the client program. Restores the recording folder, starts the
// application object and the shell, and shuts down in order when the main loop
// ends (a confirmed quit, a cancelled start-up panel, SIGTERM or SIGINT).

#include "admin/AdminClasses.h"
#include "core/app/AppDelegate.h"
#include "core/shell/KOVAppDelegate.h"
#include "core/shell/RecordingFolderAccess.h"
#include "core/shell/ShellServices.h"
#include "core/shell/SignalWatcher.h"
#include "liveview/LiveViewClasses.h"
#include "platform/foundation/UserDefaults.h"
#include "playback/PlaybackClasses.h"
#include "settings/camera/CameraSettingPanes.h"
#include "settings/recorder/RecorderSettingPanes.h"

#include <QApplication>
#include <QTimer>

namespace {

// Each area's registration function, so that its classes can be made by name
// (tabs, log viewer, preferences and their scenes, settings panes). Areas are
// added here as they come into the program.
void registerAreaClasses()
{
    AdminClasses::registerClasses();
    registerLiveViewClasses();
    registerPlaybackClasses();
    CameraSettingPanes::registerClasses();
    RecorderSettingPanes::registerClasses();
}

} // namespace

int main(int argc, char** argv)
{
    RecordingFolderAccess::restore(UserDefaults::standardUserDefaults());

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KOV"));
    // The shell ends the application itself, after its shut-down.
    QApplication::setQuitOnLastWindowClosed(false);
    registerAreaClasses();

    KOVAppDelegate shell(std::make_unique<ShellServices>());
    AppDelegate::setShared(&shell);
    SignalWatcher watcher;
    QObject::connect(
        &watcher, &SignalWatcher::terminationRequested, &shell, &KOVAppDelegate::requestTermination);
    QTimer::singleShot(0, &shell, &KOVAppDelegate::applicationDidFinishLaunching);

    const int status = QApplication::exec();
    shell.applicationWillTerminate();
    // Panels and windows released inside their own signals go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppDelegate::setShared(nullptr);
    return status;
}
