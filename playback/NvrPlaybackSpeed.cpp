/*
 * Picks the next speed from the sign and size of the current factor, and formats a factor for
 * display. next() returns the new factor together with the command and the whole number that
 * express it, so a caller can store the one and send the others.
 */
#include "playback/NvrPlaybackSpeed.h"

#include "sdk/include/TarvexNetSDK.h"

#include <cmath>

namespace {

constexpr float kMaxFactor = 32;
constexpr float kMinFactor = 1.0f / 32;

} // namespace

NvrPlaybackSpeed::Step NvrPlaybackSpeed::next(float r, Button button)
{
    // A factor that cannot come from these steps counts as normal speed.
    if (!std::isfinite(r) || r == 0 || std::abs(r) > 2 * kMaxFactor || std::abs(r) < kMinFactor / 2)
        r = 1;
    switch (button) {
    case Button::Fast:
        if (r < 0 || r == 1)
            return { 4, NVR_PB_CMD_FAST, 4 };
        // Still a slow command: 1/8 becomes 1/4 with value 4, and 1/2 becomes 1 with value 1.
        if (r < 1)
            return { 2 * r, NVR_PB_CMD_SLOW, int(1 / (2 * r)) };
        if (2 * r > kMaxFactor)
            return { 1, NVR_PB_CMD_FAST, 1 };
        return { 2 * r, NVR_PB_CMD_FAST, int(2 * r) };
    case Button::Slow:
        if (r < 0 || r == 1)
            return { 0.5f, NVR_PB_CMD_SLOW, 2 };
        if (r < 1) {
            // Half of 1/32 is below the minimum, so the cycle starts again at 1.
            const float n = r / 2 < kMinFactor ? 1 : r / 2;
            return { n, NVR_PB_CMD_SLOW, int(1 / n) };
        }
        if (r <= 4)
            return { 1, NVR_PB_CMD_FAST, 1 };
        return { r / 2, NVR_PB_CMD_FAST, int(r / 2) };
    case Button::Backward:
        if (r < 0) {
            // -32 doubled passes the maximum, so backward goes on at -1, then -2 and -4.
            const float n = std::abs(2 * r) > kMaxFactor ? -1 : 2 * r;
            return { n, NVR_PB_CMD_BACKWARD, int(std::abs(n)) };
        }
        return { -4, NVR_PB_CMD_BACKWARD, 4 };
    }
    return {};
}

QString NvrPlaybackSpeed::label(float ratio)
{
    const QString prefix = ratio > 0 ? QStringLiteral(">>") : QStringLiteral("<<");
    const float a = std::abs(ratio);
    if (a >= 1)
        return prefix + QString::number(int(a)) + QLatin1Char('x');
    if (a > 0)
        return prefix + QStringLiteral("1/") + QString::number(int(1 / a)) + QLatin1Char('x');
    return prefix + QStringLiteral("1x");
}
