/*
 * Holds one filter instance's parameters and renders its frames. Set checks and stores each value
 * under the mutex, and Get hands back what is stored. Render copies the settings once, converts
 * the host's straight RGBA to premultiplied ARGB, lets RenderImage draw into the host's output
 * buffer and converts that buffer back in place. Renders may overlap, so atomic counters shared by
 * the calls track whether frames come one at a time; only then can arrival order stand in for an
 * unusable host time.
 */
#include "frei0r/filter_instance.h"

#include "frei0r/frame_clock.h"
#include "frei0r/slider_scale.h"
#include "plugin/param_lookup.h"
#include "plugin/preset_table.h"
#include "render/pixel_format_info.h"
#include "render/render_image.h"
#include "render/straight_alpha8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vornel_frei0r {

namespace {

// Indexed by channel in the order r, g, b, a; the value is that channel's byte offset within a
// stored pixel.
constexpr std::array<int, 4> kStored = FormatInfo(PixelFormatKind::ARGB8).channelOffsets;  // r, g, b, a

// As %.9g writes it, whatever the host's locale.
std::string Number(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9);
    return std::string(text, result.ptr);
}

const char* NameOf(int param) { return kFilterParamTexts[static_cast<std::size_t>(param)].name.c_str(); }

// The value of the preset's row for `index`, if the preset writes that slider.
std::optional<double> PresetValue(int preset, ParamIndex index) {
    if (preset < 1 || preset > kPresetCount) return std::nullopt;
    for (const PresetRow& row : kPresetTable) {
        // Presets count from 1 and the row's values from 0, so preset 3 reads values[2].
        if (row.index == index) return row.values[static_cast<std::size_t>(preset - 1)];
    }
    return std::nullopt;
}

// The snapshot the render core takes: each slider's value rounded to the
// nearest 32-bit float, as the After Effects driver rounds its records.
RenderParams RenderParamsOf(const FrameSettings& settings) {
    RenderParams params;
    for (std::size_t k = 0; k < kSliderCount; ++k) {
        params.*SliderRow(k).field = static_cast<float>(settings.sliders[k]);
    }
    return params;
}

}  // namespace

// The texts are filled at once so that Get has real strings to return before the host has set
// anything.
FilterInstance::FilterInstance(unsigned width, unsigned height) : width_(width), height_(height) {
    texts_[PRESET_PARAM] = kPresetNames[0].c_str();
    texts_[FRAME_RATE_PARAM] = FrameRateText(frameRate_);
    texts_[TIME_SCALE_PARAM] = TimeScaleText(timeScale_);
}

// Reports once per parameter and instance, so a host that repeats a bad value for every frame does
// not flood stderr. The flags have no lock of their own: the setters that call this run with Set's
// mutex held.
void FilterInstance::Complain(int param, const std::string& message) {
    bool& complained = complained_[static_cast<std::size_t>(param)];
    if (complained) return;
    complained = true;
    std::fprintf(stderr, "vornel: %s\n", message.c_str());
}

void FilterInstance::SetPreset(const std::string& given) {
    std::optional<int> choice;
    if (given.empty()) {
        choice = 1;  // nothing chosen: the defaults, which are the first preset
    } else if (vornel::LooksLikePresetNumber(given)) {
        // Text that looks like a number is judged as a number alone, so one out of range is
        // refused and not tried as a name.
        choice = vornel::ParsePresetNumber(given);
    } else {
        choice = vornel::FindPresetName(given);
    }
    if (!choice) {
        std::string known;
        for (int p = 1; p <= kPresetCount; ++p) {
            known += (p > 1 ? ", " : "") + std::to_string(p) + " \"" + std::string(PresetName(p)) + "\"";
        }
        Complain(PRESET_PARAM, "unknown preset '" + given + "', keeping \"" +
                                   kPresetNames[static_cast<std::size_t>(preset_ - 1)].c_str() + "\"; the presets are " +
                                   known);
        return;
    }
    preset_ = *choice;
    // Written together with preset_, so that Get names the preset in use. It is the table's
    // spelling, not the host's: preset 1 given as "1" reads back as kPresetNames[0].
    texts_[PRESET_PARAM] = kPresetNames[static_cast<std::size_t>(preset_ - 1)].c_str();
}

void FilterInstance::SetFrameRate(const std::string& given) {
    const auto choice = ParseFrameRateText(given);
    if (!choice) {
        Complain(FRAME_RATE_PARAM, "frame_rate '" + given + "' is not a frame rate such as 25, 30000/1001 or 29.97 (" +
                                       "0 for none, at most " + Number(kMaxFrameRate) + "); keeping " +
                                       texts_[FRAME_RATE_PARAM]);
        return;
    }
    frameRate_ = *choice;
    // Stores the rate in its written form, not the given text: "50/2" reads back as "25".
    texts_[FRAME_RATE_PARAM] = FrameRateText(frameRate_);
}

