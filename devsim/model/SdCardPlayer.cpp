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

    template <typename T> std::string bytesOf(const T& value)
    {
        return std::string(reinterpret_cast<const char*>(&value), sizeof value);
    }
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
    const int64_t from = until - kDays * 86400;
    for (int64_t t = from - from % kEvery + kEvery; t + kFileSeconds <= until; t += kEvery) {
        const time_t start = time_t(t);
        tm parts {};
        gmtime_r(&start, &parts);
        char name[SD_RECORD_NAME_LEN];
        strftime(name, sizeof name, "/mnt/sd/record/%Y%m%d/%H%M%S.h264", &parts);
        m_files.push_back(File { name, uint32_t(t) });
    }
}

std::vector<uint8_t> SdCardPlayer::picture(uint32_t index)
{
    std::vector<uint8_t> yuv(size_t(kWidth) * kHeight * 3 / 2);
    uint8_t* y = yuv.data();
    uint8_t* u = y + kWidth * kHeight;
    uint8_t* v = u + kWidth * kHeight / 4;
    TestPattern::draw(y, kWidth, u, kWidth / 2, v, kWidth / 2, kWidth, kHeight, int(index));
    return yuv;
}

bool SdCardPlayer::read(int code, const std::vector<std::string>& slots, std::vector<std::string>& answer)
{
    std::lock_guard lock(m_mutex);
    answer.assign(slots.size(), std::string());
    switch (code) {
    case NET_CFG_SD_RECORD_SEARCH: {
        SdRecordSearchParam p {};
        if (slots.size() != 2 || !valueOf(slots[0], p) || p.startIndex < 0)
            return false;
        SdRecordList list {};
        std::vector<const File*> found;
        for (const File& f : m_files) {
            if (f.start + kFileSeconds > p.startTime && f.start <= p.endTime)
                found.push_back(&f);
        }
        list.total = int32_t(found.size());
        for (size_t i = size_t(p.startIndex); i < found.size() && list.count < SD_RECORD_PAGE_MAX; ++i)
            std::strncpy(list.names[list.count++], found[i]->name.c_str(), SD_RECORD_NAME_LEN - 1);
        answer[1] = bytesOf(list);
        return true;
    }
    case NET_CFG_SD_PLAY: {
        const std::string name = slots.empty() ? std::string() : slots[0].substr(0, slots[0].find('\0'));
        const auto it
            = std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.name == name; });
        if (it == m_files.end() || m_playing)
            return false;
        m_playing = true;
        m_paused = false;
        m_totalFrames = kFileSeconds * kFps;
        m_nextFrame = 0;
        m_audioWaiting = 0;
        SdPlayMessage message {};
        message.code = SD_PLAY_MSG_START_RESULT;
        const StartPlayResultMsg result { 0, kWidth, kHeight, int32_t(m_totalFrames),
            int32_t(kFileSeconds * 1000), {} };
        std::memcpy(message.payload, &result, sizeof result);
        m_messages.push_back(bytesOf(message));
        return true;
    }
    case NET_CFG_SD_STOP:
        m_playing = false;
        m_messages.clear();
        return true;
    case NET_CFG_SD_PAUSE:
    case NET_CFG_SD_RESUME:
        if (!m_playing)
            return false;
        m_paused = code == NET_CFG_SD_PAUSE;
        return true;
    case NET_CFG_SD_SEEK: {
        uint32_t ms = 0;
        if (!m_playing || slots.empty() || !valueOf(slots[0], ms))
            return false;
        m_nextFrame = std::min<uint32_t>(uint32_t(uint64_t(ms) * kFps / 1000), m_totalFrames);
        return true;
    }
    case NET_CFG_SD_MESSAGE:
        if (m_messages.empty() || slots.empty())
            return false;
        answer[0] = m_messages.front();
        m_messages.pop_front();
        return true;
    case NET_CFG_SD_VIDEO_FRAME: {
        if (!m_playing || m_paused || m_nextFrame >= m_totalFrames)
            return false;
        if (slots.empty())
            return false;
        const auto yuv = picture(m_nextFrame++);
        ++m_audioWaiting;
        answer[0].assign(yuv.begin(), yuv.end());
        return true;
    }
    case NET_CFG_SD_AUDIO_FRAME: {
        if (!m_playing || m_audioWaiting == 0 || slots.empty())
            return false;
        --m_audioWaiting;
        const auto& block = AudioTone::block(m_nextFrame);
        answer[0].assign(block.begin(), block.end());
        return true;
    }
    default:
        return false;
    }
}

} // namespace kov::devsim
