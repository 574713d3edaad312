// The vornel command line's time per frame beyond the render: raw 1080p
// frames read from a file, rendered on one job and written to a file, next to
// the render alone of the same frame in the same session. A pipeline run of
// 2N frames less one of N frames is the time of N frames with the start-up
// (the effect's setup, opening the files) taken out.
#include "render/pixel_format_info.h"
#include "tools/effect_session.h"
#include "tools/frame_timing.h"
#include "tools/progress.h"
#include "tools/raw_frames.h"
#include "tools/render_scheduler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr int kMostFrames = 16;

// Premultiplied content in the format's range: colour never above alpha.
vornel::Frame PatternFrame(PixelFormatKind kind) {
    vornel::Frame frame(kind, kWidth, kHeight);
    std::uint32_t h = 12345;
    const std::size_t pixels = frame.PixelCount();
    for (std::size_t p = 0; p < pixels; ++p) {
        h = h * 1664525u + 1013904223u;
        const float alpha = (h >> 24) < 200 ? 1.0f : static_cast<float>(h >> 24) / 255.0f;
        float rgba[4] = {alpha * static_cast<float>((h >> 4) & 255) / 255.0f,
                         alpha * static_cast<float>((h >> 12) & 255) / 255.0f,
                         alpha * static_cast<float>((h >> 20) & 15) / 15.0f, alpha};
        const PixelFormatInfo& format = FormatInfo(kind);
        std::uint8_t* at = frame.bytes.data() + p * static_cast<std::size_t>(format.bytesPerPixel);
        for (int c = 0; c < 4; ++c) {
            std::uint8_t* q = at + format.channelOffsets[static_cast<std::size_t>(c)];
            switch (format.channel) {
                case ChannelType::UInt8: *q = static_cast<std::uint8_t>(rgba[c] * 255.0f + 0.5f); break;
                case ChannelType::UInt16: {
                    const auto w = static_cast<std::uint16_t>(rgba[c] * 32768.0f + 0.5f);
                    std::memcpy(q, &w, sizeof w);
                    break;
                }
                case ChannelType::Float32: std::memcpy(q, &rgba[c], sizeof rgba[c]); break;
            }
        }
    }
    return frame;
}

