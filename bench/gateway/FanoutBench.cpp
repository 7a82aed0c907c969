// Cost per frame of the gateway between the library's frame callback and four observers, against
// calling the same four observers directly, in one run: from one thread, and from 80 library threads
// (one per stream) delivering at once; and heap allocations per frame on that path.

#include "gateway/DispatchCenter.h"
#include "gateway/RealInfo.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

std::atomic<long> g_allocations { 0 };

constexpr int kFrames = 2'000'000;
constexpr int kRounds = 5; // the best round of each kind counts
constexpr int kObservers = 4;

// An observer that does what a cheap real one does: looks at the frame and returns.
struct Observer final : DispatchProtocal {
    unsigned long sum = 0;
    void didRecivedData(
        void* data, int length, int type, double timeStamp, int channelId, int streamType) override
    {
        sum += static_cast<unsigned long>(length + type + channelId + streamType)
            + static_cast<unsigned char*>(data)[0] + static_cast<unsigned long>(timeStamp);
    }
};

constexpr int kThreads = 80;
constexpr int kThreadFrames = 250'000; // per thread and round
constexpr int kFirstChannel = 5001;

// An observer of every stream that keeps what it looks at per channel, as a real one keeps each
// channel's state, so that the threads of different streams share nothing through it.
struct ChannelObserver final : DispatchProtocal {
    struct alignas(64) Channel {
        unsigned long sum = 0;
    };
    std::vector<Channel> channels = std::vector<Channel>(kThreads);
    void didRecivedData(
        void* data, int length, int type, double timeStamp, int channelId, int streamType) override
    {
        channels[static_cast<size_t>(channelId - kFirstChannel)].sum
            += static_cast<unsigned long>(length + type + streamType) + static_cast<unsigned char*>(data)[0]
            + static_cast<unsigned long>(timeStamp);
    }
};

double secondsOf(const std::chrono::steady_clock::duration& d)
{
    return std::chrono::duration<double>(d).count();
}

