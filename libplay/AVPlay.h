#pragma once

// The media engine's interface: a fixed table of playback ports reached by
// number. Each port takes H.264 access units and audio chunks from any
// thread, decodes and paces the video on a thread of its own, keeps the last
// picture ready for a drawing layer, and plays the audio of the one port that
// is being listened to. Every function taking a port does nothing and answers
// false for a port outside 0..AVPLAY_MAX_PORT-1 or before AVPLAY_Init.

#include <cstdint>

constexpr int AVPLAY_MAX_PORT = 300;
constexpr int AVPLAY_NO_PORT = -1;
// Reserved by convention for the audio of camera SD-card playback: only ever
// listened to and fed audio, never started.
constexpr int SD_PLAYBACK_AUDIO_PORT = 290;

// Video paced by the caller's time stamps (every port starts so).
constexpr long AVPLAY_PLAYTYPE_TIMESTAMP = 0;
// Video stamped with its arrival time; the pacer catches up when frames pile up.
constexpr long AVPLAY_PLAYTYPE_REALTIME = 1;

// Largest audio chunk a port takes (the audio thread's buffer), in bytes.
constexpr unsigned long AVPLAY_MAX_AUDIO_CHUNK = 4096;

// Called with 1 right after listening started and 0 right after it stopped,
// on the thread that called AVPLAY_Listen or AVPLAY_Stop.
using AVPLAY_ListenCallback = void (*)(int port, int listening, void* user);
// Called on the port's video thread, with the port's decode lock held, after
// each picture was made ready. Must not block and must not call any function
// that takes the port's control lock (AVPLAY_Stop, AVPLAY_Listen ...).
using AVPLAY_DecodeCallback = void (*)(int port, void* user);

// Main thread, once at start-up / termination, with no other call in flight.
bool AVPLAY_Init();
bool AVPLAY_Cleanup();

// Lowest port that is not started, AVPLAY_NO_PORT when none. Reserves nothing:
// the caller serialises it with AVPLAY_Play.
int AVPLAY_FreePort();

bool AVPLAY_Play(int port, void* playWindow, AVPLAY_ListenCallback listenCallback,
    AVPLAY_DecodeCallback decodeCallback, void* user);
// Also switches listening off. True for every valid port, started or not.
// Never call it while holding the port's decode lock.
bool AVPLAY_Stop(int port);
bool AVPLAY_Pause(int port, bool pause);
bool AVPLAY_SetPlayType(int port, long type);

// One H.264 access unit in Annex B form. True also when the frame is dropped
// (port not started, ring full); false for an invalid port, no data or 0 length.
bool AVPLAY_InputVideoData(int port, const void* data, unsigned long length, double timeStamp);
// One audio chunk, kept while the port listens. False for an invalid port, no
// data, 0 length or a chunk above AVPLAY_MAX_AUDIO_CHUNK bytes.
bool AVPLAY_InputAudioData(int port, const void* data, unsigned long length, double timeStamp);

// On: listening off on every port, then on for this one. At most one port listens.
bool AVPLAY_Listen(int port, bool on);
// codec 0 PCM, 1 AAC in ADTS frames, other values drop the audio; used the next
// time the output opens for this port.
bool AVPLAY_SetAudio(
    int port, long codec, long channels, long sampleRate, long bitsPerSample, long samplesPerBuffer);

// The decode lock (recursive): while held, the port's picture does not change.
bool AVPLAY_DecodeLock(int port);
bool AVPLAY_DecodeUnLock(int port);
// The last picture as planar YUV 4:2:0 (Y, U, V back to back, pitch = width),
// or as packed RGB (pitch = 3 x width). Owned by the port; read it only while
// holding the decode lock. False when not started or no picture yet.
bool AVPLAY_GetDecodedData(int port, void** data, int* pitch, int* width, int* height);
// The last picture's three planes of YUV 4:2:0 (Y, then U and V at half the width and
// height), each with its own pitch: the decoder's own planes when it decodes to that
// layout, so that drawing copies nothing before its upload. Owned by the port; read
// them only while holding the decode lock. False when not started or no picture yet.
bool AVPLAY_GetDecodedPlanes(int port, const uint8_t* planes[3], int pitches[3], int* width, int* height);
bool AVPLAY_GetSnapData(int port, void** data, int* pitch, int* width, int* height);
