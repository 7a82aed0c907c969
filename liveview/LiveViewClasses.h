#pragma once

// Registers the live view's classes that are made by name: the live-view tab
// controller (VideoMonitoringController) for tab 1. main calls it once before the
// first window is made. Main thread.
void registerLiveViewClasses();
