// Offsets added to a pixel's seed for each of its noise terms: one key per
// term. Constants only, so the vector kernel can include them too.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kStaticNoiseOffset = 0;
inline constexpr std::uint32_t kColourNoiseRedOffset = 1;
inline constexpr std::uint32_t kColourNoiseGreenOffset = 2;
inline constexpr std::uint32_t kColourNoiseBlueOffset = 3;
inline constexpr std::uint32_t kBandNoiseOffset = 13;
inline constexpr std::uint32_t kDamageNoiseOffset = 19;
