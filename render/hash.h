// The stateless integer hash behind every random value of the look, and the
// frame and pixel seeds built from it. Same inputs, same values, on any thread
// and in any order: that is what makes a frame rendered twice bit-identical.
#pragma once

#include <cmath>
#include <cstdint>

// lowbias32: three xor-shifts and two multiplications, all modulo 2^32.
constexpr std::uint32_t HashU32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Maps the low 24 bits of a hash evenly onto [-1, 1].
inline float HashToSigned(std::uint32_t h) {
    const float q = static_cast<float>(h & 0xFFFFFFu) / 16777215.0f;
    return (q + q) - 1.0f;
}

// The random value of a key.
inline float RandomSigned(std::uint32_t key) { return HashToSigned(HashU32(key)); }

// A float turned into a key: truncated toward zero to 64 bits, low 32 bits kept.
// NaN and values beyond the 64-bit range give the bit pattern that x86's
// truncating conversion produces for them (0x8000000000000000), so the result is
// defined and the same on every platform.
inline std::uint32_t FloatToKey(float value) {
    constexpr float kTwoTo63 = 9223372036854775808.0f;
    if (!(value > -kTwoTo63 && value < kTwoTo63)) return 0u;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

// One per frame: the seed slider picks the pattern, the frame number animates it.
inline std::uint32_t FrameSeed(float seed, std::int64_t frameIndex) {
    const std::uint32_t s = FloatToKey(seed);
    const std::uint32_t f = static_cast<std::uint32_t>(static_cast<std::uint64_t>(frameIndex));
    return HashU32(HashU32(s) ^ f);
}

// One per processed pixel; the index is hashed before it meets the frame seed.
inline std::uint32_t PixelSeed(std::uint32_t frameSeed, std::int32_t x, std::int32_t y,
                               std::int32_t width) {
    const std::uint32_t i = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(width) +
                            static_cast<std::uint32_t>(x);
    return HashU32(i) ^ frameSeed;
}
