// Time to render one frame on one thread, per pixel format and kernel path,
// next to the plain path (render/plain_kernel.h) the tests compare with:
// the default look and each of the eight presets on an opaque full-HD frame,
// a partly transparent frame, a 3840x2160 frame, and the zero-amount copy.
#include "plugin/apply_preset.h"
#include "plugin/params_setup.h"
#include "render/abort_check.h"
#include "render/frame_time.h"
#include "render/kernel_path.h"
#include "render/pixel_format_info.h"
#include "render/plain_kernel.h"
#include "render/render_frame.h"
#include "render/render_kernel.h"
#include "render/render_params_snapshot.h"
#include "tests/hosts/frame_buffer.h"
#include "tests/hosts/host_session.h"
#include "tools/host/parameter_records.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The value travels as a plain integer in the benchmark's fourth argument and is cast back in
// BM_Frame. That argument is labelled "transparent", so Opaque has to stay 0 and PartlyTransparent
// 1 for the printed case names to read correctly.
enum class Content { Opaque, PartlyTransparent };

// Smooth colour ramps with fine detail, every pixel opaque: what footage
// usually is.
void FillOpaque(host::FrameBuffer& frame) {
    const double full = FormatInfo(frame.kind()).fullScale;
    // Integer formats hold whole numbers, so the scaled channels are floored before they are
    // stored, while the float format keeps the fraction. Each colour lies between 0 and 1 before
    // scaling (at width 1920 the last u is 1919/1920), so none exceeds the alpha of 1 and the
    // pixels are valid premultiplied content.
    const bool integral = frame.kind() != PixelFormatKind::BGRA32F;
    for (std::int32_t y = 0; y < frame.height(); ++y) {
        for (std::int32_t x = 0; x < frame.width(); ++x) {
            const double u = static_cast<double>(x) / frame.width();
            const double v = static_cast<double>(y) / frame.height();
            std::array<double, 4> rgba = {u, v, 0.5 + 0.5 * std::sin(40.0 * u + 25.0 * v), 1.0};
            for (double& c : rgba) {
                c *= full;
                if (integral) c = std::floor(c);
            }
            frame.SetStored(x, y, rgba);
        }
    }
}

struct Scene {
    // Must stay declared ahead of params: members are built in declaration order, and
    // Registered(session) needs a finished session to register the parameters with.
    host::HostSession session;
    host::ParameterRecords params;
    host::FrameBuffer input;
    host::FrameBuffer output;

    static host::ParameterRecords Registered(host::HostSession& s) {
        PF_OutData out{};
        ParamsSetup(&s.in_data(), &out);
        return host::ParameterRecords(s.addedParams());
    }

    // preset 0: the parameter defaults; 1 to 8: the popup's presets.
    Scene(PixelFormatKind kind, std::int32_t width, std::int32_t height, int preset, Content content)
        : params(Registered(session)), input(kind, width, height), output(kind, width, height) {
        // ApplyPreset gets no preset number, only the parameter list, so the popup has to hold the
        // choice before the call. With preset 0 both steps are skipped and the registered values
        // stand.
        if (preset > 0) {
            params.SetPopup(preset);
            PF_OutData out{};
            ApplyPreset(params.list(), &out);
        }
        if (content == Content::Opaque) {
            FillOpaque(input);
        } else {
            input.FillPattern(1);
        }
        // RenderFrame, as BM_CopyFrame calls it, is handed just in_data, the parameter list and
        // the output layer, so the input picture and the time are put in place here.
        params.SetInput(input.layer());
        session.SetTime(0, 1, 24);
    }
};

// Compared with the argument before each cast to KernelPath, so -1 never reaches the kernel
// functions as a path.
constexpr std::int64_t kReferencePath = -1;

