/*
 * Builds Matroska elements in memory and writes them to a file descriptor. The constructor only
 * prepares the stream header; the first WriteFrame sends it ahead of its own cluster, and later
 * calls send a cluster alone. An element's size precedes its contents, so payloads are built from
 * the inside out, children before the parent that wraps them.
 */
#include "tools/matroska_stream.h"

#include "tools/fd_io.h"

#include <initializer_list>

namespace vornel {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Element IDs keep their length marker, as they are written.
constexpr std::uint32_t kEbml = 0x1A45DFA3, kEbmlVersion = 0x4286, kEbmlReadVersion = 0x42F7,
                        kEbmlMaxIdLength = 0x42F2, kEbmlMaxSizeLength = 0x42F3, kDocType = 0x4282,
                        kDocTypeVersion = 0x4287, kDocTypeReadVersion = 0x4285, kSegment = 0x18538067,
                        kInfo = 0x1549A966, kTimestampScale = 0x2AD7B1, kMuxingApp = 0x4D80, kWritingApp = 0x5741,
                        kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kTrackNumber = 0xD7, kTrackUid = 0x73C5,
                        kTrackType = 0x83, kFlagLacing = 0x9C, kCodecId = 0x86, kVideo = 0xE0, kPixelWidth = 0xB0,
                        kPixelHeight = 0xBA, kColourSpace = 0x2EB524, kCluster = 0x1F43B675, kTimestamp = 0xE7,
                        kSimpleBlock = 0xA3;

// Drops the leading zero bytes of the 32-bit constant, so 0xA3 goes out as one byte and 0x4286 as
// two. After the first non-zero byte, zeros are kept as part of the ID.
void PutId(Bytes& out, std::uint32_t id) {
    bool started = false;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<std::uint8_t>(id >> shift);
        if (byte != 0 || started) {
            out.push_back(byte);
            started = true;
        }
    }
}

// Sizes always take eight bytes: simple, and large frames fit.
void PutSize(Bytes& out, std::uint64_t size) {
    // The marker for an eight-byte size, leaving 56 bits for the value, high byte first: a size of
    // 4 becomes 01 00 00 00 00 00 00 04.
    out.push_back(0x01);
    for (int shift = 48; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
}

void PutElement(Bytes& out, std::uint32_t id, const Bytes& payload) {
    PutId(out, id);
    PutSize(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}

// Big-endian in the fewest bytes: 1920 gives 07 80. The shift == 0 case makes zero yield one 00
// byte rather than an empty payload.
Bytes Unsigned(std::uint64_t value) {
    Bytes bytes;
    for (int shift = 56; shift >= 0; shift -= 8) {
        if (!bytes.empty() || (value >> shift) != 0 || shift == 0) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return bytes;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Joins the elements in list order without an ID or size of its own; the caller wraps the result.
Bytes Children(std::initializer_list<std::pair<std::uint32_t, Bytes>> elements) {
    Bytes out;
    for (const auto& [id, payload] : elements) PutElement(out, id, payload);
    return out;
}

}  // namespace

// Writes nothing to `fd`, so a broken pipe first shows in WriteFrame. The descriptor is not closed
// by this class.
MatroskaFrameWriter::MatroskaFrameWriter(int fd, std::string what, std::int32_t width, std::int32_t height, bool deep)
    : fd_(fd), what_(std::move(what)) {
    PutElement(header_, kEbml,
               Children({{kEbmlVersion, Unsigned(1)},
                         {kEbmlReadVersion, Unsigned(1)},
                         {kEbmlMaxIdLength, Unsigned(4)},
                         {kEbmlMaxSizeLength, Unsigned(8)},
                         {kDocType, Text("matroska")},
                         {kDocTypeVersion, Unsigned(4)},
                         {kDocTypeReadVersion, Unsigned(2)}}));
    // PutElement would need the finished payload, so the ID and size are put by hand; the clusters
    // that follow belong to this open segment.
    PutId(header_, kSegment);
    header_.insert(header_.end(), {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});  // size unknown
    // A scale of 1 makes a tick one nanosecond, which lets WriteFrame store its times unconverted.
    PutElement(header_, kInfo,
               Children({{kTimestampScale, Unsigned(1)}, {kMuxingApp, Text("vornel")}, {kWritingApp, Text("vornel")}}));
    // The sample layout as a four-character code: RGBA, or "RBA" and 64 bits.
    const Bytes layout = deep ? Bytes{'R', 'B', 'A', 64} : Bytes{'R', 'G', 'B', 'A'};
    const Bytes video = Children({{kPixelWidth, Unsigned(static_cast<std::uint64_t>(width))},
                                  {kPixelHeight, Unsigned(static_cast<std::uint64_t>(height))},
                                  {kColourSpace, layout}});
    const Bytes track = Children({{kTrackNumber, Unsigned(1)},
                                  {kTrackUid, Unsigned(1)},
                                  {kTrackType, Unsigned(1)},
                                  {kFlagLacing, Unsigned(0)},
                                  {kCodecId, Text("V_UNCOMPRESSED")},
                                  {kVideo, video}});
    PutElement(header_, kTracks, Children({{kTrackEntry, track}}));
}

void MatroskaFrameWriter::WriteFrame(const void* data, std::size_t size, std::int64_t nanoseconds) {
    // Empties header_, so only the first call puts the stream header before its cluster.
    Bytes head = std::move(header_);
    header_.clear();
    // A negative time becomes 0, since the unsigned cast would make it enormous.
    const Bytes timestamp = Children({{kTimestamp, Unsigned(static_cast<std::uint64_t>(nanoseconds < 0 ? 0 : nanoseconds))}});
    // Block: track 1, no offset from the cluster's time, a key frame.
    const Bytes blockHead{0x81, 0x00, 0x00, 0x80};
    Bytes blockElement;
    PutId(blockElement, kSimpleBlock);
    PutSize(blockElement, blockHead.size() + size);
    PutId(head, kCluster);
    // Counts bytes not yet appended, pixels included. An 8-bit 1920x1080 frame at time 0 gives 10
    // + 9 + 4 + 8294400 = 8294423.
    PutSize(head, timestamp.size() + blockElement.size() + blockHead.size() + size);
    head.insert(head.end(), timestamp.begin(), timestamp.end());
    head.insert(head.end(), blockElement.begin(), blockElement.end());
    head.insert(head.end(), blockHead.begin(), blockHead.end());
    WriteAll(fd_, head.data(), head.size(), what_);
    // Goes straight from the caller's buffer, sparing a copy of the frame; `size` must match it,
    // as both sizes above already announce it.
    WriteAll(fd_, data, size, what_);
}

}  // namespace vornel
