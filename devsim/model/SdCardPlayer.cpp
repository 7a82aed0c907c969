/*
 * Plays the part of a camera's SD card: the constructor invents the list of files, and read()
 * serves requests to search it and to play from it. Each session has its own playback state, while
 * the files, the steering and the record of searches are shared, all under one mutex. A play
 * request must come before pause, resume, seek or frames; pictures are then pulled one by one, and
 * each one releases one block of sound.
 */
#include "devsim/model/SdCardPlayer.h"

#include "TarvexNetSDK.h"
#include "devsim/media/AudioTone.h"
#include "devsim/media/TestPattern.h"
#include "devsim/media/VideoClip.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace kov::devsim {

namespace {
    constexpr int kDays = 2;
    constexpr uint32_t kEvery = 1800;
    constexpr int kFps = VideoClip::kFramesPerSecond;
    constexpr uint32_t kAlarmSeconds = 120;

    template <typename T> std::string bytesOf(const T& value)
    {
        return std::string(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // Refuses a slot shorter than the record; bytes beyond it are ignored.
    template <typename T> bool valueOf(const std::string& slot, T& out)
    {
        if (slot.size() < sizeof out)
            return false;
        std::memcpy(&out, slot.data(), sizeof out);
        return true;
    }
} // namespace

SdCardPlayer::SdCardPlayer(bool hasCard, int64_t until)
{
    if (!hasCard)
        return;
    // The camera's clock shows the host's local time; its names and searches count it as GMT.
    const time_t now = time_t(until);
    // Adding the zone offset makes gmtime_r print local time: at two hours east of GMT, 12:00 GMT
    // is stored and named as 14:00.
    tm local {};
    localtime_r(&now, &local);
    const int64_t wallUntil = until + local.tm_gmtoff;
    const int64_t from = wallUntil - kDays * 86400;
    // Starts at the first half hour after from and takes only files that have ended by the
    // camera's present time.
    for (int64_t t = from - from % kEvery + kEvery; t + kFileSeconds <= wallUntil; t += kEvery) {
        const time_t start = time_t(t);
        tm parts {};
        gmtime_r(&start, &parts);
        char name[SD_RECORD_NAME_LEN];
        strftime(name, sizeof name, "/mnt/sd/record/%Y%m%d/%H%M%S.h264", &parts);
        m_files.push_back(File { name, uint32_t(t), kFileSeconds, false });
        // Adds an alarm file a quarter past each odd hour, such as 13:15:00. It goes in before the
        // next half-hour file, so the list stays ordered by start.
        if (parts.tm_min == 0 && parts.tm_hour % 2 == 1 && t + 900 + kAlarmSeconds <= wallUntil) {
            const time_t alarmStart = time_t(t + 900);
            gmtime_r(&alarmStart, &parts);
            strftime(name, sizeof name, "/mnt/sd/record/%Y%m%d/alarm_%H%M%S.h264", &parts);
            m_files.push_back(File { name, uint32_t(t + 900), kAlarmSeconds, true });
        }
    }
}

void SdCardPlayer::setSteering(const Steering& steering)
{
    std::lock_guard lock(m_mutex);
    m_steering = steering;
}

SdCardPlayer::Steering SdCardPlayer::steering()
{
    std::lock_guard lock(m_mutex);
    return m_steering;
}

std::vector<int32_t> SdCardPlayer::searchStartIndexes(bool clear)
{
    // Copying and clearing under one lock keeps a search arriving in between from being lost.
    std::lock_guard lock(m_mutex);
    std::vector<int32_t> out = m_searchStartIndexes;
    if (clear)
        m_searchStartIndexes.clear();
    return out;
}

std::vector<std::string> SdCardPlayer::fileNames()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const File& f : m_files)
        out.push_back(f.name);
    return out;
}

std::vector<uint8_t> SdCardPlayer::picture(uint32_t index)
{
    // One full-size brightness plane is followed by two colour planes of a quarter its size, hence
    // 3/2 bytes per pixel.
    std::vector<uint8_t> yuv(size_t(kWidth) * kHeight * 3 / 2);
    uint8_t* y = yuv.data();
    uint8_t* u = y + kWidth * kHeight;
    uint8_t* v = u + kWidth * kHeight / 4;
    TestPattern::draw(y, kWidth, u, kWidth / 2, v, kWidth / 2, kWidth, kHeight, int(index));
    return yuv;
}

// The pointer serves only as a key. Without this call, a later session allocated at the same
// address would inherit the old playback.
void SdCardPlayer::endSession(const void* session)
{
    std::lock_guard lock(m_mutex);
    m_playbacks.erase(session);
}

