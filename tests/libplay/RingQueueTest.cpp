// The frame ring: records in order with their values, wrap-around to the
// start of the buffer, the full state and records that cannot fit, and the
// taking side's wait for a record.

#include "libplay/RingQueue.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One step of a scenario: put a payload of `size` bytes in (`expect` = the
// result), or take one out into a destination of `size` bytes (`expect` =
// the payload length; a taken record must be the one put in as `id`).
struct Step {
    enum Kind { Put, Take } kind;
    uint64_t size;
    uint64_t expect;
    int id = -1;
};

struct RingCase {
    std::string name;
    uint64_t capacity;
    std::vector<Step> steps;
    uint64_t begIndex, endIndex, count;
    bool full;
};

void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> payloadFor(int id, uint64_t size)
{
    return std::vector<uint8_t>(size, uint8_t(id * 7 + 1));
}

class RingQueueCases : public ::testing::TestWithParam<RingCase> { };

TEST_P(RingQueueCases, KeepsOrderIndexesAndRoom)
{
    const RingCase& c = GetParam();
    RingQueue ring;
    ASSERT_EQ(ring.init(c.capacity), c.capacity);
    int nextId = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        if (s.kind == Step::Put) {
            const int id = nextId;
            const auto payload = payloadFor(id, s.size);
            const uint64_t got = ring.enqueue(payload.data(), s.size, id + 0.5);
            EXPECT_EQ(got, s.expect);
            if (got)
                ++nextId;
        } else {
            std::vector<uint8_t> out(s.size);
            double value = -1;
            const uint64_t got = ring.dequeue(out.data(), s.size, &value);
            EXPECT_EQ(got, s.expect);
            if (got) {
                EXPECT_DOUBLE_EQ(value, s.id + 0.5);
                out.resize(got);
                EXPECT_EQ(out, payloadFor(s.id, got));
            }
        }
    }
    EXPECT_EQ(ring.begIndex(), c.begIndex);
    EXPECT_EQ(ring.endIndex(), c.endIndex);
    EXPECT_EQ(ring.count(), c.count);
    EXPECT_EQ(ring.isFull(), c.full);
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(Ring, RingQueueCases,
    ::testing::Values(
        RingCase { "InOrderThenEmptyAtZero", 1000,
            { { S::Put, 100, 100 }, { S::Put, 100, 100 }, { S::Put, 100, 100 }, { S::Take, 200, 100, 0 },
                { S::Take, 200, 100, 1 }, { S::Take, 200, 100, 2 }, { S::Take, 200, 0 } },
            0, 0, 0, false },
        // 416 + 416 used, the first taken: a 316-byte record no longer fits
        // at the end and goes to offset 0, and is read after the tail one.
        RingCase { "WrapsToStart", 1000,
            { { S::Put, 400, 400 }, { S::Put, 400, 400 }, { S::Take, 400, 400, 0 }, { S::Put, 300, 300 },
                { S::Take, 400, 400, 1 }, { S::Take, 400, 300, 2 } },
            0, 0, 0, false },
        RingCase { "NeitherEndNorStartRefusedSmallerAccepted", 1000,
            { { S::Put, 400, 400 }, { S::Put, 400, 400 }, { S::Take, 400, 400, 0 }, { S::Put, 500, 0 },
                { S::Put, 100, 100 }, { S::Take, 400, 400, 1 }, { S::Take, 400, 100, 2 } },
            0, 0, 0, false },
        // After the wrap 300 bytes are free between the ends; a record of
        // exactly that fills the ring, which then refuses until a take.
        RingCase { "ExactRoomSetsFull", 1000,
            { { S::Put, 484, 484 }, { S::Put, 484, 484 }, { S::Take, 484, 484, 0 }, { S::Put, 184, 184 },
                { S::Put, 284, 284 } },
            500, 500, 3, true },
        RingCase { "FullRefusesUntilTake", 1000,
            { { S::Put, 484, 484 }, { S::Put, 484, 484 }, { S::Take, 484, 484, 0 }, { S::Put, 184, 184 },
                { S::Put, 284, 284 }, { S::Put, 1, 0 }, { S::Take, 484, 484, 1 }, { S::Put, 1, 1 } },
            1000, 517, 3, false },
        RingCase { "SmallDestinationLeavesRecord", 1000,
            { { S::Put, 100, 100 }, { S::Take, 50, 0 }, { S::Take, 100, 100, 0 } }, 0, 0, 0, false },
        RingCase { "OversizedRefusedRingStillWorks", 1000,
            { { S::Put, 2000, 0 }, { S::Put, 1000, 0 }, { S::Put, 985, 0 }, { S::Put, 984, 984 },
                { S::Take, 1000, 984, 0 }, { S::Put, 10, 10 } },
            0, 26, 1, false }),
    [](const ::testing::TestParamInfo<RingCase>& info) { return info.param.name; });

