// frei0r defines a double parameter as a value from 0 to 1. Each slider's
// 0..1 runs linearly across its range in the effect's units: 0 is the
// minimum, 1 the maximum.
#pragma once

#include "plugin/param_table.h"

#include <cmath>
#include <cstddef>

namespace vornel_frei0r {

inline const ParamRow& SliderRow(std::size_t slider) { return kParamTable[kSliderIndices[slider]]; }

inline double SliderRange(const ParamRow& row) {
    return static_cast<double>(row.maximum) - static_cast<double>(row.minimum);
}

// Hosts print and parse these numbers, often with six significant digits
// (0.387755 for 480 lines), so a value within a millionth of the range of a
// hundredth of a unit is taken as that hundredth: defaults, preset values
// and whole numbers survive the trip through a host's text.
inline constexpr double kHundredthTolerance = 1e-6;

// `normalised` in 0..1.
inline double SliderUnits(const ParamRow& row, double normalised) {
    const double range = SliderRange(row);
    const double units = static_cast<double>(row.minimum) + normalised * range;
    const double hundredth = std::round(units * 100.0) / 100.0;
    return std::fabs(units - hundredth) <= range * kHundredthTolerance ? hundredth : units;
}

inline double SliderNormalised(const ParamRow& row, double units) {
    return (units - static_cast<double>(row.minimum)) / SliderRange(row);
}

// What the filter reports as a slider's default: its default, normalised.
inline double NormalisedDefault(const ParamRow& row) {
    return SliderNormalised(row, static_cast<double>(row.dephault));
}

}  // namespace vornel_frei0r
