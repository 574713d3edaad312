// The fuzz input read front to back as fixed-width little-endian fields.
// Every field is read whether or not the scenario uses it, so each field keeps
// its offset and a seed file is a plain sequence of packed values (see
// make_seeds.py). Past the end every read gives zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t U8() { return position_ < size_ ? data_[position_++] : 0; }

    std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
    std::uint64_t U64() { return Little(8); }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

    double DoubleBits() {
        const std::uint64_t bits = U64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // What is left after the fixed fields: raw pixel content.
    std::vector<std::uint8_t> Rest() {
        std::vector<std::uint8_t> rest(data_ + position_, data_ + size_);
        position_ = size_;
        return rest;
    }

private:
    std::uint64_t Little(int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(U8()) << (8 * i);
        return value;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};
