// The frei0r filter's parameters: three controls of its own, then the 28
// sliders of the parameter table in their order, each named by its
// identifier in lower case. The controls are text, so that no host clamps or
// rescales them; the sliders are frei0r doubles from 0 to 1 across their
// ranges (slider_scale.h).
#pragma once

#include "plugin/param_table.h"
#include "plugin/preset_table.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace vornel_frei0r {

// ffmpeg sets parameters by position only, so the controls that a clip needs
// most (the look and the clock) come first.
enum ControlParam : int {
    PRESET_PARAM = 0,   // a preset's number or name
    FRAME_RATE_PARAM,   // "25", "30000/1001", "29.97"; "0": frame numbers from the time alone
    TIME_SCALE_PARAM,   // host time units per second: "1"; ffmpeg passes milliseconds: "1000"
    FIRST_SLIDER_PARAM,
};

constexpr bool IsTextParam(int param) { return param >= 0 && param < FIRST_SLIDER_PARAM; }

inline constexpr int kFilterParamCount = FIRST_SLIDER_PARAM + static_cast<int>(kSliderCount);

// What the frame rate and the time scale may be; other text is refused.
inline constexpr double kMaxFrameRate = 1000;
inline constexpr double kMinTimeScale = 0.001;
inline constexpr double kMaxTimeScale = 1000000;

// Fixed-size text built at compile time, so the names and explanations the
// filter hands out live in read-only memory.
template <std::size_t N>
struct FixedText {
    std::array<char, N> chars{};
    std::size_t size = 0;

    constexpr void Append(std::string_view text) {
        for (const char c : text) {
            if (size + 1 < N) chars[size++] = c;
        }
    }
    constexpr void AppendWhole(float value) {
        long number = static_cast<long>(value);
        if (number < 0) {
            Append("-");
            number = -number;
        }
        char digits[16]{};
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0) Append(std::string_view(&digits[--count], 1));
    }
    constexpr const char* c_str() const { return chars.data(); }
};

struct FilterParamText {
    FixedText<32> name;
    FixedText<128> explanation;
};

inline constexpr std::array<FilterParamText, kFilterParamCount> kFilterParamTexts = [] {
    std::array<FilterParamText, kFilterParamCount> texts{};
    texts[PRESET_PARAM].name.Append("preset");
    texts[PRESET_PARAM].explanation.Append(
        "Look: a preset number 1 to 8 or its name, e.g. Televisor CRT; sliders at their defaults follow it");
    texts[FRAME_RATE_PARAM].name.Append("frame_rate");
    texts[FRAME_RATE_PARAM].explanation.Append(
        "Frames per second of the clip: 25, 30000/1001, 29.97; 0: frame numbers from the time in milliseconds");
    texts[TIME_SCALE_PARAM].name.Append("time_scale");
    texts[TIME_SCALE_PARAM].explanation.Append("Host time units per second: 1 (MLT, GStreamer), 1000 for ffmpeg");
    for (std::size_t k = 0; k < kSliderCount; ++k) {
        const ParamRow& row = kParamTable[kSliderIndices[k]];
        FilterParamText& text = texts[FIRST_SLIDER_PARAM + k];
        // "COLOR_BLEED" is named color_bleed and explained as "Color bleed
        // (Sangrado de color): 0 to 1 for 0 to 200, default 65".
        for (std::size_t i = 0; i < row.identifier.size(); ++i) {
            const char c = row.identifier[i];
            const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
            text.name.Append(std::string_view(&lower, 1));
            const char spoken = i == 0 ? c : c == '_' ? ' ' : lower;
            text.explanation.Append(std::string_view(&spoken, 1));
        }
        text.explanation.Append(" (");
        text.explanation.Append(row.label);
        text.explanation.Append("): 0 to 1 for ");
        text.explanation.AppendWhole(row.minimum);
        text.explanation.Append(" to ");
        text.explanation.AppendWhole(row.maximum);
        text.explanation.Append(row.percent ? " %, default " : ", default ");
        text.explanation.AppendWhole(row.dephault);
    }
    return texts;
}();

// The presets' names as zero-terminated text, for reading the preset back.
inline constexpr std::array<FixedText<32>, kPresetCount> kPresetNames = [] {
    std::array<FixedText<32>, kPresetCount> names{};
    for (int choice = 1; choice <= kPresetCount; ++choice) names[static_cast<std::size_t>(choice - 1)].Append(PresetName(choice));
    return names;
}();
static_assert(std::string_view(kPresetNames[3].c_str()) == "Cinta danada");

// The parameter table's whole-number ranges are what AppendWhole can spell.
constexpr bool SliderRangesAreWholeNumbers() {
    for (const ParamIndex index : kSliderIndices) {
        const ParamRow& row = kParamTable[index];
        for (const float value : {row.minimum, row.maximum, row.dephault}) {
            if (static_cast<float>(static_cast<long>(value)) != value) return false;
        }
    }
    return true;
}
static_assert(SliderRangesAreWholeNumbers());
static_assert(std::string_view(kFilterParamTexts[FIRST_SLIDER_PARAM + 1].name.c_str()) == "color_bleed");
static_assert(std::string_view(kFilterParamTexts[FIRST_SLIDER_PARAM + 1].explanation.c_str()) ==
              "Color bleed (Sangrado de color): 0 to 1 for 0 to 200, default 65");

// The longest explanation fits its text, so none is cut short.
constexpr bool ExplanationsFit() {
    for (const FilterParamText& text : kFilterParamTexts) {
        if (text.explanation.size + 1 >= text.explanation.chars.size()) return false;
    }
    return true;
}
static_assert(ExplanationsFit());

}  // namespace vornel_frei0r
