#include "ui/SeekSlider.h"

#include <algorithm>
#include <limits>

namespace korvane {

int CSeekSlider::PosFromTime(std::int64_t pos, std::int64_t stop) {
    if (stop == 0) {
        return 0;
    }
    // In this order, in double precision: a position one unit short of the stop position gives
    // 599, the stop position itself 600. Kept within the scale before the conversion, which a
    // position past the stop (or a negative one) would otherwise overflow.
    const double steps = static_cast<double>(pos) / static_cast<double>(stop) * kSteps;
    return static_cast<int>(std::clamp(steps, 0.0, static_cast<double>(kSteps)));
}

std::int64_t CSeekSlider::TimeFromPos(int p, std::int64_t stop) {
    const double target = (p / static_cast<double>(kSteps)) * static_cast<double>(stop);
    // A stop position near the top of the range rounds up in double precision.
    constexpr double kLimit = 9223372036854775807.0;  // 2^63
    if (target >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (target <= -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(target);
}

}  // namespace korvane
