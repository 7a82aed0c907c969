// Cost per frame of the gateway between the library's frame callback and four observers, against
// calling the same four observers directly, in one run; and heap allocations per frame on that path.

#include "gateway/DispatchCenter.h"
#include "gateway/RealInfo.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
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

double secondsOf(const std::chrono::steady_clock::duration& d)
{
    return std::chrono::duration<double>(d).count();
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

    unsigned long check = 0;
    for (const auto& observer : observers)
        check += observer.sum;
    const double overheadNs = (bestGateway - bestDirect) / kFrames * 1e9;
    std::printf("fanout_gateway_ns_per_frame: %.2f\n", bestGateway / kFrames * 1e9);
    std::printf("fanout_direct_ns_per_frame: %.2f\n", bestDirect / kFrames * 1e9);
    std::printf("fanout_overhead_ns_per_frame: %.2f\n", std::max(overheadNs, 0.0));
    std::printf("fanout_allocs_per_frame: %.4f\n",
        static_cast<double>(allocations) / (static_cast<double>(kFrames) * kRounds));
    std::fprintf(stderr, "(checksum %lu)\n", check);
    return 0;
}
