// A frame whose memory ends, or starts, exactly at an inaccessible page, so
// that any read or write past its first or last byte faults at once. Vector
// gathers read memory AddressSanitizer does not watch; a guard page catches
// them all the same. Built for Linux (mmap) and Windows (VirtualAlloc).
#pragma once

#include "tests/hosts/frame_buffer.h"
#include "plugin/host_api.h"
#include "render/pixel_format_info.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace guarded {

// Which end of the frame's memory touches a guard page.
enum class Against { End, Start };

class GuardedFrame {
public:
    // rowbytes may be negative (rows addressed upwards) and need not be a
    // multiple of the pixel size; its size must be at least a row of pixels.
    GuardedFrame(PixelFormatKind kind, std::int32_t width, std::int32_t height, std::int64_t rowbytes, Against against)
        : kind_(kind), width_(width), height_(height), rowbytes_(rowbytes) {
        const std::int64_t rowSpan = rowbytes < 0 ? -rowbytes : rowbytes;
        const std::int64_t rowPixels = static_cast<std::int64_t>(width) * FormatInfo(kind).bytesPerPixel;
        if (rowSpan < rowPixels) throw std::invalid_argument("rows overlap");
        const std::size_t bytes = static_cast<std::size_t>(rowSpan * (height - 1) + rowPixels);
        const std::size_t page = PageSize();
        const std::size_t framePages = (bytes + page - 1) / page;
        mappingSize_ = (framePages + 2) * page;  // a guard page either side
        mapping_ = Map(mappingSize_);
        std::uint8_t* const first = mapping_ + page;
        Protect(mapping_, page);
        Protect(first + framePages * page, page);
        low_ = against == Against::Start ? first : first + framePages * page - bytes;
        std::memset(low_, 0x5A, bytes);
        layer_.data = low_ + (rowbytes < 0 ? rowSpan * (height - 1) : 0);
        layer_.rowbytes = static_cast<A_long>(rowbytes);
        layer_.width = width;
        layer_.height = height;
        layer_.world_flags = kind == PixelFormatKind::ARGB16 ? PF_WorldFlag_DEEP : 0;
    }
    ~GuardedFrame() { Unmap(mapping_, mappingSize_); }
    GuardedFrame(const GuardedFrame&) = delete;
    GuardedFrame& operator=(const GuardedFrame&) = delete;

    PF_LayerDef& layer() { return layer_; }

    std::uint8_t* Row(std::int32_t y) { return static_cast<std::uint8_t*>(layer_.data) + y * rowbytes_; }

    // The pixels of a frame of the same size and format, row by row.
    void CopyPixelsFrom(const host::FrameBuffer& frame) {
        for (std::int32_t y = 0; y < height_; ++y) {
            const std::vector<std::uint8_t> row = frame.RowBytes(y);
            std::memcpy(Row(y), row.data(), row.size());
        }
    }

    // The pixels' bytes, rows top to bottom, as FrameBuffer::PixelBytes gives them.
    std::vector<std::uint8_t> PixelBytes() {
        const std::size_t rowPixels = static_cast<std::size_t>(width_) * FormatInfo(kind_).bytesPerPixel;
        std::vector<std::uint8_t> bytes;
        for (std::int32_t y = 0; y < height_; ++y) bytes.insert(bytes.end(), Row(y), Row(y) + rowPixels);
        return bytes;
    }

private:
#if defined(_WIN32)
    static std::size_t PageSize() {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
    }
    static std::uint8_t* Map(std::size_t size) {
        void* p = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (p == nullptr) throw std::runtime_error("VirtualAlloc failed");
        return static_cast<std::uint8_t*>(p);
    }
    static void Protect(std::uint8_t* at, std::size_t size) {
        DWORD old = 0;
        if (!VirtualProtect(at, size, PAGE_NOACCESS, &old)) throw std::runtime_error("VirtualProtect failed");
    }
    static void Unmap(std::uint8_t* at, std::size_t) { VirtualFree(at, 0, MEM_RELEASE); }
#else
    static std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
    static std::uint8_t* Map(std::size_t size) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
        return static_cast<std::uint8_t*>(p);
    }
    static void Protect(std::uint8_t* at, std::size_t size) {
        if (mprotect(at, size, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
    }
    static void Unmap(std::uint8_t* at, std::size_t size) { munmap(at, size); }
#endif

    PixelFormatKind kind_;
    std::int32_t width_;
    std::int32_t height_;
    std::int64_t rowbytes_;
    std::size_t mappingSize_ = 0;
    std::uint8_t* mapping_ = nullptr;
    std::uint8_t* low_ = nullptr;
    PF_LayerDef layer_{};
};

}  // namespace guarded