void FilterInstance::SetTimeScale(const std::string& given) {
    const auto scale = ParseTimeScaleText(given);
    if (!scale) {
        Complain(TIME_SCALE_PARAM, "time_scale '" + given + "' is not a number of host time units per second from " +
                                       Number(kMinTimeScale) + " to " + Number(kMaxTimeScale) +
                                       " (1; 1000 for ffmpeg); keeping " + texts_[TIME_SCALE_PARAM]);
        return;
    }
    timeScale_ = *scale;
    texts_[TIME_SCALE_PARAM] = TimeScaleText(timeScale_);
}

void FilterInstance::SetSlider(std::size_t slider, double normalised) {
    const int param = FIRST_SLIDER_PARAM + static_cast<int>(slider);
    // Must come before the range test: every comparison with NaN is false, so it would pass as in
    // range and be stored.
    if (std::isnan(normalised)) {
        const double kept = sliders_[slider].value_or(NormalisedDefault(SliderRow(slider)));
        Complain(param, std::string(NameOf(param)) + " is not a number; keeping " + Number(kept));
        return;
    }
    if (normalised < 0 || normalised > 1) {
        const double clamped = normalised < 0 ? 0.0 : 1.0;
        const ParamRow& row = SliderRow(slider);
        // The clamped value is exactly 0 or 1, so the message can name the slider's own minimum or
        // maximum. A given 1.4 is stored as 1 and reported with the row's maximum.
        Complain(param, std::string(NameOf(param)) + " " + Number(normalised) + " is outside 0 to 1; using " +
                            Number(clamped) + " (" + Number(clamped == 0 ? row.minimum : row.maximum) + ")");
        normalised = clamped;
    }
    sliders_[slider] = normalised;
}

// The type behind `value` depends on the parameter: a pointer to a C string pointer for texts, a
// pointer to a double for sliders. A null pointer or an unknown index is ignored.
void FilterInstance::Set(int param, const void* value) {
    if (value == nullptr || param < 0 || param >= kFilterParamCount) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (IsTextParam(param)) {
        const char* text = *static_cast<const char* const*>(value);
        // A null string counts as empty. For the preset that selects the first one; the frame rate
        // and time scale refuse it and keep their value.
        const std::string given = text != nullptr ? text : "";
        if (param == PRESET_PARAM) SetPreset(given);
        else if (param == FRAME_RATE_PARAM) SetFrameRate(given);
        else SetTimeScale(given);
    } else {
        SetSlider(static_cast<std::size_t>(param - FIRST_SLIDER_PARAM), *static_cast<const double*>(value));
    }
}

// A slider the host moved off its default wins over the preset; one that is unset or exactly at
// its default gives way to it. With a default of 50 and a preset value of 80, a slider at 60 gives
// 60 and a slider at 50 gives 80. The caller must hold the mutex, and locking it here would
// deadlock.
double FilterInstance::SliderUnits(std::size_t slider) const {
    const ParamRow& row = SliderRow(slider);
    const double dephault = static_cast<double>(row.dephault);
    if (sliders_[slider]) {
        // Qualified because this member hides the free function of the same name.
        const double units = vornel_frei0r::SliderUnits(row, *sliders_[slider]);
        if (units != dephault) return units;
    }
    return PresetValue(preset_, row.index).value_or(dephault);
}

// The lock covers fetching the pointer, not the host's later reading: an accepted Set of the same
// text parameter rewrites the string and may move it.
void FilterInstance::Get(int param, void* value) const {
    if (value == nullptr || param < 0 || param >= kFilterParamCount) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (IsTextParam(param)) {
        // The host reads our copy and must not free it.
        *static_cast<const char**>(value) = texts_[static_cast<std::size_t>(param)].c_str();
    } else {
        // Reports the slider's own position, so a value that comes from the preset does not show
        // here.
        const std::size_t slider = static_cast<std::size_t>(param - FIRST_SLIDER_PARAM);
        *static_cast<double*>(value) = sliders_[slider].value_or(NormalisedDefault(SliderRow(slider)));
    }
}

// Copies everything under one lock, so a frame is rendered from one consistent set even if the
// host calls Set meanwhile.
FrameSettings FilterInstance::Settings() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    FrameSettings settings;
    for (std::size_t k = 0; k < kSliderCount; ++k) settings.sliders[k] = SliderUnits(k);
    settings.frameRate = frameRate_;
    settings.timeScale = timeScale_;
    return settings;
}