bool SdCardPlayer::read(
    const void* session, int code, const std::vector<std::string>& slots, std::vector<std::string>& answer)
{
    std::lock_guard lock(m_mutex);
    Playback& playback = m_playbacks[session];
    answer.assign(slots.size(), std::string());
    switch (code) {
    case NET_CFG_SD_RECORD_SEARCH: {
        SdRecordSearchParam p {};
        if (slots.size() != 2 || !valueOf(slots[0], p) || p.startIndex < 0)
            return false;
        m_searchStartIndexes.push_back(p.startIndex);
        SdRecordList list {};
        std::vector<const File*> found;
        for (const File& f : m_files) {
            const bool typeFits = p.type == 0 || (p.type == 1 && !f.alarm) || (p.type == 2 && f.alarm);
            // Both ends are exclusive: a file ending exactly at startTime or starting at endTime
            // does not match.
            if (typeFits && f.start + f.seconds > p.startTime && f.start < p.endTime)
                found.push_back(&f);
        }
        // total counts the matches before paging and count only the names returned, so a client
        // can go on from startIndex + count. With 50 matches, a start index of 40 and a page of
        // 20, it gets 10 names and a total of 50.
        list.total = int32_t(found.size());
        // A negative pageLimit means the full page, and 0 gives a page without names. The list
        // starts zeroed and the last byte of a name is not written, so names stay terminated.
        const int pageMax = m_steering.pageLimit >= 0 ? std::min(m_steering.pageLimit, SD_RECORD_PAGE_MAX)
                                                      : SD_RECORD_PAGE_MAX;
        for (size_t i = size_t(p.startIndex); i < found.size() && list.count < pageMax; ++i)
            std::strncpy(list.names[list.count++], found[i]->name.c_str(), SD_RECORD_NAME_LEN - 1);
        answer[1] = bytesOf(list);
        return true;
    }
    case NET_CFG_SD_PLAY: {
        // The name may arrive in a zero-padded buffer, so it is cut at the first zero byte before
        // comparing.
        const std::string name = slots.empty() ? std::string() : slots[0].substr(0, slots[0].find('\0'));
        const auto it
            = std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.name == name; });
        // Reaching the last frame does not clear playing, so even a finished file needs a stop
        // before the next play.
        if (it == m_files.end() || playback.playing)
            return false;
        playback.playing = true;
        playback.paused = false;
        playback.totalFrames = it->seconds * kFps;
        playback.nextFrame = 0;
        playback.audioWaiting = 0;
        if (m_steering.startMessage) {
            SdPlayMessage message {};
            message.code = SD_PLAY_MSG_START_RESULT;
            const StartPlayResultMsg result { m_steering.startResult, kWidth, kHeight,
                int32_t(playback.totalFrames), int32_t(it->seconds * 1000), {} };
            std::memcpy(message.payload, &result, sizeof result);
            playback.messages.push_back(bytesOf(message));
        }
        return true;
    }
    // Succeeds with nothing playing too. Dropping the queued messages keeps an old start result
    // from being taken for that of the next play.
    case NET_CFG_SD_STOP:
        playback.playing = false;
        playback.messages.clear();
        return true;
    case NET_CFG_SD_PAUSE:
    case NET_CFG_SD_RESUME:
        if (!playback.playing)
            return false;
        playback.paused = code == NET_CFG_SD_PAUSE;
        return true;
    case NET_CFG_SD_SEEK: {
        uint32_t ms = 0;
        if (!playback.playing || slots.empty() || !valueOf(slots[0], ms))
            return false;
        // The product is formed in 64 bits because a long position times the frame rate can exceed
        // 32. At 25 frames a second, 1500 ms would give frame 37; a position past the end is held
        // at totalFrames, where no picture follows.
        playback.nextFrame = std::min<uint32_t>(uint32_t(uint64_t(ms) * kFps / 1000), playback.totalFrames);
        return true;
    }
    case NET_CFG_SD_MESSAGE:
        if (playback.messages.empty() || slots.empty())
            return false;
        answer[0] = playback.messages.front();
        playback.messages.pop_front();
        return true;
    case NET_CFG_SD_VIDEO_FRAME: {
        if (!playback.playing || playback.paused || playback.nextFrame >= playback.totalFrames)
            return false;
        if (slots.empty())
            return false;
        auto yuv = picture(playback.nextFrame++);
        ++playback.audioWaiting;
        // Steering can make the picture too short or too long for its format; at least one byte
        // remains, and added bytes are zero.
        yuv.resize(size_t(std::max<int64_t>(1, int64_t(yuv.size()) + m_steering.pictureBytesDelta)));
        answer[0].assign(yuv.begin(), yuv.end());
        return true;
    }
    case NET_CFG_SD_AUDIO_FRAME: {
        // Sound is refused until another picture has been taken, so a client polling only for
        // audio cannot run ahead of the video. Blocks already earned are still given while paused.
        if (!playback.playing || playback.audioWaiting == 0 || slots.empty())
            return false;
        --playback.audioWaiting;
        const auto& block = AudioTone::block(playback.nextFrame);
        answer[0].assign(block.begin(), block.end());
        return true;
    }
    default:
        return false;
    }
}

} // namespace kov::devsim
