// The PiPL resource as the resource compiler builds it from plugin/vornel_pipl.rc,
// decoded field by field and held against the published layout.
#include "plugin/effect_identity.h"
#include "tests/hosts/pipl_reader.h"
#include "tests/plugin/res_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Built from the iterators, so zero bytes inside the text are kept.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Picks the resource by type, id and language; 1033 is US English. On failure it records the
// reason and returns an empty vector, so callers must check the size or the decoding result before
// they index into the bytes.
std::vector<std::uint8_t> CompiledPipl() {
    std::string error;
    const auto resource = testing_res::ExtractResource(testing_res::ReadWholeFile(VORNEL_PIPL_RES), "PIPL",
                                                       16000, 1033, error);
    if (!resource) ADD_FAILURE() << error;
    return resource.value_or(std::vector<std::uint8_t>{});
}

// The length field does not include the padding, which fills the data up to a multiple of four:
// eINF has 2 bytes of data and 2 of padding. The data strings below are given explicit sizes
// because they contain zero bytes, at which a plain literal would be cut off.
struct ExpectedProperty {
    const char* key;
    std::uint32_t length;
    std::string data;  // exactly `length` bytes
    std::size_t padding;
};

// Keys in order, the length field, the data bytes and the zero bytes after them.
const std::vector<ExpectedProperty> kExpected{
    {"kind", 4, std::string("TKFe", 4), 0},
    {"name", 16, std::string("\x0DVornel Plugin\0\0", 16), 0},
    {"catg", 8, std::string("\x06Pelmar\0", 8), 0},
    {"8664", 12, std::string("EffectMain\0\0", 12), 0},
    {"ePVR", 4, std::string("\x02\0\0\0", 4), 0},
    {"eSVR", 4, std::string("\x0D\0\x1D\0", 4), 0},
    {"eVER", 4, std::string("\x01\x80\0\0", 4), 0},
    {"eINF", 2, std::string("\0\0", 2), 2},
    {"eGLO", 4, std::string("\x04\0\0\x02", 4), 0},
    {"eGL2", 4, std::string("\0\0\0\0", 4), 0},
    {"eMNA", 16, std::string("\x0FLocal.Velkarune", 16), 0},
    {"aeFL", 4, std::string("\0\0\0\0", 4), 0},
};

// The total is 10 bytes of header, 12 property heads of 16 bytes, 82 bytes of data and 2 of
// padding: 10 + 192 + 82 + 2 = 286.
TEST(PiplResource, HeaderAndTwelvePropertiesMatchTheLayoutByteForByte) {
    const std::vector<std::uint8_t> pipl = CompiledPipl();
    ASSERT_EQ(pipl.size(), 286u);
    // Header: 16-bit 1, 32-bit list version 0, 32-bit count 12.
    EXPECT_EQ(std::vector<std::uint8_t>(pipl.begin(), pipl.begin() + 10),
              Bytes(std::string("\x01\0\0\0\0\0\x0C\0\0\0", 10)));

    std::size_t at = 10;
    for (const ExpectedProperty& expected : kExpected) {
        SCOPED_TRACE(expected.key);
        // Guards the slices below, since the field helper does no range check of its own.
        ASSERT_LE(at + 16 + expected.length + expected.padding, pipl.size());
        auto field = [&](std::size_t from, std::size_t count) {
            return std::vector<std::uint8_t>(pipl.begin() + static_cast<std::ptrdiff_t>(from),
                                             pipl.begin() + static_cast<std::ptrdiff_t>(from + count));
        };
        EXPECT_EQ(field(at, 4), Bytes("MIB8"));  // vendor 8BIM, stored reversed
        const std::string key = expected.key;
        // Keys are stored with their four characters reversed, so "kind" appears as "dnik".
        EXPECT_EQ(field(at + 4, 4), Bytes(std::string(key.rbegin(), key.rend())));
        EXPECT_EQ(field(at + 8, 4), Bytes(std::string(4, '\0')));  // property id
        const std::uint32_t length = expected.length;
        // The length is little-endian. Each one in the table is at most 16, so it fits the low
        // byte and the other three are zero.
        EXPECT_EQ(field(at + 12, 4), Bytes(std::string{static_cast<char>(length), 0, 0, 0}));
        EXPECT_EQ(field(at + 16, expected.length), Bytes(expected.data));
        EXPECT_EQ(field(at + 16 + expected.length, expected.padding), Bytes(std::string(expected.padding, '\0')));
        at += 16 + expected.length + expected.padding;
    }
    // The last property must end exactly at the end of the resource, with nothing behind it.
    EXPECT_EQ(at, pipl.size());
}

