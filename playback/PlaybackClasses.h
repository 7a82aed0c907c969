#pragma once

// Registers the playback classes that are made by name: the recorder playback
// tab controller (NvrVideoPBViewController) for tab 3, over the shared gateway.
// main calls it once before the first window is made. Main thread.
void registerPlaybackClasses();
