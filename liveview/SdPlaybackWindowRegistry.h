#pragma once

// The SD-card playback window, made by class name ("SdPlaybackController") with the
// camera and the handle of a login of its own. The window the factory makes owns that
// handle: it logs it out when it closes and then deletes itself. The live view
// releases the window, shows it and keeps no reference. Main thread.

#include "core/app/ClassRegistry.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class CDevice;

using SdPlaybackWindowRegistry = ClassRegistry<QWidget, std::shared_ptr<CDevice>, int64_t>;
