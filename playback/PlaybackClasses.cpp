/*
 * Fills the shared registries with factory lambdas. Nothing is constructed here: a controller
 * comes into being when its lambda is run. The window's lambda takes the device pointer by value
 * and moves it on, so the new window holds its own share of the camera.
 */
#include "playback/PlaybackClasses.h"

#include "playback/NvrVideoPBViewController.h"
#include "playback/SdPlaybackController.h"
#include "playback/VideoPlaybackController.h"

#include "core/app/ClassRegistry.h"
#include "core/app/TabMVCProtocol.h"

void registerPlaybackClasses()
{
    ClassRegistry<TabMVCProtocol>::shared().registerClass(QStringLiteral("VideoPlaybackController"),
        [] { return std::make_unique<VideoPlaybackController>(); });
    ClassRegistry<TabMVCProtocol>::shared().registerClass(QStringLiteral("NvrVideoPBViewController"),
        [] { return std::make_unique<NvrVideoPBViewController>(); });
    ClassRegistry<QWidget, std::shared_ptr<CDevice>, int64_t>::shared().registerClass(
        QString::fromLatin1(kSdPlaybackControllerClassName),
        [](std::shared_ptr<CDevice> device, int64_t handle) -> std::unique_ptr<QWidget> {
            return std::make_unique<SdPlaybackController>(std::move(device), handle);
        });
}
