#include "frei0r/filter_instance.h"

#include "frei0r/frame_clock.h"
#include "plugin/param_lookup.h"
#include "plugin/preset_table.h"
#include "render/pixel_format_info.h"
#include "render/render_image.h"
#include "render/straight_alpha8.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vornel_frei0r {

namespace {

constexpr std::array<int, 4> kStored = FormatInfo(PixelFormatKind::ARGB8).channelOffsets;  // r, g, b, a

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::uint64_t BitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The value of the preset's row for `index`, if the preset writes that slider.
std::optional<double> PresetValue(int preset, ParamIndex index) {
    if (preset < 1 || preset > kPresetCount) return std::nullopt;
    for (const PresetRow& row : kPresetTable) {
        if (row.index == index) return row.values[static_cast<std::size_t>(preset - 1)];
    }
    return std::nullopt;
}

// The snapshot the render core takes: each slider's value rounded to the
// nearest 32-bit float, as the After Effects driver rounds its records.
RenderParams RenderParamsOf(const FrameSettings& settings) {
    RenderParams params;
    for (std::size_t k = 0; k < kSliderCount; ++k) {
        params.*kParamTable[kSliderIndices[k]].field = static_cast<float>(settings.sliders[k]);
    }
    return params;
}

}  // namespace

FilterInstance::FilterInstance(unsigned width, unsigned height) : width_(width), height_(height) {}

void FilterInstance::Complain(int param, double value, const std::string& message) {
    auto& last = lastComplaint_[static_cast<std::size_t>(param)];
    if (last == BitsOf(value)) return;  // hosts set every parameter before every frame
    last = BitsOf(value);
    std::fprintf(stderr, "vornel: %s\n", message.c_str());
}

void FilterInstance::SetPreset(const char* text) {
    const std::string given = text != nullptr ? text : "";
    if (given == lastPresetText_) return;  // hosts set every parameter before every frame
    lastPresetText_ = given;
    std::optional<int> choice;
    if (given.empty()) {
        choice = 1;  // nothing chosen: the defaults, which are the first preset
    } else if (vornel::LooksLikePresetNumber(given)) {
        choice = vornel::ParsePresetNumber(given);
    } else {
        choice = vornel::FindPresetName(given);
    }
    if (!choice) {
        std::string known;
        for (int p = 1; p <= kPresetCount; ++p) {
            known += (p > 1 ? ", " : "") + std::to_string(p) + " \"" + std::string(PresetName(p)) + "\"";
        }
        std::fprintf(stderr, "vornel: unknown preset '%s', keeping \"%s\"; the presets are %s\n", given.c_str(),
                     kPresetNames[static_cast<std::size_t>(preset_ - 1)].c_str(), known.c_str());
        return;
    }
    preset_ = *choice;
}

void FilterInstance::SetNumber(int param, double value) {
    const std::string name = kFilterParamTexts[static_cast<std::size_t>(param)].name.c_str();
    double minimum = 0;
    double maximum = 0;
    if (param == FRAME_RATE_PARAM) {
        maximum = kMaxFrameRate;
    } else if (param == TIME_SCALE_PARAM) {
        minimum = kMinTimeScale;
        maximum = kMaxTimeScale;
    } else {
        const ParamRow& row = kParamTable[kSliderIndices[static_cast<std::size_t>(param - FIRST_SLIDER_PARAM)]];
        minimum = row.minimum;
        maximum = row.maximum;
    }
    if (std::isnan(value)) {
        Complain(param, value, name + " is not a number; keeping " + Number(NumberValue(param)));
        return;
    }
    if (value < minimum || value > maximum) {
        const double clamped = value < minimum ? minimum : maximum;
        Complain(param, value, name + " " + Number(value) + " is outside " + Number(minimum) + " to " +
                                   Number(maximum) + "; using " + Number(clamped));
        value = clamped;
    }
    if (param == FRAME_RATE_PARAM) frameRate_ = value;
    else if (param == TIME_SCALE_PARAM) timeScale_ = value;
    else sliders_[static_cast<std::size_t>(param - FIRST_SLIDER_PARAM)] = value;
}

