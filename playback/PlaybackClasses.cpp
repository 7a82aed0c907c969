#include "playback/PlaybackClasses.h"

#include "playback/NvrVideoPBViewController.h"

#include "core/app/ClassRegistry.h"
#include "core/app/TabMVCProtocol.h"

void registerPlaybackClasses()
{
    ClassRegistry<TabMVCProtocol>::shared().registerClass(QStringLiteral("NvrVideoPBViewController"),
        [] { return std::make_unique<NvrVideoPBViewController>(); });
}