TEST(RingQueue, InitOnlyOnceAndFreeEmpties)
{
    RingQueue ring;
    const uint8_t byte = 1;
    EXPECT_EQ(ring.enqueue(&byte, 1, 0), 0u) << "no buffer yet";
    EXPECT_EQ(ring.init(0), 0u);
    EXPECT_EQ(ring.init(64), 64u);
    EXPECT_EQ(ring.init(128), 0u) << "an existing buffer stays in use";
    EXPECT_EQ(ring.capacity(), 64u);
    EXPECT_EQ(ring.enqueue(&byte, 1, 0), 1u);
    ring.cleanUp();
    EXPECT_EQ(ring.count(), 0u);
    EXPECT_EQ(ring.capacity(), 64u);
    ring.free();
    EXPECT_EQ(ring.capacity(), 0u);
    uint8_t out = 0;
    EXPECT_EQ(ring.dequeue(&out, 1, nullptr), 0u);
}

// A wait on an empty ring has no time-out: only the record queued or the abort
// in each case can end it, so neither can be mistaken for a poll coming round.
TEST(RingQueue, WaitEndsWithTheNextRecordOrAnAbort)
{
    using namespace std::chrono_literals;
    struct WaitCase {
        const char* name;
        bool abort;
        int expect; // what the wait returns: 1 a record is there, 0 not
    };
    for (const WaitCase& c : { WaitCase { "record queued", false, 1 }, WaitCase { "aborted", true, 0 } }) {
        SCOPED_TRACE(c.name);
        RingQueue ring;
        ASSERT_EQ(ring.init(256), 256u);
        std::atomic<int> result { -1 };
        std::thread taker([&] { result = ring.waitForRecord() ? 1 : 0; });
        EXPECT_TRUE(kovtest::waitUntil([&] { return ring.waiters() == 1; }, 10s));
        if (c.abort) {
            ring.abort();
        } else {
            const uint8_t byte = 7;
            ASSERT_EQ(ring.enqueue(&byte, 1, 0), 1u);
        }
        EXPECT_TRUE(kovtest::waitUntil([&] { return result != -1; }, 10s));
        ring.abort(); // lets the taker go should the wait not have ended
        taker.join();
        EXPECT_EQ(result, c.expect);
        EXPECT_EQ(ring.waiters(), 0);
    }
}

TEST(RingQueue, AbortHoldsUntilTheBufferIsMadeAgain)
{
    RingQueue ring;
    ASSERT_EQ(ring.init(64), 64u);
    const uint8_t byte = 1;
    ASSERT_EQ(ring.enqueue(&byte, 1, 0), 1u);
    EXPECT_TRUE(ring.waitForRecord());
    ring.abort();
    EXPECT_FALSE(ring.waitForRecord()) << "a stopping taker is not held by records still queued";
    ring.free();
    ASSERT_EQ(ring.init(64), 64u);
    ASSERT_EQ(ring.enqueue(&byte, 1, 0), 1u);
    EXPECT_TRUE(ring.waitForRecord()) << "a new buffer ends the abort";
}

// A port's stop recycles its ring for the next start: empty, the abort over, the buffer kept.
TEST(RingQueue, RecycleEmptiesAndEndsTheAbortKeepingTheBuffer)
{
    RingQueue ring;
    ASSERT_EQ(ring.init(64), 64u);
    const uint8_t bytes[3] = { 1, 2, 3 };
    ASSERT_EQ(ring.enqueue(bytes, 3, 0.5), 3u);
    ring.abort();
    ring.recycle();
    EXPECT_EQ(ring.count(), 0u);
    EXPECT_EQ(ring.capacity(), 64u);
    EXPECT_EQ(ring.init(64), 0u) << "the buffer stays in use";
    uint8_t out[3] = {};
    EXPECT_EQ(ring.dequeue(out, 3, nullptr), 0u) << "a record of the last use";
    const uint8_t next[2] = { 9, 8 };
    ASSERT_EQ(ring.enqueue(next, 2, 1.5), 2u);
    EXPECT_TRUE(ring.waitForRecord()) << "the abort ended";
    double value = 0;
    ASSERT_EQ(ring.dequeue(out, 3, &value), 2u);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(value, 1.5);
}

} // namespace
