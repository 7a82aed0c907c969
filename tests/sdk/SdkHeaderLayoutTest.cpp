// Layout of the device library's public records as seen from C++, and the
// scoped mutex guard that the library's header offers.
#include "sdk/include/TarvexNetSDK.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>

namespace {

// Pins the binary layout of the library's public records, the values of its result codes and the
// behaviour of its mutex guard against literal numbers. Sizes come from one table walked by one
// loop; offsets come from writing a field and copying the raw bytes back, or from offsetof. The
// guard tests probe the mutex from a second thread, because on a recursive mutex the owner's own
// trylock succeeds whether or not others are shut out. The tests share no state, so their order
// does not matter.
struct LayoutCase {
    const char* name;
    size_t actual;
    size_t expected;
};

TEST(SdkHeaderLayout, RecordSizesMatchTheWireFormat)
{
    // PTZCommand holds a pointer, so its 32 bytes depend on the pointer width: the name at offset
    // 24 plus 8 bytes ends exactly at 32.
    const LayoutCase cases[] = {
        { "LoginParam", sizeof(LoginParam), 452 },
        { "RealPlayParam", sizeof(RealPlayParam), 224 },
        { "NetEvent", sizeof(NetEvent), 1032 },
        { "NvrEvent", sizeof(NvrEvent), 61448 },
        { "PTZCommand", sizeof(PTZCommand), 32 },
        { "SearchNode", sizeof(SearchNode), 112 },
        { "ProductAllInfo", sizeof(ProductAllInfo), 264 },
        { "NvrRecordNode", sizeof(NvrRecordNode), 24 },
        { "IpcListNode", sizeof(IpcListNode), 240 },
        { "ConnectConfigList", sizeof(ConnectConfigList), 3716 },
        { "NvrChannelAbility", sizeof(NvrChannelAbility), 320 },
        { "tagNvrDevInfo", sizeof(tagNvrDevInfo), 320 },
        { "CruiseMapChange", sizeof(CruiseMapChange), 292 },
        { "PresetPointChange", sizeof(PresetPointChange), 548 },
        { "PCAudioAlarmParam", sizeof(PCAudioAlarmParam), 5 },
        { "NvrImageSetting", sizeof(NvrImageSetting), 12 },
        // Records with 64-bit members: their alignment gaps are part of the layout.
        { "MotionDetectConfig", sizeof(MotionDetectConfig), 128 },
        { "MotionDetectConfig1", sizeof(MotionDetectConfig1), 152 },
        { "tagAudioAlarmSetting", sizeof(tagAudioAlarmSetting), 80 },
        { "ScheduleRecordConfig", sizeof(ScheduleRecordConfig), 72 },
        { "NvrScheduleRecordSet", sizeof(NvrScheduleRecordSet), 80 },
        { "NvrMotionDetectConfig", sizeof(NvrMotionDetectConfig), 144 },
        { "NvrLogQuery", sizeof(NvrLogQuery), 32 },
        { "DevState", sizeof(DevState), 492 },
        { "NvrSystemTimeSet", sizeof(NvrSystemTimeSet), 152 },
        { "NvrChannelEntry", sizeof(NvrChannelEntry), 748 },
        { "LogResult", sizeof(LogResult), 128008 },
    };
    for (const LayoutCase& c : cases) {
        // EXPECT rather than ASSERT lets one run list every record that differs, and the streamed
        // name is what tells two bare numbers apart.
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

TEST(SdkHeaderLayout, FieldsLandAtTheirByteOffsets)
{
    // Write through the fields and read the bytes back: catches a record whose
    // members moved even when its total size stayed the same.
    LoginParam login;
    // With all bytes zero first, a nonzero value read back below can only come from the
    // assignments that follow.
    std::memset(&login, 0, sizeof login);
    login.port = 0x1234;
    login.uidEmpty = 1;
    login.result = 0x0fd00000;
    login.eventThread = 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&login);
    uint16_t port = 0;
    int32_t flag = 0;
    int32_t result = 0;
    // The two bytes of 0x1234 differ, so a field that moved by a single byte reads back as another
    // number. Copying with memcpy also avoids reading through a misaligned or wrongly typed
    // pointer.
    std::memcpy(&port, bytes + 160, sizeof port);
    std::memcpy(&flag, bytes + 420, sizeof flag);
    // The result fills bytes 444 to 447, directly before eventThread, whose first byte is checked
    // at 448.
    std::memcpy(&result, bytes + 444, sizeof result);
    EXPECT_EQ(port, 0x1234);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(result, NET_RET_API_TIMEOUT);
    EXPECT_EQ(bytes[448], 1);

    RealPlayParam play;
    std::memset(&play, 0, sizeof play);
    play.streamType = NET_STREAM_SUB;
    play.channel = 7;
    const auto* pb = reinterpret_cast<const unsigned char*>(&play);
    uint64_t type = 0;
    int64_t channel = 0;
    // Two 8-byte reads at 208 and 216 end at 224, the full record size in the table above.
    std::memcpy(&type, pb + 208, sizeof type);
    std::memcpy(&channel, pb + 216, sizeof channel);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(channel, 7);

    PTZCommand cmd {};
    static const char presetName[] = "door";
    cmd.cmd = PTZ_CMD_GOTO_PRESET;
    cmd.param1 = 3;
    cmd.name = presetName;
    const auto* cb = reinterpret_cast<const unsigned char*>(&cmd);
    const char* name = nullptr;
    int32_t param1 = 0;
    std::memcpy(&name, cb + 24, sizeof name);
    std::memcpy(&param1, cb + 4, sizeof param1);
    // On two char pointers this compares addresses, not text: the record must carry the caller's
    // pointer itself.
    EXPECT_EQ(name, presetName);
    EXPECT_EQ(param1, 3);

    EXPECT_EQ(offsetof(SearchNode, uid), 76u);
    EXPECT_EQ(offsetof(IpcListNode, mediaPort), 220u);
    // The index steps in 4-byte slots from the start of extFlags; the slot at 256 ends at 260,
    // inside the record's 264 bytes.
    EXPECT_EQ(offsetof(ProductAllInfo, extFlags) + PRODUCT_EXT_STATUS_LED_INDEX * sizeof(int32_t), 256u);
    EXPECT_EQ(offsetof(ProductAllInfo, lensFlags) + sizeof(int32_t), 112u);
}

TEST(SdkHeaderLayout, ResultCodesKeepTheirValues)
{
    // All four codes have a zero low byte, so the low-byte test of TVX_SUCCEEDED counts each as a
    // failure.
    EXPECT_EQ(NET_RET_HANDLE_ERROR, 0xf000000);
    EXPECT_EQ(NET_RET_API_TIMEOUT, 0xfd00000);
    EXPECT_EQ(NET_RET_USER_CANCEL, 0xfe00000);
    EXPECT_EQ(NET_RET_TIMEOUT, 0xff00000);
    EXPECT_TRUE(TVX_SUCCEEDED(0x101));
    EXPECT_FALSE(TVX_SUCCEEDED(0x100)); // only the low byte counts
}

TEST(PthreadAutoLock, HoldsTheMutexForItsScope)
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    // trylock returns 0 or a positive error number, so -1 marks a probe that has not run yet.
    std::atomic<int> tryResult { -1 };
    {
        pthread_auto_lock guard(&mutex);
        EXPECT_TRUE(guard.locked());
        // The probe must use trylock: a plain lock would wait for the guard while this thread
        // waits in join, and neither would end.
        std::thread other([&] {
            int r = pthread_mutex_trylock(&mutex);
            if (r == 0) {
                pthread_mutex_unlock(&mutex);
            }
            tryResult = r;
        });
        // Joining inside the scope makes sure the probe finishes while the guard still holds the
        // mutex.
        other.join();
        EXPECT_NE(tryResult.load(), 0) << "another thread took a mutex that the guard holds";
    }
    std::thread after([&] {
        int r = pthread_mutex_trylock(&mutex);
        if (r == 0) {
            pthread_mutex_unlock(&mutex);
        }
        tryResult = r;
    });
    after.join();
    EXPECT_EQ(tryResult.load(), 0) << "the guard did not release the mutex";
    pthread_mutex_destroy(&mutex);
}

TEST(PthreadAutoLock, NestsOnARecursiveMutexAndIgnoresNull)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_t mutex;
    pthread_mutex_init(&mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    {
        // The second guard locks again on the same thread, which would hang on a normal mutex.
        // Here the count goes to 2, and the destructors, inner first, bring it back to 0.
        pthread_auto_lock outer(&mutex);
        pthread_auto_lock inner(&mutex);
        EXPECT_TRUE(inner.locked());
    }
    // Both levels released: a plain lock from another thread now succeeds.
    std::atomic<int> tryResult { -1 };
    // This thread could retake its own recursive mutex even with one level left over, so only
    // another thread can show that both are gone.
    std::thread other([&] {
        int r = pthread_mutex_trylock(&mutex);
        if (r == 0) {
            pthread_mutex_unlock(&mutex);
        }
        tryResult = r;
    });
    other.join();
    EXPECT_EQ(tryResult.load(), 0);
    pthread_mutex_destroy(&mutex);

    pthread_auto_lock none(nullptr);
    EXPECT_FALSE(none.locked());
}

} // namespace
