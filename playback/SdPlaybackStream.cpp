/*
 * Pulls one recording from the camera and delivers it at its own speed. play() names the file to
 * the device and starts a pacing thread, which polls for the start result and then loops, asking
 * for a picture and some audio on each pass and sleeping until the next picture is due. Pause,
 * stop, sound and seek reach that loop through atomics, which it reads again on each pass. The
 * thread ends only once the state is Stopped, and stopPlay() then joins it.
 */
#include "playback/SdPlaybackStream.h"

#include "playback/SdPlaybackStreamCB.h"

#include "gateway/TarvexApi.h"

#include <algorithm>
#include <cstring>

namespace {

// Sides must be even because 4:2:0 halves the colour planes in both directions.
bool isSide(int32_t side) { return side > 0 && side % 2 == 0 && side <= SdPlaybackStream::kMaxPictureSide; }

} // namespace

SdPlaybackStream::Clock SdPlaybackStream::Clock::steady()
{
    Clock clock;
    clock.nowMs = [] {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
    // The steady clock does not jump when the system time is changed, so pacing is unaffected by
    // it.
    clock.sleepMs = [](int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return clock;
}

SdPlaybackStream::SdPlaybackStream(int64_t sdkHandle, SdPlaybackStreamCB* callback, Clock clock)
    : m_sdkHandle(sdkHandle)
    , m_callback(callback)
    , m_getConfig(TarvexApi::current().netGetConfig)
    , m_clock(std::move(clock))
{
}

SdPlaybackStream::~SdPlaybackStream()
{
    // Destroying a std::thread that is still joinable ends the program, so the thread has to be
    // joined before the members go.
    stopPlay();
    if (m_thread.joinable()) // a start refused while playing leaves none; kept for safety
        m_thread.join();
}

int64_t SdPlaybackStream::pictureBytes(const StartPlayResultMsg& result)
{
    if (!isSide(result.width) || !isSide(result.height) || result.totalFrames < 0 || result.totalMs < 0)
        return 0;
    // Computed in 64 bits: 1280 x 720 gives 1382400 bytes.
    return int64_t(result.width) * int64_t(result.height) * 3 / 2;
}

bool SdPlaybackStream::send(int code, void* first, void* second) const
{
    if (m_sdkHandle <= 0 || !m_getConfig)
        return false;
    // The two slots carry input or output depending on the code: the file name goes in, while a
    // message or a frame pointer comes back.
    NetConfigParam block {};
    block.slot[0] = first;
    block.slot[1] = second;
    return m_getConfig(TVX_HANDLE(m_sdkHandle), code, &block) != 0;
}

int SdPlaybackStream::play(const char* fileName)
{
    if (m_state.load() != SdPlayStateStopped || m_sdkHandle <= 0)
        return -1;
    m_state = SdPlayStatePlaying;
    char name[SD_RECORD_NAME_LEN] {};
    if (fileName)
        std::strncpy(name, fileName, sizeof name - 1);
    // The name is cut to fit its buffer and stays zero-terminated, since the last byte is never
    // written.
    if (!send(NET_CFG_SD_PLAY, name))
        return -1;
    // A seek left over from an earlier file must not be applied to this one, so it is cleared
    // before the thread starts.
    m_seekPending = false;
    m_frameCount = 0;
    m_seekFrame = 0;
    m_thread = std::thread([this] { doPlay(); });
    return 0;
}

int SdPlaybackStream::pause()
{
    if (m_state.load() != SdPlayStatePlaying)
        return -1;
    m_state = SdPlayStatePaused;
    return send(NET_CFG_SD_PAUSE) ? 0 : -1;
}

int SdPlaybackStream::resume()
{
    if (m_state.load() != SdPlayStatePaused)
        return -1;
    m_state = SdPlayStatePlaying;
    return send(NET_CFG_SD_RESUME) ? 0 : -1;
}

int SdPlaybackStream::stopPlay()
{
    const int32_t state = m_state.load();
    if (state != SdPlayStatePlaying && state != SdPlayStatePaused)
        return -1;
    // Stopped is set before the join because both loops of the pacing thread end only on that
    // state; the other order would wait forever. The join can last as long as the thread's current
    // sleep or device request.
    m_state = SdPlayStateStopped;
    m_listening = false;
    const bool stopped = send(NET_CFG_SD_STOP);
    if (m_thread.joinable())
        m_thread.join();
    return stopped ? 0 : -1;
}

int SdPlaybackStream::listen()
{
    if (m_state.load() != SdPlayStatePlaying || m_listening.load())
        return -1;
    m_listening = true;
    return 0;
}

int SdPlaybackStream::stopListen()
{
    if (m_state.load() != SdPlayStatePlaying || !m_listening.load())
        return -1;
    m_listening = false;
    return 0;
}

int SdPlaybackStream::seek(unsigned int frame)
{
    // The frame is stored before the flag, so a thread that sees the flag reads the new frame. Of
    // two seeks made before the thread looks, the later wins.
    m_seekFrame = frame;
    m_seekPending = true;
    m_clock.sleepMs(kSeekWaitMs);
    return 0;
}

bool SdPlaybackStream::waitForStartResult()
{
    // Messages with other codes are dropped, and there is no time limit: only a result or a stop
    // ends the wait.
    while (m_state.load() != SdPlayStateStopped) {
        SdPlayMessage message {};
        if (send(NET_CFG_SD_MESSAGE, &message) && message.code == SD_PLAY_MSG_START_RESULT) {
            std::memcpy(&m_startResult, message.payload, sizeof m_startResult);
            m_totalFrames = m_startResult.totalFrames;
            return true;
        }
        m_clock.sleepMs(kMessageWaitMs);
    }
    return false;
}

void SdPlaybackStream::doPlay()
{
    if (!waitForStartResult())
        return;
    if (m_callback)
        m_callback->onPlayResult(m_startResult.result);
    m_frameCount = 0;
    // Pacing compares the time since this reference with the number of pictures since
    // referenceCount; both are reset together after a resume or a seek.
    int64_t reference = m_clock.nowMs();
    uint32_t referenceCount = 0;
    if (m_state.load() == SdPlayStateStopped)
        return;

    const StartPlayResultMsg result = m_startResult;
    const int64_t pictureSize = pictureBytes(result);
    // For example, 250 frames in 10000 ms make 40 ms per frame. Without a frame count it is 0 and
    // pictures are not held back.
    const double msPerFrame = result.totalFrames > 0 ? double(result.totalMs) / result.totalFrames : 0.0;
    int32_t previousState = m_state.load();
    for (;;) {
        const int32_t state = m_state.load();
        // Without a new reference the pause would count as elapsed time: at 40 ms per frame, a 5 s
        // pause would let 125 pictures through unpaced.
        if (previousState == SdPlayStatePaused && state == SdPlayStatePlaying) {
            reference = m_clock.nowMs();
            referenceCount = m_frameCount.load();
        }
        previousState = state;
        // Taking and clearing the flag in one step applies a seek once, also while paused.
        if (m_seekPending.exchange(false) && result.totalFrames > 0) {
            const uint32_t target = m_seekFrame.load();
            m_frameCount = target;
            referenceCount = target;
            reference = m_clock.nowMs();
            // The device takes the target in milliseconds: frame 125 of 250 in a 10000 ms file
            // becomes 5000.
            uint32_t ms = uint32_t(double(target) * result.totalMs / result.totalFrames);
            send(NET_CFG_SD_SEEK, &ms);
        }
        if (state == SdPlayStatePaused) {
            m_clock.sleepMs(kIdleWaitMs);
        } else if (state == SdPlayStatePlaying) {
            const int64_t elapsed = m_clock.nowMs() - reference;
            SdPlayFrame* picture = nullptr;
            int32_t unused = 0;
            const bool gotPicture = send(NET_CFG_SD_VIDEO_FRAME, &picture, &unused) && picture;
            if (gotPicture) {
                // A picture of unexpected length is not passed on but still counted below, so
                // position and pacing move on.
                if (pictureSize > 0 && picture->length == pictureSize && m_callback)
                    m_callback->onVideoData(reinterpret_cast<char*>(picture) + SD_PLAY_FRAME_DATA_OFFSET,
                        picture->length, result.width, result.height);
                ++m_frameCount;
            }
            // The limit keeps a long run of audio from delaying the next picture. With sound off,
            // one audio frame is still requested per pass and discarded.
            for (int audioFrames = 0; audioFrames < kMaxAudioFramesPerStep; ++audioFrames) {
                SdPlayFrame* audio = nullptr;
                unused = 0;
                if (!send(NET_CFG_SD_AUDIO_FRAME, &audio, &unused) || !audio || !m_listening.load())
                    break;
                if (audio->length > 0 && m_callback)
                    m_callback->onAudioData(
                        reinterpret_cast<char*>(audio) + SD_PLAY_FRAME_DATA_OFFSET, audio->length);
            }
            // This also covers the time after the last picture: the loop keeps asking until it is
            // stopped.
            if (!gotPicture) {
                m_clock.sleepMs(kIdleWaitMs);
            } else {
                // Measuring from a fixed reference keeps delays from adding up. At 40 ms per
                // frame, if the first picture takes 10 ms to fetch and is followed by a 40 ms
                // sleep, the second pass starts at 50, has 80 due and sleeps only 30.
                const int64_t due = int64_t(double(m_frameCount.load() - referenceCount) * msPerFrame);
                if (elapsed < due)
                    m_clock.sleepMs(std::min(due - elapsed, kMaxWaitMs));
            }
        }
        if (m_state.load() == SdPlayStateStopped)
            return;
    }
}
