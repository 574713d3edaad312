#include "fuzz/hostile_values.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

namespace {

using Limits = std::numeric_limits<double>;

// Each one a value where float conversion, truncation to integers or the
// arithmetic of the stages changes behaviour.
constexpr std::array<double, 34> kSpecialValues{
    Limits::quiet_NaN(),
    -Limits::quiet_NaN(),
    std::bit_cast<double>(std::uint64_t{0x7FF0000000000001}),  // signalling NaN
    Limits::infinity(),
    -Limits::infinity(),
    0.0,
    -0.0,
    Limits::denorm_min(),
    -Limits::denorm_min(),
    1e-310,                   // a double denormal, 0 as a float
    1.401298464324817e-45,    // the smallest float denormal
    7.1e-46,                  // rounds up to it
    7.0e-46,                  // rounds down to 0
    1e-50,                    // 0 as a float
    1.1754943508222875e-38,   // the smallest normal float
    3.4028234663852886e+38,   // the largest float
    3.4028235677973366e+38,   // rounds to infinity as a float
    1e39,
    1e300,
    -1e300,
    Limits::max(),
    -Limits::max(),
    2147483648.0,             // 2^31
    -2147483649.0,
    4294967296.0,             // 2^32
    9223372036854775807.0,    // 2^63 after rounding
    -9.3e18,
    18446744073709551616.0,   // 2^64
    16777217.0,               // 2^24 + 1, not a float
    1e10,
    -1.0,
    1e-7,
    0.5,
    100000.0,
};

}  // namespace

double HostileSliderValue(FuzzInput& input, const ParamRow& slider) {
    const std::uint8_t mode = input.U8();
    const std::uint64_t payload = input.U64();
    const double low = slider.minimum;
    const double high = slider.maximum;
    const double fraction = static_cast<double>(payload & 0xFFFF) / 65535.0;
    switch (mode % 6) {
        case 0: return slider.dephault;
        case 1: return low + (high - low) * fraction;
        case 2: return kSpecialValues[payload % kSpecialValues.size()];
        case 3: return std::bit_cast<double>(payload);
        case 4:  // just outside the range, below or above
            return (payload & 0x10000) ? high + (high - low) * fraction : low - (high - low) * fraction;
        default:  // whole numbers around the range
            return static_cast<double>(static_cast<std::int16_t>(payload & 0xFFFF));
    }
}

A_long HostilePopupValue(FuzzInput& input) {
    const std::uint8_t mode = input.U8();
    const std::int32_t payload = input.I32();
    switch (mode % 4) {
        case 0: return 1 + static_cast<A_long>(static_cast<std::uint32_t>(payload) % 8);
        case 1: return payload;
        case 2: return payload % 2 == 0 ? std::numeric_limits<A_long>::min() : std::numeric_limits<A_long>::max();
        default: return static_cast<A_long>(static_cast<std::uint32_t>(payload) % 12) - 1;  // -1 to 10
    }
}

PF_Err HostErrorCode(std::int32_t raw) { return raw != 0 ? raw : 0x2A2A; }
