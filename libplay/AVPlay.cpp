/*
 * Routes each port call to one CAVDShow in a fixed array that lives from AVPLAY_Init to
 * AVPLAY_Cleanup. Functions that take a port look it up through portAt, so a bad number or an
 * uninitialised library ends in false before any player is touched. The flag is atomic but the
 * array pointer is not, and no lock covers the two together, so Init and Cleanup must not overlap
 * other calls.
 */
#include "libplay/AVPlay.h"

#include "libplay/CAVDShow.h"
#include "libplay/CSDLDrawYUV.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <memory>

namespace {

std::unique_ptr<CAVDShow[]> g_ports;
std::atomic<bool> g_initialised { false };

CAVDShow* portAt(int port)
{
    if (!g_initialised || port < 0 || port >= AVPLAY_MAX_PORT || !g_ports)
        return nullptr;
    return &g_ports[port];
}

} // namespace

bool AVPLAY_Init()
{
    if (g_initialised)
        return false;
    // Codecs register themselves in this FFmpeg; the decoder's complaints
    // about broken input are ours to count, not to print.
    av_log_set_level(AV_LOG_FATAL);
    CSDLDrawYUV::initSDL();
    // The flag goes up last, so portAt answers null until every player exists and knows the index
    // it reports in its callbacks.
    g_ports = std::make_unique<CAVDShow[]>(AVPLAY_MAX_PORT);
    for (int i = 0; i < AVPLAY_MAX_PORT; ++i)
        g_ports[i].SetChannel(i);
    g_initialised = true;
    return true;
}

bool AVPLAY_Cleanup()
{
    if (!g_initialised)
        return false;
    // Lowered first, so portAt turns new calls away while the ports are being stopped.
    g_initialised = false;
    for (int i = 0; i < AVPLAY_MAX_PORT; ++i)
        g_ports[i].Stop();
    // Stop only parks a video thread; destroying the player joins it. That has to happen before
    // freeSDL.
    g_ports.reset();
    CSDLDrawYUV::freeSDL();
    return true;
}

int AVPLAY_FreePort()
{
    if (!g_initialised)
        return AVPLAY_NO_PORT;
    for (int i = 0; i < AVPLAY_MAX_PORT; ++i) {
        // A port that only listens still counts as free, since IsStart reflects Start alone. With
        // 0 and 1 started and 2 idle, the answer is 2.
        if (!g_ports[i].IsStart())
            return i;
    }
    return AVPLAY_NO_PORT;
}

bool AVPLAY_Play(int port, void* playWindow, AVPLAY_ListenCallback listenCallback,
    AVPLAY_DecodeCallback decodeCallback, void* user)
{
    CAVDShow* p = portAt(port);
    return p && p->Start(playWindow, listenCallback, decodeCallback, user);
}

bool AVPLAY_Stop(int port)
{
    CAVDShow* p = portAt(port);
    if (!p)
        return false;
    p->Stop();
    return true;
}

bool AVPLAY_Pause(int port, bool pause)
{
    CAVDShow* p = portAt(port);
    if (!p)
        return false;
    p->Pause(pause);
    return true;
}

bool AVPLAY_SetPlayType(int port, long type)
{
    CAVDShow* p = portAt(port);
    return p && p->SetPlayType(type);
}

bool AVPLAY_InputVideoData(int port, const void* data, unsigned long length, double timeStamp)
{
    CAVDShow* p = portAt(port);
    return p && p->DoVideoData(data, length, timeStamp);
}

bool AVPLAY_InputAudioData(int port, const void* data, unsigned long length, double timeStamp)
{
    CAVDShow* p = portAt(port);
    return p && p->DoAudioData(data, length, timeStamp);
}

bool AVPLAY_Listen(int port, bool on)
{
    CAVDShow* p = portAt(port);
    if (!p)
        return false;
    // Switching off touches this port alone. Switching on also passes through this port in the
    // loop, so a port already listening closes and reopens its output, picks up the latest
    // AVPLAY_SetAudio values and reports 0, then 1.
    if (!on)
        return p->listen(false);
    // One audio device for the whole library: whoever listened stops first.
    for (int i = 0; i < AVPLAY_MAX_PORT; ++i)
        g_ports[i].listen(false);
    return p->listen(true);
}

bool AVPLAY_SetAudio(
    int port, long codec, long channels, long sampleRate, long bitsPerSample, long samplesPerBuffer)
{
    CAVDShow* p = portAt(port);
    return p && p->setAudio(codec, channels, sampleRate, bitsPerSample, samplesPerBuffer);
}

bool AVPLAY_DecodeLock(int port)
{
    CAVDShow* p = portAt(port);
    if (!p)
        return false;
    // The lock stays held after the return, so each success needs one AVPLAY_DecodeUnLock on the
    // same thread.
    p->DecodeLock();
    return true;
}

bool AVPLAY_DecodeUnLock(int port)
{
    CAVDShow* p = portAt(port);
    if (!p)
        return false;
    p->DecodeUnlock();
    return true;
}

bool AVPLAY_GetDecodedData(int port, void** data, int* pitch, int* width, int* height)
{
    CAVDShow* p = portAt(port);
    return p && p->GetDecodedData(data, pitch, width, height);
}

bool AVPLAY_GetDecodedPlanes(int port, const uint8_t* planes[3], int pitches[3], int* width, int* height)
{
    CAVDShow* p = portAt(port);
    return p && p->GetDecodedPlanes(planes, pitches, width, height);
}

bool AVPLAY_GetSnapData(int port, void** data, int* pitch, int* width, int* height)
{
    CAVDShow* p = portAt(port);
    return p && p->GetSnapData(data, pitch, width, height);
}
