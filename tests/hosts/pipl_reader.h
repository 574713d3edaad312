// Reads a PiPL resource the way a host does: splits the property list into its
// properties and decodes the effect's identity from them. Portable C++ only, so
// a host built for Windows can decode the resource it loads from the library.
//
// Layout (little-endian): 16-bit header, 32-bit list version, 32-bit property
// count, then per property a 32-bit vendor code, key, id and data length, the
// data, and zero bytes up to the next multiple of 4. Four-character codes are
// 32-bit values whose first character is the most significant byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

constexpr std::uint32_t FourCharCode(const char (&code)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

// "eFKT" for 0x65464B54; non-printable bytes as \xNN.
std::string FourCharText(std::uint32_t code);

struct PiplProperty {
    std::size_t offset = 0;          // of the property's head within the resource
    std::uint32_t vendor = 0;
    std::uint32_t key = 0;
    std::uint32_t id = 0;
    std::uint32_t length = 0;        // the length field as stored
    std::vector<std::uint8_t> data;  // `length` bytes
    std::size_t paddingBytes = 0;    // zero bytes after the data (checked zero)
};

struct PiplPropertyList {
    std::uint16_t header = 0;
    std::uint32_t version = 0;
    std::uint32_t count = 0;  // the count field; equals properties.size()
    std::vector<PiplProperty> properties;
};

// What the host learns about the effect from its PiPL.
struct PiplIdentity {
    std::uint32_t kind = 0;                 // kind
    std::string name;                       // name (Pascal string)
    std::string category;                   // catg (Pascal string)
    std::string entryPoint;                 // 8664 (zero-terminated text)
    std::uint16_t piplVersionMajor = 0;     // ePVR
    std::uint16_t piplVersionMinor = 0;
    std::uint16_t interfaceVersionMajor = 0;  // eSVR
    std::uint16_t interfaceVersionMinor = 0;
    std::uint32_t effectVersion = 0;        // eVER
    std::uint16_t infoFlags = 0;            // eINF
    std::uint32_t outFlags = 0;             // eGLO
    std::uint32_t outFlags2 = 0;            // eGL2
    std::string matchName;                  // eMNA (Pascal string)
    std::uint32_t reservedInfo = 0;         // aeFL
};

// Either a value or a message saying what is wrong with the bytes.
template <typename T>
struct PiplResult {
    std::optional<T> value;
    std::string error;
    explicit operator bool() const { return value.has_value(); }
};

// Splits the resource into its properties. Fails on a short or overlong
// resource, a property running past the end, or non-zero padding.
PiplResult<PiplPropertyList> ParsePiplProperties(const std::uint8_t* bytes, std::size_t size);

// Decodes the identity of an effect. Beyond the structure it requires header 1,
// list version 0, vendor "8BIM" and id 0 on every property, each of the twelve
// keys exactly once and no other, the exact data length of each numeric
// property, and strings whose unused bytes are zero.
PiplResult<PiplIdentity> DecodePiplIdentity(const std::uint8_t* bytes, std::size_t size);

}  // namespace host
