// Time to render one full-HD frame with the default look, per pixel format,
// and the zero-amount pass-through for comparison.
#include "host/frame_buffer.h"
#include "host/host_session.h"
#include "host/parameter_records.h"
#include "plugin/params_setup.h"
#include "render/render_frame.h"

#include <benchmark/benchmark.h>

namespace {

template <PixelFormatKind Kind>
void BM_RenderFrame(benchmark::State& state) {
    const auto width = static_cast<std::int32_t>(state.range(0));
    const auto height = static_cast<std::int32_t>(state.range(1));
    const double amount = static_cast<double>(state.range(2));
    host::HostSession session;
    PF_OutData out{};
    if (ParamsSetup(&session.in_data(), &out) != PF_Err_NONE) {
        state.SkipWithError("parameter setup failed");
        return;
    }
    host::ParameterRecords params(session.addedParams());
    params.SetSlider(AMOUNT, amount);
    host::FrameBuffer input(Kind, width, height);
    host::FrameBuffer output(Kind, width, height);
    input.FillPattern(1);
    params.SetInput(input.layer());
    A_long frame = 0;
    for (auto _ : state) {
        session.SetTime(frame++, 1, 24);
        benchmark::DoNotOptimize(RenderFrame<Kind>(&session.in_data(), params.list(), &output.layer()));
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

#define VORNEL_FRAME_SIZES Args({1920, 1080, 100})->Args({1920, 1080, 0})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_RenderFrame<PixelFormatKind::ARGB8>)->VORNEL_FRAME_SIZES;
BENCHMARK(BM_RenderFrame<PixelFormatKind::ARGB16>)->VORNEL_FRAME_SIZES;
BENCHMARK(BM_RenderFrame<PixelFormatKind::BGRA8>)->VORNEL_FRAME_SIZES;
BENCHMARK(BM_RenderFrame<PixelFormatKind::BGRA32F>)->VORNEL_FRAME_SIZES;

}  // namespace

BENCHMARK_MAIN();
