/*
 * Converts a double to int32, giving 0 for NaN and infinities and the nearest limit for values
 * beyond the range, since casting those directly is undefined.
 */
#include "settings/camera/editors/EditorUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::int32_t EditorUnits::truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    return std::int32_t(std::clamp(whole, double(std::numeric_limits<std::int32_t>::min()),
        double(std::numeric_limits<std::int32_t>::max())));
}
