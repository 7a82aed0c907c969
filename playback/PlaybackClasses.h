#pragma once

// Registers the playback classes that are made by name: the local playback tab
// controller (VideoPlaybackController) for tab 2 and the recorder playback tab
// controller (NvrVideoPBViewController) for tab 3 (ClassRegistry<TabMVCProtocol>),
// and the SD-card playback window "SdPlaybackController"
// (ClassRegistry<QWidget, std::shared_ptr<CDevice>, int64_t>: the camera and the
// handle of a login of its own). The maker of the window releases it and shows
// it; the window logs the handle out and deletes itself after its close.
// main calls it once before the first window is made. Main thread.

#include <cstdint>
#include <memory>

class CDevice;
class QWidget;

void registerPlaybackClasses();

// The SD-card window's registry name.
inline constexpr char kSdPlaybackControllerClassName[] = "SdPlaybackController";
