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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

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

// One whole run of `frames` raw frames through the command line's pipeline,
// into a new file: the caller removes the last run's output first, since
// freeing it costs time in proportion to its frames, not to this run's.
struct RunTimes {
    double wall = 0;    // seconds, the whole run
    double render = 0;  // seconds, the effect's renders within it
};

RunTimes RunPipeline(const RawClip& clip, PixelFormatKind kind, int frames) {
    using Clock = std::chrono::steady_clock;
    std::atomic<std::int64_t> renderNanoseconds{0};
    const auto start = Clock::now();
    vornel::RawFrameSource source(clip.input, kind, kWidth, kHeight);
    vornel::RawFrameSink sink(clip.output);
    const vornel::FrameTiming timing = vornel::FrameTiming::Regular(vornel::HostTime{});
    vornel::ScheduleOptions options;
    options.jobs = 1;
    options.timing = &timing;
    options.maxFrames = frames;
    options.renderNanoseconds = &renderNanoseconds;
    vornel::Progress progress(vornel::ProgressStyle::Off, frames);
    vornel::RenderFrames(source, sink, vornel::EffectSettings{kind, {}, {}}, options, progress);
    sink.Finish();
    const std::chrono::duration<double> wall = Clock::now() - start;
    return {wall.count(), 1e-9 * static_cast<double>(renderNanoseconds.load())};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The command line's time per frame beyond the kernel, start-up excluded:
// each iteration runs 2N frames and then N frames through the pipeline (one
// job, the reader and writer threads beside it); the difference of the two
// is the time of N frames without the start-up, both in all (pipeline_ms per
// extra frame) and in the effect's renders on the worker (kernel_ms). The
// manual time and overhead_ms are the rest per extra frame: reading,
// writing and waiting that the worker does not hide. Taking both from the
// same runs keeps a shared machine's load out of the difference; the
// counters are medians of the iterations. render_alone_ms is the render of
// the same frame on this thread without the pipeline, for comparison; cpu_ms the processor time of all the threads per extra frame.
template <PixelFormatKind Kind>
void BM_RawPipelineOverhead(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const RawClip clip(Kind);
    vornel::EffectSession session(vornel::EffectSettings{Kind, {}, {}});
    const vornel::Frame input = PatternFrame(Kind);
    vornel::Frame output;
    std::filesystem::remove(clip.output);
    RunPipeline(clip, Kind, frames);  // warms the files
    std::vector<double> pipeline;
    std::vector<double> kernel;
    std::vector<double> overhead;
    std::vector<double> processor;
    std::vector<double> alone;
    for (auto _ : state) {
        std::filesystem::remove(clip.output);
        const std::clock_t longStart = std::clock();
        const RunTimes longRun = RunPipeline(clip, Kind, 2 * frames);
        const std::clock_t longEnd = std::clock();
        std::filesystem::remove(clip.output);
        const std::clock_t shortStart = std::clock();
        const RunTimes shortRun = RunPipeline(clip, Kind, frames);
        const std::clock_t shortEnd = std::clock();
        const auto aloneStart = std::chrono::steady_clock::now();
        for (int n = 0; n < frames; ++n) session.RenderInto(input, vornel::HostTime{n, 1, 24}, n, output);
        const std::chrono::duration<double> aloneTime = std::chrono::steady_clock::now() - aloneStart;
        const double extraWall = (longRun.wall - shortRun.wall) / frames;
        const double extraKernel = (longRun.render - shortRun.render) / frames;
        state.SetIterationTime(extraWall - extraKernel);
        pipeline.push_back(extraWall);
        kernel.push_back(extraKernel);
        overhead.push_back(extraWall - extraKernel);
        processor.push_back(static_cast<double>((longEnd - longStart) - (shortEnd - shortStart)) / CLOCKS_PER_SEC /
                            frames);
        alone.push_back(aloneTime.count() / frames);
    }
    const double medianKernel = Median(kernel);
    const double medianOverhead = Median(overhead);
    state.counters["pipeline_ms"] = 1e3 * Median(pipeline);
    state.counters["kernel_ms"] = 1e3 * medianKernel;
    state.counters["overhead_ms"] = 1e3 * medianOverhead;
    state.counters["overhead_pct"] = 100 * medianOverhead / medianKernel;
    state.counters["render_alone_ms"] = 1e3 * Median(alone);
    state.counters["cpu_ms"] = 1e3 * Median(processor);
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
        ->UseManualTime()->Iterations(7);

VORNEL_PIPELINE_BENCHMARKS(PixelFormatKind::ARGB8)
VORNEL_PIPELINE_BENCHMARKS(PixelFormatKind::ARGB16)
VORNEL_PIPELINE_BENCHMARKS(PixelFormatKind::BGRA8)
VORNEL_PIPELINE_BENCHMARKS(PixelFormatKind::BGRA32F)

BENCHMARK_MAIN();
