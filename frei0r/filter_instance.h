// One instance of the frei0r filter: the parameter values a host has set and
// the rendering of one frame from them. Nothing else is kept between frames,
// and instances share nothing, so different instances run side by side.
//
// frei0r lets only one thread at a time into an instance, but MLT sets the
// parameters of one instance and renders with it from each of its frame
// threads at once. So the values sit behind a lock, and a frame takes a copy
// of them before it renders.
//
// How a preset and the sliders combine: a slider follows the chosen preset
// while it holds its reported default (or was never set), and has its own
// value once it holds another. Hosts that set every parameter at start
// (GStreamer), write every parameter of their panel (Kdenlive, MLT) or set
// them by position (ffmpeg) all pass the defaults for the sliders nobody
// moved, so the preset shows, and a slider moved in a panel changes.
#pragma once

#include "frei0r/control_text.h"
#include "frei0r/filter_params.h"
#include "render/frame_time.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace vornel_frei0r {

// The values one frame is rendered with.
struct FrameSettings {
    std::array<double, kSliderCount> sliders{};  // in the effect's units
    FrameRateChoice frameRate;
    double timeScale = 1;
};

class FilterInstance {
public:
    // Frames of `width` x `height` pixels; both from 1 to kMaxSide.
    FilterInstance(unsigned width, unsigned height);

    static constexpr unsigned kMaxSide = 32768;

    // What f0r_set_param_value and f0r_get_param_value do: `value` points to
    // a double for a slider, to a char* for the three text controls. A text
    // read back lives until that control is next set to other text.
    void Set(int param, const void* value);
    void Get(int param, void* value) const;

    // Renders one frame of straight RGBA: `input` and `output` hold width x
    // height pixels and may be the same buffer. Throws std::bad_alloc.
    //
    // A time that is not usable (not a number, or far out of range, as
    // ffmpeg passes for clips without timestamps) is named once, and the
    // frame is numbered by the order frames arrive in: known only while no
    // two frames of the instance are rendered at once. Once they are (MLT's
    // frame threads), the order is unknown and such a frame is frame 0.
    void Render(double hostTime, const std::uint32_t* input, std::uint32_t* output);

    FrameSettings Settings() const;

private:
    // With the lock held.
    void SetPreset(const std::string& text);
    void SetFrameRate(const std::string& text);
    void SetTimeScale(const std::string& text);
    void SetSlider(std::size_t slider, double normalised);
    double SliderUnits(std::size_t slider) const;  // the host's, else the preset's, else the default
    // The frame's time: the host's, or from the frame's place in the order of arrival.
    FrameTime TimeOfFrame(double hostTime, const FrameSettings& settings, std::int64_t arrival, bool inOrder);
    // A line on stderr, once for each parameter of the instance: hosts set
    // every parameter before every frame, and a message per frame buries
    // the host's own.
    void Complain(int param, const std::string& message);

    const unsigned width_;
    const unsigned height_;
    mutable std::mutex mutex_;
    int preset_ = 1;  // popup value; the first preset's values are the defaults
    FrameRateChoice frameRate_;
    double timeScale_ = 1;
    std::array<std::optional<double>, kSliderCount> sliders_{};  // 0..1, as the host set them
    std::array<std::string, FIRST_SLIDER_PARAM> texts_;          // the text controls as read back
    std::array<bool, kFilterParamCount> complained_{};

    std::atomic<std::int64_t> arrivals_{0};  // frames handed to Render so far
    std::atomic<int> rendering_{0};          // frames inside Render now
    std::atomic<bool> overlapped_{false};    // two frames were ever rendered at once
    std::atomic<bool> namedUnusableTime_{false};
};

}  // namespace vornel_frei0r
