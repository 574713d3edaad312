// The frei0r entry points of vornel.so. Each one stops every exception at
// the boundary: a frei0r host is C and has no way to receive one.
#include "frei0r/filter_instance.h"
#include "frei0r/filter_params.h"

extern "C" {
#include <frei0r.h>
}

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#define VORNEL_EXPORT extern "C" __attribute__((visibility("default")))

using vornel_frei0r::FilterInstance;

// ffmpeg's rows are whole multiples of this many RGBA pixels (64 bytes).
constexpr unsigned kFfmpegRowPixels = 16;

namespace {

void ReportFailure(const char* what, const char* why) {
    std::fprintf(stderr, "vornel: %s: %s\n", what, why);
}

}  // namespace

VORNEL_EXPORT int f0r_init() { return 1; }

VORNEL_EXPORT void f0r_deinit() {}

VORNEL_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
    if (info == nullptr) return;
    info->name = "vornel";
    info->author = "Pelmar";
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = 0;
    info->minor_version = 1;
    info->num_params = vornel_frei0r::kFilterParamCount;
    info->explanation =
        "Analog videotape played on a CRT television: colour bleed, blur, glow, tape noise, a noisy bottom "
        "band, rolling and jittering rows, ghosting, chroma shift, curvature, scanlines, an RGB mask, "
        "vignette, flicker and a final grade, with eight presets";
}

VORNEL_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
    if (info == nullptr || param_index < 0 || param_index >= vornel_frei0r::kFilterParamCount) return;
    const auto& text = vornel_frei0r::kFilterParamTexts[static_cast<std::size_t>(param_index)];
    info->name = text.name.c_str();
    info->type = vornel_frei0r::IsTextParam(param_index) ? F0R_PARAM_STRING : F0R_PARAM_DOUBLE;
    info->explanation = text.explanation.c_str();
}

VORNEL_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    // frei0r asks hosts for sides that are multiples of 8 from 8 to 2048.
    // The effect needs neither rule and hosts do not keep to it (MLT previews
    // at any size, ffmpeg passes every size), so every size the vornel tool
    // renders is rendered. A frei0r frame has no row length, and ffmpeg 5.1
    // lays out rows in steps of 64 bytes: widths that are not a multiple of
    // 16 pixels reach the filter with padded rows, which it cannot see.
    if (width < 1 || height < 1 || width > FilterInstance::kMaxSide || height > FilterInstance::kMaxSide) {
        std::fprintf(stderr, "vornel: cannot render %ux%u frames: width and height must be 1 to %u\n", width,
                     height, FilterInstance::kMaxSide);
        return nullptr;
    }
    if (width % kFfmpegRowPixels != 0) {
        const unsigned padded = (width / kFfmpegRowPixels + 1) * kFfmpegRowPixels;
        std::fprintf(stderr,
                     "vornel: %ux%u frames: ffmpeg pads the rows of frames whose width is not a multiple of %u "
                     "pixels, and a frei0r filter cannot know it, so there the picture comes out sheared; in ffmpeg "
                     "pad the width to %u and crop it after: -vf \"pad=%u:ih,frei0r=vornel:...,crop=%u:ih:0:0\"\n",
                     width, height, kFfmpegRowPixels, padded, padded, width);
    }
    try {
        return new FilterInstance(width, height);
    } catch (const std::exception& error) {
        ReportFailure("cannot create the filter", error.what());
    } catch (...) {
        ReportFailure("cannot create the filter", "unknown failure");
    }
    return nullptr;
}

VORNEL_EXPORT void f0r_destruct(f0r_instance_t instance) { delete static_cast<FilterInstance*>(instance); }

VORNEL_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
    if (instance == nullptr) return;
    try {
        static_cast<FilterInstance*>(instance)->Set(param_index, param);
    } catch (const std::exception& error) {
        ReportFailure("cannot set a parameter", error.what());
    } catch (...) {
        ReportFailure("cannot set a parameter", "unknown failure");
    }
}

VORNEL_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
    if (instance == nullptr) return;
    static_cast<const FilterInstance*>(instance)->Get(param_index, param);
}

VORNEL_EXPORT void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe) {
    if (instance == nullptr || inframe == nullptr || outframe == nullptr) return;
    try {
        static_cast<FilterInstance*>(instance)->Render(time, inframe, outframe);
    } catch (const std::bad_alloc&) {
        ReportFailure("cannot render a frame", "out of memory");
    } catch (const std::exception& error) {
        ReportFailure("cannot render a frame", error.what());
    } catch (...) {
        ReportFailure("cannot render a frame", "unknown failure");
    }
}
