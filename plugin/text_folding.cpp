#include "plugin/text_folding.h"


namespace vornel {

namespace {

// Base letter of U+00C0 to U+00FF, or 0 where there is none (×, ÷, ß, Æ, ...).
char BaseLetterOfLatin1(unsigned code) {
    static constexpr char kBase[64 + 1] =
        "aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0\0"
        "aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0y";
    return code >= 0xC0 && code <= 0xFF ? kBase[code - 0xC0] : '\0';
}

}  // namespace

std::string FoldForMatching(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Two-byte UTF-8 sequences C3 80..C3 BF are U+00C0..U+00FF.
        if (byte == 0xC3 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0xBF) {
                if (const char base = BaseLetterOfLatin1(0xC0u + (next - 0x80u)); base != '\0') {
                    folded += base;
                    ++i;
                    continue;
                }
            }
        }
        // Combining accents (U+0300..U+036F: CC 80..CD AF), as a decomposed
        // "ñ" ("n" and U+0303) from some keyboards and file systems: dropped
        // like the accents of precomposed letters.
        if ((byte == 0xCC || byte == 0xCD) && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= (byte == 0xCC ? 0xBF : 0xAF)) {
                ++i;
                continue;
            }
        }
        // ASCII only, whatever locale the program (or the host of a filter) has set.
        folded += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    }
    return folded;
}

}  // namespace vornel
