/*
 * Loads a file into memory and walks its entries from the start until one matches the wanted type
 * name, id and language, then copies out that entry's data. An entry is two sizes, a type, a name,
 * a fixed block of fields and the data, with padding to multiples of 4. The small readers do no
 * bounds checks, so the code that calls them first makes sure enough bytes are left. A file that
 * cannot be opened throws, while a malformed file or a missing resource gives an empty result and
 * an error text.
 */
#include "tests/plugin/res_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_res {

namespace {

// Little-endian: bytes 20 00 00 00 (hex) give 32. Each byte is widened before the shift, since a
// high top byte shifted as int would run into the sign bit. The caller guarantees at + 3 is inside
// b.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// A type or name field: 0xFFFF and a 16-bit ordinal, or a zero-terminated
// UTF-16 string (kept only when every character is ASCII).
struct NameOrId {
    // Test this before reading id: a field that holds a string leaves id at 0.
    bool isId = false;
    std::uint16_t id = 0;
    std::string name;
};

// Moves `at` past the field, so two calls in a row read the type and then the name. Needs at <=
// end, or the unsigned end - at would wrap to a huge count. After a failure `at` may stand in the
// middle of a string.
bool ReadNameOrId(const std::vector<std::uint8_t>& b, std::size_t& at, std::size_t end, NameOrId& out) {
    if (end - at < 2) return false;
    if (U16(b, at) == 0xFFFF) {
        if (end - at < 4) return false;
        out.isId = true;
        out.id = U16(b, at + 2);
        at += 4;
        return true;
    }
    while (true) {
        // Checked for each character, so a string without its terminator stops at the end of the
        // header instead of running into the data.
        if (end - at < 2) return false;
        const std::uint16_t c = U16(b, at);
        at += 2;
        if (c == 0) return true;
        out.name += c < 0x80 ? static_cast<char>(c) : '?';
    }
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::vector<std::uint8_t>> ExtractResource(const std::vector<std::uint8_t>& file,
                                                         const std::string& type, std::uint16_t id,
                                                         std::uint16_t language, std::string& error) {
    std::size_t at = 0;
    while (at < file.size()) {
        if (file.size() - at < 8) {
            error = "truncated entry head at byte " + std::to_string(at);
            return std::nullopt;
        }
        const std::size_t dataSize = U32(file, at);
        const std::size_t headerSize = U32(file, at + 4);
        // Written as subtractions so that huge sizes cannot overflow a sum. The order matters:
        // headerSize is known to fit before it is subtracted in the last test. The minimum of 8
        // keeps the cursor from starting beyond headerEnd.
        if (headerSize < 8 || headerSize > file.size() - at || dataSize > file.size() - at - headerSize) {
            error = "entry at byte " + std::to_string(at) + " runs past the end";
            return std::nullopt;
        }
        const std::size_t headerEnd = at + headerSize;
        std::size_t cursor = at + 8;
        NameOrId entryType;
        NameOrId entryName;
        if (!ReadNameOrId(file, cursor, headerEnd, entryType) || !ReadNameOrId(file, cursor, headerEnd, entryName)) {
            error = "malformed type or name at byte " + std::to_string(at);
            return std::nullopt;
        }
        // Rounds up to a multiple of 4: 41 becomes 44, and 44 stays. Counting from the start of
        // the file works because entries themselves start at multiples of 4.
        cursor = (cursor + 3) & ~std::size_t{3};
        // DataVersion (32), MemoryFlags (16), LanguageId (16), Version, Characteristics.
        if (headerEnd < cursor + 16) {
            error = "entry head at byte " + std::to_string(at) + " too short";
            return std::nullopt;
        }
        // Offset 6 skips the 4 bytes of DataVersion and the 2 of MemoryFlags.
        const std::uint16_t entryLanguage = U16(file, cursor + 6);
        if (!entryType.isId && entryType.name == type && entryName.isId && entryName.id == id &&
            entryLanguage == language) {
            return std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(headerEnd),
                                             file.begin() + static_cast<std::ptrdiff_t>(headerEnd + dataSize));
        }
        // The next entry starts after the padding: 5 bytes of data take up 8. If the last entry
        // lacks its padding, `at` lands past the end and the loop simply stops.
        at = (headerEnd + dataSize + 3) & ~std::size_t{3};
    }
    error = "no resource of type " + type + ", id " + std::to_string(id) + ", language " + std::to_string(language);
    return std::nullopt;
}

}  // namespace testing_res
