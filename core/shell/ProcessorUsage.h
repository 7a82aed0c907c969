#pragma once

// The processor load of the status bar: the share of time every processor spent
// in use since the previous sample (since boot for the first), averaged over the
// processors, in percent. Keeps the previous sample; any thread (one lock).

#include "platform/host/HostStatistics.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class ProcessorUsage {
public:
    using Reader = std::function<std::optional<std::vector<ProcessorTicks>>()>;

    explicit ProcessorUsage(Reader reader);

    // 0 to 100; nothing when the counters cannot be read (the previous sample is kept).
    std::optional<double> sample();

    // The load between two samples of the same processors (previous empty: since boot).
    static double usageBetween(
        const std::vector<ProcessorTicks>& previous, const std::vector<ProcessorTicks>& now);

private:
    Reader m_reader;
    std::mutex m_lock;
    std::vector<ProcessorTicks> m_previous;
};