// Args: width, height, preset, content, path (a KernelPath, or -1 for the
// plain rendering).
template <PixelFormatKind Kind>
void BM_Frame(benchmark::State& state) {
    const auto width = static_cast<std::int32_t>(state.range(0));
    const auto height = static_cast<std::int32_t>(state.range(1));
    const auto content = static_cast<Content>(state.range(3));
    const std::int64_t path = state.range(4);
    // Has to return before the loop, since running the path would execute instructions this
    // processor lacks. Checking ahead of the Scene also spares building the frames for a skipped
    // case.
    if (path != kReferencePath && !KernelPathSupported(static_cast<KernelPath>(path))) {
        state.SkipWithError("kernel path not supported by this processor");
        return;
    }
    Scene scene(Kind, width, height, static_cast<int>(state.range(2)), content);
    // Read once, after Scene has applied the preset, so the timed loop holds the kernel's work and
    // not the reading of parameters.
    const RenderParams snapshot = ReadRenderParams(scene.params.list());
    PF_Err result = PF_Err_NONE;
    const AbortCheck abortCheck(result, scene.session.in_data());
    std::int64_t frame = 0;
    for (auto _ : state) {
        // The frame number grows with each iteration, so the figure is an average over successive
        // frames and not one frame repeated.
        const double time = ComputeTimeSeconds(static_cast<A_long>(frame), 24);
        if (path == kReferencePath) {
            RenderPlainKernel<Kind>(width, height, time, frame, snapshot, scene.input.layer(), scene.output.layer(),
                                    abortCheck);
        } else {
            RenderKernelOnPath<Kind>(static_cast<KernelPath>(path), width, height, time, frame, snapshot,
                                     scene.input.layer(), scene.output.layer(), abortCheck);
        }
        // Makes the compiler assume that the output pixels are read, so it cannot drop the writes
        // to them.
        benchmark::ClobberMemory();
        ++frame;
    }
    state.SetLabel(std::string(path == kReferencePath ? "plain" : KernelPathName(static_cast<KernelPath>(path))));
    // Items are pixels: one 1920x1080 iteration counts 2,073,600, which makes rates comparable
    // between frame sizes.
    state.SetItemsProcessed(state.iterations() * width * height);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

// The zero-amount copy through RenderFrame, for scale.
template <PixelFormatKind Kind>
void BM_CopyFrame(benchmark::State& state) {
    Scene scene(Kind, 1920, 1080, 0, Content::Opaque);
    scene.params.SetSlider(AMOUNT, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            RenderFrame<Kind>(&scene.session.in_data(), scene.params.list(), &scene.output.layer()));
    }
}

// The order of the values in Args must match the state.range indices in BM_Frame: width 0, height
// 1, preset 2, content 3, path 4. Each format gets 34 cases: the default look on four paths, then
// ten more for each of the three vector paths (eight presets, one partly transparent frame, one
// 3840x2160 frame).
void FrameCases(benchmark::internal::Benchmark* b) {
    const auto opaque = static_cast<std::int64_t>(Content::Opaque);
    const auto partly = static_cast<std::int64_t>(Content::PartlyTransparent);
    const auto sse2 = static_cast<std::int64_t>(KernelPath::SSE2);
    const auto avx2 = static_cast<std::int64_t>(KernelPath::AVX2);
    const auto avx512 = static_cast<std::int64_t>(KernelPath::AVX512);
    b->ArgNames({"w", "h", "preset", "transparent", "path"});
    for (std::int64_t path : {kReferencePath, sse2, avx2, avx512}) b->Args({1920, 1080, 0, opaque, path});
    for (std::int64_t path : {sse2, avx2, avx512}) {
        for (std::int64_t preset = 1; preset <= 8; ++preset) b->Args({1920, 1080, preset, opaque, path});
        b->Args({1920, 1080, 0, partly, path});
        b->Args({3840, 2160, 0, opaque, path});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Frame<PixelFormatKind::ARGB8>)->Apply(FrameCases);
BENCHMARK(BM_Frame<PixelFormatKind::ARGB16>)->Apply(FrameCases);
BENCHMARK(BM_Frame<PixelFormatKind::BGRA8>)->Apply(FrameCases);
BENCHMARK(BM_Frame<PixelFormatKind::BGRA32F>)->Apply(FrameCases);
BENCHMARK(BM_CopyFrame<PixelFormatKind::ARGB8>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFrame<PixelFormatKind::BGRA32F>)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