// Frames live in memory-backed files where the system has them, so the
// figures show the command line's own work rather than a disk's.
std::filesystem::path BenchDirectory() {
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / ("vornel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

struct RawClip {
    explicit RawClip(PixelFormatKind kind) : dir(BenchDirectory()) {
        input = (dir / (std::string(FormatInfo(kind).name) + ".raw")).string();
        output = (dir / "out.raw").string();
        const vornel::Frame frame = PatternFrame(kind);
        std::ofstream file(input, std::ios::binary);
        for (int i = 0; i < kMostFrames; ++i) {
            file.write(reinterpret_cast<const char*>(frame.bytes.data()), static_cast<std::streamsize>(frame.bytes.size()));
        }
    }
    ~RawClip() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
    std::string input;
    std::string output;
};

template <PixelFormatKind Kind>
void BM_RenderAlone(benchmark::State& state) {
    vornel::EffectSession session(vornel::EffectSettings{Kind, {}, {}});
    const vornel::Frame input = PatternFrame(Kind);
    vornel::Frame output;
    for (auto _ : state) {
        session.RenderInto(input, vornel::HostTime{}, 0, output);
        benchmark::DoNotOptimize(output.bytes.data());
    }
}

// One whole run of `frames` raw frames through the command line's pipeline.
void RunPipeline(const RawClip& clip, PixelFormatKind kind, int frames) {
    vornel::RawFrameSource source(clip.input, kind, kWidth, kHeight);
    vornel::RawFrameSink sink(clip.output);
    const vornel::FrameTiming timing = vornel::FrameTiming::Regular(vornel::HostTime{});
    vornel::ScheduleOptions options;
    options.jobs = 1;
    options.timing = &timing;
    options.maxFrames = frames;
    vornel::Progress progress(vornel::ProgressStyle::Off, frames);
    vornel::RenderFrames(source, sink, vornel::EffectSettings{kind, {}, {}}, options, progress);
    sink.Finish();
}

// Time of the frames beyond the first N, and beyond the render: each
// iteration runs 2N frames and N frames through the pipeline and renders N
// frames alone, one after the other, so that the load of a shared machine
// weighs on all three alike. The manual time is the pipeline's time per extra
// frame less the render's (the command line's overhead per frame); the
// counters give the two, and the processor time of all the threads per extra
// frame (cpu_ms).
template <PixelFormatKind Kind>
void BM_RawPipelineOverhead(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int frames = static_cast<int>(state.range(0));
    const RawClip clip(Kind);
    vornel::EffectSession session(vornel::EffectSettings{Kind, {}, {}});
    const vornel::Frame input = PatternFrame(Kind);
    vornel::Frame output;
    RunPipeline(clip, Kind, frames);  // warms the files
    double pipelineSeconds = 0;
    double renderSeconds = 0;
    double processorSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::clock_t startClock = std::clock();
        RunPipeline(clip, Kind, 2 * frames);
        const auto middle = Clock::now();
        const std::clock_t middleClock = std::clock();
        RunPipeline(clip, Kind, frames);
        const auto end = Clock::now();
        const std::clock_t endClock = std::clock();
        for (int n = 0; n < frames; ++n) session.RenderInto(input, vornel::HostTime{n, 1, 24}, n, output);
        const auto rendered = Clock::now();
        const std::chrono::duration<double> extra = (middle - start) - (end - middle);
        const std::chrono::duration<double> render = rendered - end;
        state.SetIterationTime((extra - render).count() / frames);
        pipelineSeconds += extra.count() / frames;
        renderSeconds += render.count() / frames;
        processorSeconds += static_cast<double>((middleClock - startClock) - (endClock - middleClock)) /
                            CLOCKS_PER_SEC / frames;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["pipeline_ms"] = 1e3 * pipelineSeconds / iterations;
    state.counters["render_ms"] = 1e3 * renderSeconds / iterations;
    state.counters["cpu_ms"] = 1e3 * processorSeconds / iterations;
}

// What the main thread does for each frame while a worker renders: read one
// raw frame and write one, on one thread like the render alone. While this
// stays below the render's time, the worker never waits for a frame.
template <PixelFormatKind Kind>
void BM_RawReadAndWrite(benchmark::State& state) {
    const RawClip clip(Kind);
    vornel::Frame frame;
    for (auto _ : state) {
        state.PauseTiming();
        vornel::RawFrameSource source(clip.input, Kind, kWidth, kHeight);
        vornel::RawFrameSink sink(clip.output);
        state.ResumeTiming();
        for (int n = 0; n < kMostFrames && source.Next(frame); ++n) sink.Write(frame);
        state.PauseTiming();
        sink.Finish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMostFrames);
}

}  // namespace

#define VORNEL_PIPELINE_BENCHMARKS(kind)                                                                 \
    BENCHMARK_TEMPLATE(BM_RenderAlone, kind)->Unit(benchmark::kMillisecond)->UseRealTime();              \
    BENCHMARK_TEMPLATE(BM_RawReadAndWrite, kind)->Unit(benchmark::kMillisecond)->UseRealTime();          \
    BENCHMARK_TEMPLATE(BM_RawPipelineOverhead, kind)->Arg(kMostFrames / 2)->Unit(benchmark::kMillisecond) \
        ->UseManualTime()->Iterations(4)->Repetitions(3)->ReportAggregatesOnly(true);

VORNEL_PIPELINE_BENCHMARKS(PixelFormatKind::ARGB8)
VORNEL_PIPELINE_BENCHMARKS(PixelFormatKind::ARGB16)
VORNEL_PIPELINE_BENCHMARKS(PixelFormatKind::BGRA8)
VORNEL_PIPELINE_BENCHMARKS(PixelFormatKind::BGRA32F)

BENCHMARK_MAIN();
