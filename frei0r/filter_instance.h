// One instance of the frei0r filter: the parameter values a host has set and
// the rendering of one frame from them. Nothing else is kept between frames,
// and instances share nothing, so different instances run side by side.
//
// frei0r lets only one thread at a time into an instance, but MLT sets the
// parameters of one instance and renders with it from each of its frame
// threads at once. So the values sit behind a lock, and a frame takes a copy
// of them before it renders.
#pragma once

#include "frei0r/filter_params.h"
#include "plugin/preset_table.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace vornel_frei0r {

// The values one frame is rendered with.
struct FrameSettings {
    std::array<double, kSliderCount> sliders{};  // in the effect's units
    double frameRate = 0;
    double timeScale = 1;
};

class FilterInstance {
public:
    // Frames of `width` x `height` pixels; both from 1 to kMaxSide.
    FilterInstance(unsigned width, unsigned height);

    static constexpr unsigned kMaxSide = 32768;

    // What f0r_set_param_value and f0r_get_param_value do: `value` points to
    // a double, or to a char* for the preset. The preset reads back as the
    // chosen preset's name, text that lives as long as the library.
    void Set(int param, const void* value);
    void Get(int param, void* value) const;

    // Renders one frame of straight RGBA: `input` and `output` hold width x
    // height pixels and may be the same buffer. Throws std::bad_alloc.
    void Render(double hostTime, const std::uint32_t* input, std::uint32_t* output) const;

    FrameSettings Settings() const;

private:
    // With the lock held.
    void SetPreset(const char* text);
    void SetNumber(int param, double value);
    double SliderValue(std::size_t slider) const;  // the host's, else the preset's, else the default
    double NumberValue(int param) const;
    // A message on stderr, once for each new bad value of a parameter.
    void Complain(int param, double value, const std::string& message);

    const unsigned width_;
    const unsigned height_;
    mutable std::mutex mutex_;
    int preset_ = 1;  // popup value; the first preset's values are the defaults
    double frameRate_ = 0;
    double timeScale_ = 1;
    std::array<std::optional<double>, kSliderCount> sliders_{};  // as the host set them
    std::array<std::optional<std::uint64_t>, kFilterParamCount> lastComplaint_{};  // bits of the bad value
    std::optional<std::string> lastPresetText_;  // the text last given, right or wrong
};

}  // namespace vornel_frei0r
