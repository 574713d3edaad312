// A host record as raw bytes: a buffer of the host's size, 8-byte aligned,
// whose fields are written and read at byte offsets. Nothing here knows the
// record's declaration, only where each value lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace raw_layout {

class RawRecord {
public:
    RawRecord(std::size_t size, std::uint8_t fill) : size_(size), words_((size + 7) / 8) {
        std::memset(words_.data(), fill, size_);
    }

    void* data() { return words_.data(); }
    const void* data() const { return words_.data(); }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(words_.data()); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(words_.data()); }
    std::size_t size() const { return size_; }

    template <typename T>
    void Put(std::size_t offset, const T& value) {
        std::memcpy(bytes() + offset, &value, sizeof value);
    }
    template <typename T>
    T Get(std::size_t offset) const {
        T value;
        std::memcpy(&value, bytes() + offset, sizeof value);
        return value;
    }
    void Fill(std::size_t offset, std::size_t count, std::uint8_t value) { std::memset(bytes() + offset, value, count); }

    std::vector<std::uint8_t> Copy() const { return {bytes(), bytes() + size_}; }

private:
    std::size_t size_;
    std::vector<std::uint64_t> words_;
};

}  // namespace raw_layout