void FilterInstance::Set(int param, const void* value) {
    if (value == nullptr || param < 0 || param >= kFilterParamCount) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (param == PRESET_PARAM) {
        SetPreset(*static_cast<const char* const*>(value));
    } else {
        SetNumber(param, *static_cast<const double*>(value));
    }
}

double FilterInstance::SliderValue(std::size_t slider) const {
    if (sliders_[slider]) return *sliders_[slider];
    const ParamIndex index = kSliderIndices[slider];
    return PresetValue(preset_, index).value_or(kParamTable[index].dephault);
}

double FilterInstance::NumberValue(int param) const {
    if (param == FRAME_RATE_PARAM) return frameRate_;
    if (param == TIME_SCALE_PARAM) return timeScale_;
    return SliderValue(static_cast<std::size_t>(param - FIRST_SLIDER_PARAM));
}

void FilterInstance::Get(int param, void* value) const {
    if (value == nullptr || param < 0 || param >= kFilterParamCount) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (param == PRESET_PARAM) {
        // The host reads our copy and must not free it.
        *static_cast<const char**>(value) = kPresetNames[static_cast<std::size_t>(preset_ - 1)].c_str();
    } else {
        *static_cast<double*>(value) = NumberValue(param);
    }
}

FrameSettings FilterInstance::Settings() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    FrameSettings settings;
    for (std::size_t k = 0; k < kSliderCount; ++k) settings.sliders[k] = SliderValue(k);
    settings.frameRate = frameRate_;
    settings.timeScale = timeScale_;
    return settings;
}

void FilterInstance::Render(double hostTime, const std::uint32_t* input, std::uint32_t* output) const {
    const FrameSettings settings = Settings();
    const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
    const auto* in = reinterpret_cast<const std::uint8_t*>(input);
    auto* out = reinterpret_cast<std::uint8_t*>(output);

    // Straight RGBA to the premultiplied ARGB of an 8-bit After Effects frame.
    std::vector<std::uint8_t> stored(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint8_t* s = in + p * 4;
        std::uint8_t* d = stored.data() + p * 4;
        for (int c = 0; c < 3; ++c) d[kStored[static_cast<std::size_t>(c)]] = static_cast<std::uint8_t>(Premultiply8(s[c], s[3]));
        d[kStored[3]] = s[3];
    }

    const auto rowBytes = static_cast<A_long>(width_ * 4);
    PF_LayerDef source{};
    source.data = stored.data();
    source.rowbytes = rowBytes;
    source.width = static_cast<A_long>(width_);
    source.height = static_cast<A_long>(height_);
    PF_LayerDef target = source;
    target.data = out;  // the kernel writes stored pixels here, converted in place below

    const FrameTime time = FrameTimeForHost(hostTime, settings.timeScale, settings.frameRate);
    // A frei0r host cannot interrupt a frame: the hook has no poll.
    const PF_Err err = RenderImage(PixelFormatKind::ARGB8, RenderParamsOf(settings), time, source, target, AbortHook{});
    if (err != PF_Err_NONE) {
        std::fprintf(stderr, "vornel: the effect failed on a %ux%u frame (error %d); passing it through\n", width_,
                     height_, static_cast<int>(err));
        std::memmove(out, in, pixels * 4);
        return;
    }

    // Premultiplied ARGB back to straight RGBA, pixel by pixel in place.
    for (std::size_t p = 0; p < pixels; ++p) {
        std::uint8_t* d = out + p * 4;
        std::uint8_t argb[4];
        std::memcpy(argb, d, 4);
        const std::uint32_t alpha = argb[kStored[3]];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(Unpremultiply8(argb[kStored[static_cast<std::size_t>(c)]], alpha));
        d[3] = static_cast<std::uint8_t>(alpha);
    }
}

}  // namespace vornel_frei0r
