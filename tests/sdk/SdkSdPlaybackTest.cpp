// SD-card playback through TARVEX_NET_GetConfig (codes 91 to 99): the card's
// files page by page, the start result as a message, decoded pictures and
// audio handed out one per call in buffers the library keeps, pause, seek and
// stop, and the refusals of a camera without a card or of nothing to give.

#include "tests/sdk/SimulatorFixture.h"

#include "devsim/model/SdCardPlayer.h"

using namespace kovtest;
using kov::devsim::SdCardPlayer;

namespace {

class SdkSdPlaybackTest : public SimulatorFixture {
protected:
    bool get(TVX_HANDLE h, int code, void* slot0 = nullptr, void* slot1 = nullptr)
    {
        NetConfigParam block {};
        block.slot[0] = slot0;
        block.slot[1] = slot1;
        return TARVEX_NET_GetConfig(h, code, &block);
    }

    SdRecordList search(TVX_HANDLE h, int startIndex)
    {
        SdRecordSearchParam p {};
        p.startTime = uint32_t(time(nullptr) - 86400);
        p.endTime = uint32_t(time(nullptr));
        p.type = 1; // scheduled files only: each lasts the card's file length at any time of day
        p.startIndex = startIndex;
        SdRecordList list;
        std::memset(&list, 0, sizeof list);
        EXPECT_TRUE(get(h, NET_CFG_SD_RECORD_SEARCH, &p, &list));
        return list;
    }

    const SdPlayFrame* frame(TVX_HANDLE h, int code)
    {
        SdPlayFrame* out = nullptr;
        int32_t unused = 0;
        return get(h, code, &out, &unused) ? out : nullptr;
    }
};

TEST_F(SdkSdPlaybackTest, FilesPlayAsPicturesAndSound)
{
    const TVX_HANDLE h = loginCamera(kWifiCamera, "s3cret", false);
    const SdRecordList first = search(h, 0);
    ASSERT_GT(first.total, 20);
    EXPECT_EQ(first.count, SD_RECORD_PAGE_MAX);
    const SdRecordList last = search(h, first.total - 3);
    EXPECT_EQ(last.count, 3);
    EXPECT_EQ(search(h, first.total).count, 0);
    EXPECT_STRNE(first.names[0], first.names[1]);

    char name[SD_RECORD_NAME_LEN];
    std::strcpy(name, first.names[2]);
    EXPECT_FALSE(get(h, NET_CFG_SD_VIDEO_FRAME, nullptr)); // the frame's variable is required
    SdPlayMessage message;
    EXPECT_FALSE(get(h, NET_CFG_SD_MESSAGE, &message)); // nothing yet
    ASSERT_TRUE(get(h, NET_CFG_SD_PLAY, name));
    ASSERT_TRUE(get(h, NET_CFG_SD_MESSAGE, &message));
    ASSERT_EQ(message.code, SD_PLAY_MSG_START_RESULT);
    StartPlayResultMsg result;
    std::memcpy(&result, message.payload, sizeof result);
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(result.width, SdCardPlayer::kWidth);
    EXPECT_EQ(result.height, SdCardPlayer::kHeight);
    EXPECT_EQ(result.totalFrames, int32_t(SdCardPlayer::kFileSeconds) * 25);
    EXPECT_EQ(result.totalMs, int32_t(SdCardPlayer::kFileSeconds) * 1000);

    const int pictureBytes = result.width * result.height * 3 / 2;
    const SdPlayFrame* picture = frame(h, NET_CFG_SD_VIDEO_FRAME);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->length, pictureBytes);
    const auto expected = SdCardPlayer::picture(0);
    EXPECT_EQ(std::memcmp(SD_PLAY_FRAME_DATA(picture), expected.data(), expected.size()), 0);
    // One audio frame per picture, then none until the next picture.
    const SdPlayFrame* audio = frame(h, NET_CFG_SD_AUDIO_FRAME);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->length, 640);
    EXPECT_EQ(frame(h, NET_CFG_SD_AUDIO_FRAME), nullptr);
    // The picture is still valid: audio calls keep a buffer of their own.
    EXPECT_EQ(picture->length, pictureBytes);

    ASSERT_TRUE(get(h, NET_CFG_SD_PAUSE));
    EXPECT_EQ(frame(h, NET_CFG_SD_VIDEO_FRAME), nullptr);
    ASSERT_TRUE(get(h, NET_CFG_SD_RESUME));
    uint32_t ms = 2000;
    ASSERT_TRUE(get(h, NET_CFG_SD_SEEK, &ms));
    picture = frame(h, NET_CFG_SD_VIDEO_FRAME);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(
        std::memcmp(SD_PLAY_FRAME_DATA(picture), SdCardPlayer::picture(50).data(), size_t(pictureBytes)), 0);

    ASSERT_TRUE(get(h, NET_CFG_SD_STOP));
    EXPECT_EQ(frame(h, NET_CFG_SD_VIDEO_FRAME), nullptr);
    EXPECT_FALSE(get(h, NET_CFG_SD_PAUSE));
    char unknown[SD_RECORD_NAME_LEN] = "/mnt/sd/record/none.h264";
    EXPECT_FALSE(get(h, NET_CFG_SD_PLAY, unknown));
    TARVEX_NET_Logout(h);
}

TEST_F(SdkSdPlaybackTest, ACameraWithoutACardHasNoFiles)
{
    const TVX_HANDLE h = loginCamera(kPtzCamera, "", false);
    EXPECT_EQ(search(h, 0).total, 0);
    char name[SD_RECORD_NAME_LEN] = "/mnt/sd/record/20260101/000000.h264";
    EXPECT_FALSE(get(h, NET_CFG_SD_PLAY, name));
    EXPECT_EQ(frame(h, NET_CFG_SD_VIDEO_FRAME), nullptr);
    TARVEX_NET_Logout(h);
}

} // namespace
