#pragma once

// Shared test environment: every test program runs in a temporary home
// (HOME and the XDG folders point into it), with Qt's application object
// made before the first test. Helpers here are for tests only.

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

namespace kovtest {

// The temporary home made for this test program; removed when it ends.
QString homeDir();

// The repository's source folder (resources, demo device set).
QString sourceDir();

// A loopback port that was free a moment ago, for a socket of `socketType` (SOCK_STREAM or
// SOCK_DGRAM): where a simulated device may listen, or where nothing answers.
uint16_t freeLoopbackPort(int socketType);

// Runs the Qt event loop until `done` returns true or `timeout` passes.
// Returns the last value of `done`.
bool waitUntil(
    const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

} // namespace kovtest