FrameTime FilterInstance::TimeOfFrame(double hostTime, const FrameSettings& settings, std::int64_t arrival,
                                      bool inOrder) {
    if (UsableHostTime(hostTime, settings.timeScale)) {
        return FrameTimeForHost(hostTime, settings.timeScale, settings.frameRate.rate);
    }
    // exchange returns the old flag, so just one of several threads prints the message, and it
    // does so once per instance.
    if (!namedUnusableTime_.exchange(true)) {
        const std::string rate = settings.frameRate.rate ? FrameRateText(settings.frameRate) : "25";
        std::fprintf(stderr,
                     "vornel: the host passed the time %s (time_scale %s), which is not a time a frame can have; "
                     "%s. In ffmpeg, give the frames times before the filter: "
                     "-vf \"setpts=N/FRAME_RATE/TB,frei0r=vornel:...\"\n",
                     Number(hostTime).c_str(), TimeScaleText(settings.timeScale).c_str(),
                     inOrder ? ("such frames are numbered in the order they arrive, at " + rate + " frames a second")
                                   .c_str()
                             : "frames arrive from several threads at once, so such frames are rendered as frame 0");
    }
    // Arrival numbers follow the picture's order only while frames come one at a time; otherwise
    // the frame gets a default FrameTime.
    return inOrder ? FrameTimeOfArrival(arrival, settings.frameRate.rate) : FrameTime{};
}

void FilterInstance::Render(double hostTime, const std::uint32_t* input, std::uint32_t* output) {
    // Whether frames come one at a time, and this one's place among them.
    struct Rendering {
        std::atomic<int>& count;
        // Runs on every way out of Render, including the early return on failure and an exception,
        // so the count cannot stay raised.
        ~Rendering() { count.fetch_sub(1); }
    } rendering{rendering_};
    // fetch_add returns the count before this call: a lone render sees 0, a second one that starts
    // meanwhile sees 1 and sets overlapped_. Nothing in Render clears it, so a single overlap ends
    // numbering by arrival for later frames too.
    if (rendering_.fetch_add(1) > 0) overlapped_ = true;
    // Counted for each frame, even one with a usable time, so the number stays the frame's place
    // in the whole stream.
    const std::int64_t arrival = arrivals_.fetch_add(1);

    const FrameSettings settings = Settings();
    const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
    const auto* in = reinterpret_cast<const std::uint8_t*>(input);
    auto* out = reinterpret_cast<std::uint8_t*>(output);

    // Straight RGBA to the premultiplied ARGB of an 8-bit After Effects frame.
    std::vector<std::uint8_t> stored(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint8_t* s = in + p * 4;
        std::uint8_t* d = stored.data() + p * 4;
        // The source bytes are in r, g, b, a order and kStored moves them to their ARGB places. A
        // red of 200 with alpha 128 is stored as about 100.
        for (int c = 0; c < 3; ++c) d[kStored[static_cast<std::size_t>(c)]] = static_cast<std::uint8_t>(Premultiply8(s[c], s[3]));
        d[kStored[3]] = s[3];
    }

    // Rows are packed with no padding: a width of 1920 gives 7680 bytes.
    const auto rowBytes = static_cast<A_long>(width_ * 4);
    PF_LayerDef source{};
    source.data = stored.data();
    source.rowbytes = rowBytes;
    source.width = static_cast<A_long>(width_);
    source.height = static_cast<A_long>(height_);
    PF_LayerDef target = source;
    target.data = out;  // the kernel writes stored pixels here, converted in place below

    const FrameTime time = TimeOfFrame(hostTime, settings, arrival, !overlapped_);
    // A frei0r host cannot interrupt a frame: the hook has no poll.
    const PF_Err err = RenderImage(PixelFormatKind::ARGB8, RenderParamsOf(settings), time, source, target, AbortHook{});
    if (err != PF_Err_NONE) {
        std::fprintf(stderr, "vornel: the effect failed on a %ux%u frame (error %d); passing it through\n", width_,
                     height_, static_cast<int>(err));
        // Overwrites whatever the kernel had already drawn. The return also skips the conversion
        // below, which would misread these RGBA bytes as ARGB.
        std::memmove(out, in, pixels * 4);
        return;
    }

    // Premultiplied ARGB back to straight RGBA, pixel by pixel in place.
    for (std::size_t p = 0; p < pixels; ++p) {
        std::uint8_t* d = out + p * 4;
        std::uint8_t argb[4];
        // The whole pixel is copied out first because source and destination are the same four
        // bytes: writing red to d[0] would destroy the alpha that ARGB keeps there.
        std::memcpy(argb, d, 4);
        const std::uint32_t alpha = argb[kStored[3]];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(Unpremultiply8(argb[kStored[static_cast<std::size_t>(c)]], alpha));
        d[3] = static_cast<std::uint8_t>(alpha);
    }
}

}  // namespace vornel_frei0r
