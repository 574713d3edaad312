// One instance of the frei0r filter: the parameter values a host has set and
// the rendering of one frame from them. Nothing else is kept between frames,
// and rendering does not change the instance, so instances are independent
// and a frame can be rendered while another thread renders another instance.
#pragma once

#include "plugin/frei0r/filter_params.h"
#include "plugin/preset_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vornel_frei0r {

class FilterInstance {
public:
    // Frames of `width` x `height` pixels; both from 1 to kMaxSide.
    FilterInstance(unsigned width, unsigned height);

    static constexpr unsigned kMaxSide = 32768;

    // What f0r_set_param_value and f0r_get_param_value do: `value` points to
    // a double, or to a char* for the preset.
    void Set(int param, const void* value);
    void Get(int param, void* value) const;

    // Renders one frame of straight RGBA: `input` and `output` hold width x
    // height pixels and may be the same buffer. Throws std::bad_alloc.
    void Render(double hostTime, const std::uint32_t* input, std::uint32_t* output) const;

    // The value a slider renders with: the host's, else the preset's, else its default.
    double SliderValue(std::size_t slider) const;

private:
    void SetPreset(const char* text);
    void SetNumber(int param, double value);
    // A message on stderr, once for each new bad value of a parameter.
    void Complain(int param, double value, const std::string& message);
    void Complain(const std::string& message);

    unsigned width_;
    unsigned height_;
    int preset_ = 1;  // popup value; the first preset's values are the defaults
    std::string presetText_{PresetName(1)};
    double frameRate_ = 0;
    double timeScale_ = 1;
    std::array<std::optional<double>, kSliderCount> sliders_{};  // as the host set them
    std::array<std::optional<std::uint64_t>, kFilterParamCount> lastComplaint_{};  // bits of the bad value
    std::string lastPresetComplaint_;
};

}  // namespace vornel_frei0r
