/*
 * Turns typed text into a ParamIndex or a 1-based preset choice. Name searches fold both sides
 * with FoldForMatching and return the first match in table order, or nullopt.
 */
#include "plugin/param_lookup.h"

#include "plugin/param_table.h"
#include "plugin/preset_table.h"
#include "plugin/text_folding.h"

#include <charconv>
#include <string>

namespace vornel {

std::optional<ParamIndex> FindParamIdentifier(std::string_view name) {
    const std::string wanted = FoldForMatching(name);
    for (const ParamRow& row : kParamTable) {
        if (FoldForMatching(row.identifier) == wanted) return row.index;
    }
    return std::nullopt;
}

std::optional<int> FindPresetName(std::string_view name) {
    const std::string wanted = FoldForMatching(name);
    for (int choice = 1; choice <= kPresetCount; ++choice) {
        if (FoldForMatching(PresetName(choice)) == wanted) return choice;
    }
    return std::nullopt;
}

bool LooksLikePresetNumber(std::string_view text) {
    // Drops one sign only, so "++3" and a lone "+" are both rejected.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<int> ParsePresetNumber(std::string_view text) {
    if (!LooksLikePresetNumber(text)) return std::nullopt;
    // from_chars accepts no leading plus. The check above ruled out empty text, so front() is
    // valid.
    if (text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits too large for int set error; "0" and "9" parse but fall outside 1 to 8.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kPresetCount) {
        return std::nullopt;
    }
    return value;
}

}  // namespace vornel
