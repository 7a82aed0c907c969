// The simulated recorder's recordings: a gap-free time line per channel with
// event segments in it, searched by channel, kind and time, and file bytes that
// match the sizes the search reports.

#include "devsim/model/RecordingLibrary.h"

#include <gtest/gtest.h>

#include <set>

using kov::devsim::AccessUnit;
using kov::devsim::RecordingLibrary;
using kov::devsim::RecordingSegment;
using kov::devsim::VideoClip;

namespace {

// 1700001234 lies 2034 seconds past an hour, and so does the moment two whole days before. The
// files at both ends of the time line therefore can't fill a whole hour.
constexpr int64_t kUntil = 1700000000 + 1234; // not on an hour
constexpr int kDays = 2;

RecordingLibrary library()
{
    // Only channels 0 and 3 have recordings, which leaves channels such as 1 and 5 for the checks
    // that must find nothing.
    RecordingLibrary l;
    l.build({ 0, 3 }, kUntil, kDays);
    return l;
}

TEST(RecordingLibraryTest, EachChannelIsCoveredWithoutGapsOrOverlaps)
{
    const auto l = library();
    for (int channel : { 0, 3 }) {
        // Channels are asked for as bits, so channel 3 is 1 << 3 = 8. The kinds are bits too, and
        // 0xff lets the four used here through.
        const auto segments = l.search(1u << channel, 0, kUntil, 0xff);
        ASSERT_FALSE(segments.empty());
        EXPECT_EQ(int64_t(segments.front().start), kUntil - kDays * 86400);
        EXPECT_EQ(int64_t(segments.back().end), kUntil);
        std::set<int> kinds;
        for (size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].channel, channel);
            EXPECT_LT(segments[i].start, segments[i].end);
            if (i > 0) {
                EXPECT_EQ(segments[i].start, segments[i - 1].end);
            }
            // No file crosses an hour.
            EXPECT_EQ(segments[i].start / 3600, (segments[i].end - 1) / 3600);
            kinds.insert(segments[i].type);
        }
        EXPECT_EQ(kinds, (std::set<int> { 1, 2, 4, 8 }));
        const RecordingSegment& middle = segments[segments.size() / 2];
        // Times are whole seconds and a file lasts at least one, so half a second after the start
        // is surely inside it.
        const RecordingSegment* found = l.covering(channel, middle.start + 0.5);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->fileId, middle.fileId);
        EXPECT_EQ(l.find(middle.fileId)->start, middle.start);
    }
    EXPECT_TRUE(l.search(1u << 1, 0, kUntil, 0xff).empty());
    EXPECT_EQ(l.covering(0, double(kUntil) + 1), nullptr);
    EXPECT_EQ(l.covering(5, double(kUntil) - 10), nullptr);
    EXPECT_FALSE(l.find(999999));
}

TEST(RecordingLibraryTest, SearchKeepsToTheSpanAndKinds)
{
    const auto l = library();
    const int64_t start = kUntil - 5 * 3600;
    const int64_t end = kUntil - 2 * 3600;
    // 0b1001 asks for channels 0 and 3, and 12 is 4 | 8, the two kinds allowed below. Files that
    // only partly lie in the span count as well, so a start before `start` is fine as long as the
    // end comes after it.
    for (const auto& s : l.search(0b1001, start, end, 12)) {
        EXPECT_TRUE(s.type == 4 || s.type == 8);
        EXPECT_GT(int64_t(s.end), start);
        EXPECT_LE(int64_t(s.start), end);
    }
    const auto extent = l.extent(0b1, start, end);
    ASSERT_TRUE(extent);
    // The extent is cut to the span asked for. The channel has no gaps, so both ends are met
    // exactly, although the files there may reach further.
    EXPECT_EQ(extent->first, double(start));
    EXPECT_EQ(extent->second, double(end));
    EXPECT_FALSE(l.extent(0b10, start, end));
}

TEST(RecordingLibraryTest, FileBytesMatchTheirSize)
{
    // A small clip of three units: the loop repeats them in order.
    VideoClip clip;
    // The units are 10, 3 and 5 bytes, 18 for one loop. Each is filled with its own value, so a
    // byte shows which unit it came from.
    clip.units = { AccessUnit { std::vector<uint8_t>(10, 1), true },
        AccessUnit { std::vector<uint8_t>(3, 2), false }, AccessUnit { std::vector<uint8_t>(5, 3), false } };
    const RecordingSegment oneSecond { 1, 0, 100, 101, 1 };
    // 25 frames: 8 loops of 18 bytes and one unit of 10.
    EXPECT_EQ(RecordingLibrary::fileSize(clip, oneSecond), 8u * 18 + 10);
    std::vector<uint8_t> all(200, 0xee);
    // The buffer is larger than the file. The read has to stop after 154 bytes and leave the 0xee
    // at index 154 untouched.
    EXPECT_EQ(RecordingLibrary::read(clip, oneSecond, 0, all.data(), all.size()), 154u);
    // The units start at 0, 10 and 13, and the second loop at 18. Eight loops end at 144, so the
    // last unit fills 144 to 153.
    EXPECT_EQ(all[0], 1);
    EXPECT_EQ(all[10], 2);
    EXPECT_EQ(all[13], 3);
    EXPECT_EQ(all[18], 1);
    EXPECT_EQ(all[153], 1);
    EXPECT_EQ(all[154], 0xee);
    // Pieces read at any offset put the same bytes together.
    std::vector<uint8_t> pieces;
    for (uint64_t at = 0; at < 154;) {
        // Seven bytes don't fit the unit sizes, so pieces cross their borders: the second piece,
        // bytes 7 to 13, touches all three units.
        uint8_t piece[7];
        const size_t n = RecordingLibrary::read(clip, oneSecond, at, piece, sizeof piece);
        // A read of nothing would leave `at` where it is and the loop without an end.
        ASSERT_GT(n, 0u);
        pieces.insert(pieces.end(), piece, piece + n);
        at += n;
    }
    EXPECT_EQ(pieces, std::vector<uint8_t>(all.begin(), all.begin() + 154));
    // Reading from exactly the end gives 0 bytes, not an error.
    EXPECT_EQ(RecordingLibrary::read(clip, oneSecond, 154, all.data(), 10), 0u);
    EXPECT_EQ(RecordingLibrary::fileSize(VideoClip {}, oneSecond), 0u);
}

} // namespace