TEST(PiplResource, DecodesToTheEffectIdentity) {
    const std::vector<std::uint8_t> pipl = CompiledPipl();
    const host::PiplResult<host::PiplIdentity> decoded = host::DecodePiplIdentity(pipl.data(), pipl.size());
    // The value is dereferenced next, so a failed decode has to end the test here.
    ASSERT_TRUE(decoded) << decoded.error;
    const host::PiplIdentity& id = *decoded.value;
    // The stored bytes "TKFe" are 54 4B 46 65, read as a little-endian number.
    EXPECT_EQ(id.kind, 0x65464B54u);
    EXPECT_EQ(id.name, "Vornel Plugin");
    EXPECT_EQ(id.category, "Pelmar");
    EXPECT_EQ(id.entryPoint, "EffectMain");
    EXPECT_EQ(id.piplVersionMajor, 2);
    EXPECT_EQ(id.piplVersionMinor, 0);
    // The eSVR bytes 0D 00 1D 00 hold two 16-bit numbers, major 13 first and then minor 29.
    EXPECT_EQ(id.interfaceVersionMajor, 13);
    EXPECT_EQ(id.interfaceVersionMinor, 29);
    EXPECT_EQ(id.effectVersion, 0x8001u);
    EXPECT_EQ(id.infoFlags, 0);
    EXPECT_EQ(id.outFlags, 0x02000004u);
    EXPECT_EQ(id.outFlags2, 0u);
    EXPECT_EQ(id.matchName, "Local.Velkarune");
    EXPECT_EQ(id.reservedInfo, 0u);

    // The resource and the code give the host the same identity.
    EXPECT_EQ(id.kind, static_cast<std::uint32_t>(kEffectKind));
    EXPECT_EQ(id.name, kEffectName);
    EXPECT_EQ(id.category, kEffectCategory);
    EXPECT_EQ(id.entryPoint, kEffectEntryPointName);
    EXPECT_EQ(id.matchName, kEffectMatchName);
    EXPECT_EQ(id.interfaceVersionMajor, kInterfaceMajorVersion);
    EXPECT_EQ(id.interfaceVersionMinor, kInterfaceMinorVersion);
    EXPECT_EQ(id.effectVersion, kEffectVersion);
    EXPECT_EQ(id.outFlags, static_cast<std::uint32_t>(kGlobalOutFlags));
    EXPECT_EQ(id.outFlags2, static_cast<std::uint32_t>(kGlobalOutFlags2));
}

// Damaged resources are refused with a message, never read past their end.
TEST(PiplReader, RefusesDamagedResources) {
    const std::vector<std::uint8_t> good = CompiledPipl();
    // The offsets used for the damage below hold only for this exact layout.
    ASSERT_EQ(good.size(), 286u);
    struct Damage {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Returns a copy of the good resource with one byte changed, so each case has a single defect.
    auto with = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> b = good;
        b[at] = value;
        return b;
    };
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    // The header, seven whole properties with 52 bytes of data, then the head and 2 data bytes of
    // eINF: 10 + 112 + 52 + 16 + 2 = 192, the first padding byte.
    const std::size_t eInfPadding = 10 + 7 * 16 + 4 + 16 + 8 + 12 + 4 + 4 + 4 + 16 + 2;
    // Offsets 9 and 25 are the top bytes of the count and of the first length, so 0x7F makes
    // either far larger than the resource. Offset 46 is the name's length byte: 16 is claimed
    // where only 15 bytes follow. Offset 113 is the second zero after "EffectMain", so the text
    // still ends properly but has a stray character behind it.
    const std::vector<Damage> cases{
        {"truncated", truncated},
        {"trailing byte", trailing},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
        {"too short for a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 9)},
        {"huge count", with(9, 0x7F)},
        {"wrong vendor", with(10, 'X')},
        {"non-zero property id", with(10 + 8, 1)},
        {"huge length", with(10 + 15, 0x7F)},
        {"name shorter than its length byte", with(10 + 20 + 16, 16)},
        {"non-zero padding", with(eInfPadding, 1)},
        {"text after the entry point's zero", with(10 + 20 + 32 + 24 + 16 + 11, 'x')},
        {"list header 2", with(0, 2)},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.what);
        const auto decoded = host::DecodePiplIdentity(damage.bytes.data(), damage.bytes.size());
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(decoded.error.empty());
    }
    // An empty input with a null pointer must be refused as well, without being read.
    EXPECT_FALSE(host::DecodePiplIdentity(nullptr, 0));
}

}  // namespace
