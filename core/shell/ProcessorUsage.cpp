#include "core/shell/ProcessorUsage.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// Counters that went backwards (a processor brought back online) count as no time.
std::uint64_t elapsed(std::uint64_t now, std::uint64_t before) { return now >= before ? now - before : 0; }

} // namespace

ProcessorUsage::ProcessorUsage(Reader reader)
    : m_reader(std::move(reader))
{
}

double ProcessorUsage::usageBetween(
    const std::vector<ProcessorTicks>& previous, const std::vector<ProcessorTicks>& now)
{
    if (now.empty())
        return 0.0;
    // A sample of other processors than the previous one is measured since boot.
    const bool delta = previous.size() == now.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const ProcessorTicks& n = now[i];
        std::uint64_t inUse = n.user + n.system + n.nice;
        std::uint64_t idle = n.idle;
        if (delta) {
            const ProcessorTicks& p = previous[i];
            inUse = elapsed(n.user, p.user) + elapsed(n.system, p.system) + elapsed(n.nice, p.nice);
            idle = elapsed(n.idle, p.idle);
        }
        const std::uint64_t total = inUse + idle;
        // A processor that counted no tick since the previous sample adds nothing.
        if (total > 0)
            sum += double(float(inUse) / float(total));
    }
    // Averaged over the processors of the sample itself, so the load stays within
    // 0 to 100 % however many processors the host reports.
    return std::clamp(sum / double(now.size()) * 100.0, 0.0, 100.0);
}

std::optional<double> ProcessorUsage::sample()
{
    std::optional<std::vector<ProcessorTicks>> now = m_reader ? m_reader() : std::nullopt;
    if (!now || now->empty())
        return std::nullopt;
    std::lock_guard lock(m_lock);
    const double usage = usageBetween(m_previous, *now);
    m_previous = std::move(*now);
    return usage;
}
