/*
 * Turns the raw bytes of a PiPL resource into a checked list of properties, and that list into the
 * identity of one effect. ParsePiplProperties walks the bytes once with a running offset and
 * copies the properties out. DecodePiplIdentity calls it first, then looks each property up by key
 * in a constant table whose decoders fill the fields of the identity. The first problem ends the
 * work: a decoder returns false with a message, and the public functions return a result that
 * holds the message and no value.
 */
#include "tests/hosts/pipl_reader.h"

#include <array>
#include <cstdio>

namespace host {

namespace {

// 2 bytes of header, 4 of version and 4 of count; a property head is four 32-bit fields.
constexpr std::size_t kListHeadBytes = 10;
constexpr std::size_t kPropertyHeadBytes = 16;

// Assembles the value from single bytes, so p needs no alignment and the machine's byte order
// doesn't matter: bytes 34 12 give 0x1234. The caller checks that the bytes exist.
std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string At(std::size_t offset) { return " at byte " + std::to_string(offset); }

// Leaves `value` empty, which is what makes the result test false.
template <typename T>
PiplResult<T> Failure(std::string message) {
    PiplResult<T> result;
    result.error = std::move(message);
    return result;
}

// True when `from` equals the size: no bytes left counts as zero.
bool AllZero(const std::vector<std::uint8_t>& bytes, std::size_t from) {
    for (std::size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// The position given is that of the property's head, not of its data.
std::string PropertyName(const PiplProperty& property) {
    return "property '" + FourCharText(property.key) + "'" + At(property.offset);
}

// A length byte, that many characters, then zero bytes to the end of the data.
bool DecodePascalString(const PiplProperty& property, std::string& text, std::string& error) {
    // Has to come before data[0] is read, which an empty vector does not have.
    if (property.data.empty()) {
        error = PropertyName(property) + ": empty Pascal string";
        return false;
    }
    // At most 255, so count + 1 cannot overflow. Data 03 'a' 'b' 'c' 00 gives count 3, needs 4 of
    // the 5 bytes, and the zero test starts at index 4.
    const std::size_t count = property.data[0];
    if (count + 1 > property.data.size()) {
        error = PropertyName(property) + ": Pascal length " + std::to_string(count) +
                " exceeds the data length " + std::to_string(property.data.size());
        return false;
    }
    if (!AllZero(property.data, count + 1)) {
        error = PropertyName(property) + ": non-zero bytes after the Pascal string";
        return false;
    }
    // Skips the length byte. A count of 0 is accepted and gives an empty text.
    text.assign(property.data.begin() + 1, property.data.begin() + static_cast<std::ptrdiff_t>(count + 1));
    return true;
}

// Text ended by a zero byte, then zero bytes to the end of the data.
bool DecodeCString(const PiplProperty& property, std::string& text, std::string& error) {
    std::size_t end = 0;
    while (end < property.data.size() && property.data[end] != 0) ++end;
    // No zero byte was found, which includes empty data.
    if (end == property.data.size()) {
        error = PropertyName(property) + ": text without a terminating zero byte";
        return false;
    }
    // Starts at the terminator itself, already known to be zero, so `end` is a valid index.
    if (!AllZero(property.data, end)) {
        error = PropertyName(property) + ": non-zero bytes after the terminating zero";
        return false;
    }
    text.assign(property.data.begin(), property.data.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

// The parser copies exactly `length` bytes into `data`, so once this passes the caller may read
// `expected` bytes from it.
bool RequireLength(const PiplProperty& property, std::uint32_t expected, std::string& error) {
    if (property.length == expected) return true;
    error = PropertyName(property) + ": data length " + std::to_string(property.length) +
            ", expected " + std::to_string(expected);
    return false;
}

// `decode` is a plain function pointer, so the lambdas in the table cannot capture anything.
struct KeyDecoder {
    std::uint32_t key;
    bool (*decode)(const PiplProperty&, PiplIdentity&, std::string&);
};

// `out` keeps its old value when the length is wrong.
bool DecodeU32(const PiplProperty& p, std::uint32_t& out, std::string& error) {
    if (!RequireLength(p, 4, error)) return false;
    out = ReadU32(p.data.data());
    return true;
}

// The first value comes from the lower two bytes: 02 00 01 00 gives 2 and 1.
bool DecodeU16Pair(const PiplProperty& p, std::uint16_t& first, std::uint16_t& second,
                   std::string& error) {
    if (!RequireLength(p, 4, error)) return false;
    first = ReadU16(p.data.data());
    second = ReadU16(p.data.data() + 2);
    return true;
}

// A row's position is also its index in `seen` in DecodePiplIdentity, and each row is a required
// key: adding one makes resources without that key fail. The array size must equal the number of
// rows, since a larger one would leave entries with key 0 and a null function.
const std::array<KeyDecoder, 12> kKeyDecoders{{
    {FourCharCode("kind"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) { return DecodeU32(p, id.kind, e); }},
    {FourCharCode("name"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) { return DecodePascalString(p, id.name, e); }},
    {FourCharCode("catg"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) { return DecodePascalString(p, id.category, e); }},
    {FourCharCode("8664"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) { return DecodeCString(p, id.entryPoint, e); }},
    {FourCharCode("ePVR"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) {
         return DecodeU16Pair(p, id.piplVersionMajor, id.piplVersionMinor, e);
     }},
    {FourCharCode("eSVR"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) {
         return DecodeU16Pair(p, id.interfaceVersionMajor, id.interfaceVersionMinor, e);
     }},
    {FourCharCode("eVER"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) { return DecodeU32(p, id.effectVersion, e); }},
    {FourCharCode("eINF"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) {
         // Two bytes of data here, so DecodeU32 with its fixed length of 4 does not fit.
         if (!RequireLength(p, 2, e)) return false;
         id.infoFlags = ReadU16(p.data.data());
         return true;
     }},
    {FourCharCode("eGLO"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) { return DecodeU32(p, id.outFlags, e); }},
    {FourCharCode("eGL2"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) { return DecodeU32(p, id.outFlags2, e); }},
    {FourCharCode("eMNA"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) { return DecodePascalString(p, id.matchName, e); }},
    {FourCharCode("aeFL"),
     [](const PiplProperty& p, PiplIdentity& id, std::string& e) { return DecodeU32(p, id.reservedInfo, e); }},
}};

}  // namespace

// Starts at the most significant byte, so the text comes out in the order FourCharCode takes its
// characters.
std::string FourCharText(std::uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((code >> shift) & 0xFFu);
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            // Backslash, x, two digits and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

// Checks structure only: header and version are stored as read, and DecodePiplIdentity judges
// them.
PiplResult<PiplPropertyList> ParsePiplProperties(const std::uint8_t* bytes, std::size_t size) {
    using Result = PiplResult<PiplPropertyList>;
    if (bytes == nullptr || size < kListHeadBytes) {
        return Failure<PiplPropertyList>("resource of " + std::to_string(size) +
                                         " bytes is shorter than the 10-byte list header");
    }
    PiplPropertyList list;
    list.header = ReadU16(bytes);
    list.version = ReadU32(bytes + 2);
    // Taken from the bytes unchecked, so no memory is reserved by it. A count that is too large
    // ends in an error once the bytes run out, as each property uses at least 16.
    list.count = ReadU32(bytes + 6);

    std::size_t offset = kListHeadBytes;
    for (std::uint32_t index = 0; index < list.count; ++index) {
        // `offset` never exceeds `size` here, so the subtraction cannot wrap.
        if (size - offset < kPropertyHeadBytes) {
            return Failure<PiplPropertyList>("property " + std::to_string(index + 1) + " of " +
                                             std::to_string(list.count) + ": head runs past the end" +
                                             At(offset));
        }
        PiplProperty property;
        property.offset = offset;
        property.vendor = ReadU32(bytes + offset);
        property.key = ReadU32(bytes + offset + 4);
        property.id = ReadU32(bytes + offset + 8);
        property.length = ReadU32(bytes + offset + 12);
        const std::size_t dataStart = offset + kPropertyHeadBytes;
        const std::size_t length = property.length;
        // The outer remainder turns 4 into 0: length 6 gives 2, length 8 gives 0. Padding follows
        // the length, not the position, as the first head already starts at byte 10.
        const std::size_t padding = (4 - length % 4) % 4;
        // The order matters: the second subtraction is valid only once `length` is known to fit.
        if (length > size - dataStart || padding > size - dataStart - length) {
            return Failure<PiplPropertyList>(PropertyName(property) + ": data of " +
                                             std::to_string(length) + " bytes runs past the end");
        }
        property.data.assign(bytes + dataStart, bytes + dataStart + length);
        for (std::size_t i = 0; i < padding; ++i) {
            if (bytes[dataStart + length + i] != 0) {
                return Failure<PiplPropertyList>(PropertyName(property) + ": non-zero padding" +
                                                 At(dataStart + length + i));
            }
        }
        property.paddingBytes = padding;
        offset = dataStart + length + padding;
        list.properties.push_back(std::move(property));
    }
    // With a count of 0 the resource must be exactly 10 bytes long.
    if (offset != size) {
        return Failure<PiplPropertyList>(std::to_string(size - offset) +
                                         " bytes after the last property" + At(offset));
    }
    Result result;
    result.value = std::move(list);
    return result;
}

PiplResult<PiplIdentity> DecodePiplIdentity(const std::uint8_t* bytes, std::size_t size) {
    PiplResult<PiplPropertyList> parsed = ParsePiplProperties(bytes, size);
    if (!parsed) return Failure<PiplIdentity>(parsed.error);
    const PiplPropertyList& list = *parsed.value;
    if (list.header != 1) {
        return Failure<PiplIdentity>("list header " + std::to_string(list.header) + ", expected 1");
    }
    if (list.version != 0) {
        return Failure<PiplIdentity>("list version " + std::to_string(list.version) + ", expected 0");
    }

    PiplIdentity identity;
    // One flag per table row, for both the repeat test and the final test for absent keys.
    std::array<bool, kKeyDecoders.size()> seen{};
    for (const PiplProperty& property : list.properties) {
        if (property.vendor != FourCharCode("8BIM")) {
            return Failure<PiplIdentity>(PropertyName(property) + ": vendor '" +
                                         FourCharText(property.vendor) + "', expected '8BIM'");
        }
        if (property.id != 0) {
            return Failure<PiplIdentity>(PropertyName(property) + ": id " + std::to_string(property.id) +
                                         ", expected 0");
        }
        std::size_t which = 0;
        while (which < kKeyDecoders.size() && kKeyDecoders[which].key != property.key) ++which;
        if (which == kKeyDecoders.size()) {
            return Failure<PiplIdentity>(PropertyName(property) + ": unknown key");
        }
        if (seen[which]) return Failure<PiplIdentity>(PropertyName(property) + ": key repeated");
        seen[which] = true;
        std::string error;
        // `identity` is local, so fields filled before a failure never reach the caller.
        if (!kKeyDecoders[which].decode(property, identity, error)) return Failure<PiplIdentity>(error);
    }
    // Reports the first absent key in table order; an empty list fails here on 'kind'.
    for (std::size_t which = 0; which < kKeyDecoders.size(); ++which) {
        if (!seen[which]) {
            return Failure<PiplIdentity>("property '" + FourCharText(kKeyDecoders[which].key) +
                                         "' is missing");
        }
    }
    PiplResult<PiplIdentity> result;
    result.value = std::move(identity);
    return result;
}

}  // namespace host
