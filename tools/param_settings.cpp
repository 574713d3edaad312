/*
 * Turns the text given to --preset and --set into a popup value or a slider with its number, and
 * throws UsageError with a hint when the text does not fit. Preset text passes through a chain of
 * looser and looser matches, the last of which, by edit distance, only feeds the error message. A
 * setting is split at its equals sign, looked up in the parameter table and checked against that
 * row. Nothing is kept between calls.
 */
#include "tools/param_settings.h"

#include "plugin/param_lookup.h"
#include "plugin/param_table.h"
#include "plugin/preset_table.h"
#include "plugin/text_folding.h"
#include "tools/tool_error.h"
#include "tools/value_parsing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vornel {

namespace {

// Presets whose name, or one of whose words, begins with `text` (folded):
// "cinta" finds "Cinta danada", "crt" finds "Televisor CRT".
std::vector<int> PresetsStartingWith(const std::string& text) {
    std::vector<int> found;
    // An empty text would compare equal at the start of every name and so match all presets.
    if (text.empty()) return found;
    for (int choice = 1; choice <= kPresetCount; ++choice) {
        const std::string name = FoldForMatching(PresetName(choice));
        // `word` is 0 first, then the position of each space, which the next line steps over. The
        // comparison may run across later spaces, so a text of several words can match too.
        for (std::size_t word = 0; word != std::string::npos; word = name.find(' ', word)) {
            if (name[word] == ' ') ++word;
            if (name.compare(word, text.size(), text) == 0) {
                found.push_back(choice);
                // One entry per preset, so a text that begins two words of the same name does not
                // look ambiguous.
                break;
            }
        }
    }
    return found;
}

// Edits (insertions, deletions, substitutions) that turn one text into the other.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // A single row of the edit table: after pass i, row[j] is the distance between the first i
    // characters of `a` and the first j of `b`. `diagonal` saves the previous pass's row[j - 1]
    // before it is overwritten. "crt" against "cat" ends at 1, one substitution.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The preset a misspelt name most likely meant: the closest name within a
// third of its length in edits, if one is closest.
std::optional<int> NearestPreset(const std::string& text) {
    std::optional<int> best;
    // One above the accepted limit, because the test below is strict: 9 characters start at 4 and
    // accept up to 3 edits, while 2 characters accept none.
    std::size_t bestDistance = text.size() / 3 + 1;
    bool tie = false;
    for (int choice = 1; choice <= kPresetCount; ++choice) {
        const std::size_t distance = EditDistance(text, FoldForMatching(PresetName(choice)));
        if (distance < bestDistance) {
            best = choice;
            bestDistance = distance;
            tie = false;
        } else if (distance == bestDistance && best) {
            // A strictly closer name found later clears this, so only a tie at the smallest
            // distance withholds the suggestion.
            tie = true;
        }
    }
    return tie ? std::nullopt : best;
}

std::string Quoted(int choice) { return std::to_string(choice) + " \"" + std::string(PresetName(choice)) + "\""; }

std::string Listed(const std::vector<int>& choices) {
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // The first entry is tested before the last, so a list of one gets no separator; three
        // read as 1, 2 or 3.
        list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + Quoted(choices[i]);
    }
    return list;
}

}  // namespace

A_long ResolvePreset(std::string_view text) {
    if (LooksLikePresetNumber(text)) return static_cast<A_long>(ParseInteger(text, 1, kPresetCount, "--preset"));
    // A full name is tried before the starts of names, so one that also begins a longer name still
    // resolves.
    if (const auto choice = FindPresetName(text)) return static_cast<A_long>(*choice);
    const std::string folded = FoldForMatching(text);
    const std::vector<int> starting = PresetsStartingWith(folded);
    if (starting.size() == 1) return static_cast<A_long>(starting.front());
    const std::string unknown = "unknown preset '" + std::string(text) + "'";
    if (starting.size() > 1) throw UsageError(unknown + ": it could be " + Listed(starting));
    std::vector<int> all;
    for (int choice = 1; choice <= kPresetCount; ++choice) all.push_back(choice);
    const auto nearest = NearestPreset(folded);
    throw UsageError(unknown + (nearest ? "; did you mean " + Quoted(*nearest) + "?" : std::string()) +
                     " The presets are " + Listed(all));
}

bool TakesWholeNumbers(ParamIndex index) {
    // The effect uses only the whole part of the seed.
    return index == SEED;
}

std::pair<ParamIndex, double> ResolveSetting(std::string_view assignment) {
    const std::string what = "--set " + std::string(assignment);
    const auto eq = assignment.find('=');
    // The first equals sign splits the text, so any later one belongs to the value; a missing name
    // is refused here.
    if (eq == std::string_view::npos || eq == 0) throw UsageError(what + ": expected NAME=VALUE, such as SEED=7");
    const std::string_view name = assignment.substr(0, eq);
    const auto index = FindParamIdentifier(name);
    if (!index) {
        throw UsageError("unknown parameter '" + std::string(name) + "' in " + what +
                         "; 'vornel params' lists them");
    }
    // The parameter index doubles as the row number, so the table must stay in ParamIndex order.
    const ParamRow& row = kParamTable[*index];
    const std::string identifier(row.identifier);
    if (!IsSlider(row)) {
        throw UsageError(what + ": " + identifier + " is not a slider" +
                         (*index == PRESET ? "; choose presets with --preset" : ""));
    }
    const double value = ParseNumber(assignment.substr(eq + 1), what);
    if (value < row.minimum || value > row.maximum) {
        throw UsageError(what + ": " + identifier + " takes values from " + FormatNumber(row.minimum) + " to " +
                         FormatNumber(row.maximum));
    }
    // SEED=7.5 is refused rather than cut, and the message names 7 as the value the effect would
    // use.
    if (TakesWholeNumbers(*index) && value != std::trunc(value)) {
        throw UsageError(what + ": " + identifier + " takes whole numbers only (the effect would use " +
                         FormatNumber(std::trunc(value)) + ")");
    }
    return {*index, value};
}

}  // namespace vornel