// Processor time of every thread of the process: unlike the wall clock, it does not grow with
// the load other programs put on the machine.
double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor seconds for kThreads threads to make kThreadFrames calls of `deliver(thread, frame)` each, all at
// once; adds the heap allocations made meanwhile to `allocations`. Each thread delivers once before
// the clock starts (a thread's first delivery sets up its own state).
template <typename Deliver> double deliverFromThreads(const Deliver& deliver, long& allocations)
{
    std::atomic<int> ready { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            deliver(t, 0);
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            for (int i = 1; i <= kThreadFrames; ++i)
                deliver(t, i);
        });
    }
    while (ready.load() < kThreads)
        std::this_thread::yield();
    const long before = g_allocations.load();
    const double start = processSeconds();
    go.store(true, std::memory_order_release);
    for (auto& thread : threads)
        thread.join();
    const double seconds = processSeconds() - start;
    allocations += g_allocations.load() - before;
    return seconds;
}

} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DispatchCenter center(TarvexApi::real(), nullptr);
    std::vector<Observer> observers(kObservers);
    std::vector<DispatchProtocal*> direct;
    for (auto& observer : observers) {
        center.addObserver(&observer);
        direct.push_back(&observer);
    }
    RealInfo slot(&center, 1201, 0);
    slot.streamType = NET_STREAM_SUB;
    std::vector<unsigned char> frame(4096, 7);

    double bestGateway = 1e9;
    double bestDirect = 1e9;
    long allocations = 0;
    // The calling thread's first delivery sets up its own state, once.
    DispatchCenter::dataCallback(
        3, NET_FRAME_VIDEO, frame.data(), static_cast<int>(frame.size()), &slot, 0.0);
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            for (DispatchProtocal* observer : direct)
                observer->didRecivedData(frame.data(), static_cast<int>(frame.size()), NET_FRAME_VIDEO,
                    i * 0.04, slot.chnId, slot.streamType.load(std::memory_order_relaxed));
        }
        bestDirect = std::min(bestDirect, secondsOf(std::chrono::steady_clock::now() - start));

        const long before = g_allocations.load();
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i)
            DispatchCenter::dataCallback(
                3, NET_FRAME_VIDEO, frame.data(), static_cast<int>(frame.size()), &slot, i * 0.04);
        bestGateway = std::min(bestGateway, secondsOf(std::chrono::steady_clock::now() - start));
        allocations += g_allocations.load() - before;
    }
    for (auto& observer : observers)
        center.removeObserver(&observer);

    // 80 streams, each on its own library thread, to four observers of every stream.
    std::vector<ChannelObserver> channelObservers(kObservers);
    std::vector<DispatchProtocal*> channelDirect;
    for (auto& observer : channelObservers) {
        center.addObserver(&observer);
        channelDirect.push_back(&observer);
    }
    std::vector<std::unique_ptr<RealInfo>> streams;
    std::vector<std::vector<unsigned char>> streamFrames;
    for (int t = 0; t < kThreads; ++t) {
        streams.push_back(std::make_unique<RealInfo>(&center, kFirstChannel + t, t % 32));
        streams.back()->streamType = t % 2;
        streamFrames.emplace_back(4096, static_cast<unsigned char>(t));
    }
    const auto directFrame = [&](int t, int i) {
        auto& bytes = streamFrames[static_cast<size_t>(t)];
        const RealInfo& stream = *streams[static_cast<size_t>(t)];
        for (DispatchProtocal* observer : channelDirect)
            observer->didRecivedData(bytes.data(), static_cast<int>(bytes.size()), NET_FRAME_VIDEO, i * 0.04,
                stream.chnId, stream.streamType.load(std::memory_order_relaxed));
    };
    const auto gatewayFrame = [&](int t, int i) {
        auto& bytes = streamFrames[static_cast<size_t>(t)];
        DispatchCenter::dataCallback(3, NET_FRAME_VIDEO, bytes.data(), static_cast<int>(bytes.size()),
            streams[static_cast<size_t>(t)].get(), i * 0.04);
    };
    constexpr int kThreadRounds = 5;
    double bestThreadsGateway = 1e9;
    double bestThreadsDirect = 1e9;
    long threadAllocations = 0;
    long ignored = 0;
    for (int round = 0; round < kThreadRounds; ++round) {
        bestThreadsDirect = std::min(bestThreadsDirect, deliverFromThreads(directFrame, ignored));
        bestThreadsGateway
            = std::min(bestThreadsGateway, deliverFromThreads(gatewayFrame, threadAllocations));
    }
    for (auto& observer : channelObservers)
        center.removeObserver(&observer);
    const double threadFrames = static_cast<double>(kThreads) * kThreadFrames;

    unsigned long check = 0;
    for (const auto& observer : observers)
        check += observer.sum;
    for (const auto& observer : channelObservers)
        for (const auto& channel : observer.channels)
            check += channel.sum;
    const double overheadNs = (bestGateway - bestDirect) / kFrames * 1e9;
    std::printf("fanout_gateway_ns_per_frame: %.2f\n", bestGateway / kFrames * 1e9);
    std::printf("fanout_direct_ns_per_frame: %.2f\n", bestDirect / kFrames * 1e9);
    std::printf("fanout_overhead_ns_per_frame: %.2f\n", std::max(overheadNs, 0.0));
    std::printf("fanout80_threads_ns_per_frame: %.2f\n", bestThreadsGateway / threadFrames * 1e9);
    std::printf("fanout80_direct_ns_per_frame: %.2f\n", bestThreadsDirect / threadFrames * 1e9);
    std::printf("fanout80_threads_ratio: %.2f\n", bestThreadsGateway / bestThreadsDirect);
    std::printf("fanout_allocs_per_frame: %.4f\n",
        static_cast<double>(allocations + threadAllocations)
            / (static_cast<double>(kFrames) * kRounds + threadFrames * kThreadRounds));
    std::fprintf(stderr, "(checksum %lu)\n", check);
    return 0;
}
