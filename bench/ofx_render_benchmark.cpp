// One 1920x1080 frame through the OpenFX entry (the render action of
// Vornel.ofx, linked in, driven by the OpenFX test host), with the host's
// thread suite offering 1 thread and all of this machine's, in 8-bit and
// float, next to RenderImage alone on one thread for the same frame.
#include "openfx/pixel_transfer.h"
#include "render/pixel_format_kind.h"
#include "render/render_image.h"
#include "tests/openfx/ofx_test_host.h"
#include "tests/openfx/test_image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

extern "C" int OfxGetNumberOfPlugins(void);
extern "C" void* OfxGetPlugin(int nth);

namespace {

using namespace ofx_host;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

const char* DepthName(int depth) { return depth == 0 ? "OfxBitDepthByte" : "OfxBitDepthFloat"; }

void BM_OfxRender(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const unsigned int threads =
        state.range(1) == 0 ? std::max(1u, std::thread::hardware_concurrency()) : static_cast<unsigned int>(state.range(1));
    HostOptions options;
    options.cpus = threads;
    Host host(options);
    host.Use(&OfxGetNumberOfPlugins, OfxGetPlugin(0));
    if (host.Start() != kOK) {
        state.SkipWithError("the plug-in did not start");
        return;
    }
    const ImageLayout layout{0, 0, kWidth, kHeight, DepthName(depth), "OfxImageAlphaPremultiplied"};
    TestImage source(layout);
    TestImage output(layout);
    FillPattern(source, 0);
    host.instance().clips.at("Source")->fetch = [&] { return &source.props; };
    host.instance().clips.at("Output")->fetch = [&] { return &output.props; };
    const int window[4] = {0, 0, kWidth, kHeight};
    for (auto _ : state) {
        if (host.Render(3, window) != kOK) state.SkipWithError("render failed");
    }
    state.counters["threads"] = threads;
    host.Finish();
}
BENCHMARK(BM_OfxRender)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"float", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same picture, turned into the effect's frame once, rendered by the
// render core alone on one thread.
void BM_RenderImageAlone(benchmark::State& state) {
    const OfxDepth depth = state.range(0) != 0 ? OfxDepth::Float : OfxDepth::Byte;
    const ImageLayout layout{0, 0, kWidth, kHeight, DepthName(static_cast<int>(state.range(0))),
                             "OfxImageAlphaPremultiplied"};
    TestImage source(layout);
    FillPattern(source, 0);
    const int pixelBytes = RenderedBytesPerPixel(depth);
    std::vector<std::uint8_t> in(static_cast<std::size_t>(kWidth) * kHeight * pixelBytes);
    std::vector<std::uint8_t> out(in.size());
    for (int row = 0; row < kHeight; ++row) {
        ReadHostRow(depth, AlphaForm::Premultiplied, source.Pixel(0, kHeight - 1 - row),
                    in.data() + static_cast<std::size_t>(row) * kWidth * pixelBytes, kWidth);
    }
    PF_LayerDef input{};
    input.data = in.data();
    input.rowbytes = kWidth * pixelBytes;
    input.width = kWidth;
    input.height = kHeight;
    PF_LayerDef output = input;
    output.data = out.data();
    const RenderParams params;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            RenderImage(RenderedKind(depth), params, FrameTime{3.0 / 24, 3}, input, output, AbortHook{}));
    }
}
BENCHMARK(BM_RenderImageAlone)->Arg(0)->Arg(1)->ArgName("float")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
