#include "tools/render_scheduler.h"

#include "tools/tool_error.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vornel {

HostTime FrameTime(const HostTime& first, std::int64_t n) {
    const std::int64_t current = static_cast<std::int64_t>(first.current) + n * static_cast<std::int64_t>(first.step);
    if (current < INT32_MIN || current > INT32_MAX) {
        throw ToolError("frame " + std::to_string(n) + " lies at host time " + std::to_string(current) +
                        ", beyond the 32-bit range a host can express");
    }
    return {static_cast<std::int32_t>(current), first.step, first.scale};
}

int UsableJobs(int jobs, std::size_t frameBytes) {
    constexpr std::size_t kBudget = std::size_t{3} << 30;
    // Each thread holds an input and an output buffer of its session, and
    // about three frames per thread are queued, rendering or waiting to be written.
    const std::size_t perJob = 5 * (frameBytes > 0 ? frameBytes : 1);
    const auto fitting = static_cast<std::int64_t>(kBudget / perJob);
    return static_cast<int>(std::clamp<std::int64_t>(fitting, 1, jobs < 1 ? 1 : jobs));
}

namespace {

class WorkerPool {
public:
    WorkerPool(const EffectSettings& settings, const HostTime& first, int jobs) : settings_(settings), first_(first) {
        for (int i = 0; i < jobs; ++i) threads_.emplace_back([this] { Work(); });
    }

    ~WorkerPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& thread : threads_) thread.join();
    }

    void Submit(std::int64_t number, Frame input) {
        {
            std::lock_guard lock(mutex_);
            pending_.emplace_back(number, std::move(input));
        }
        wake_.notify_one();
    }

    // Waits for frame `number` (or for any failure, which it rethrows).
    Frame Collect(std::int64_t number) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return error_ || finished_.count(number); });
        if (error_) std::rethrow_exception(error_);
        Frame frame = std::move(finished_.at(number));
        finished_.erase(number);
        return frame;
    }

private:
    void Work() {
        try {
            EffectSession session(settings_);
            while (true) {
                std::pair<std::int64_t, Frame> job;
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
                    if (stopping_) return;
                    job = std::move(pending_.front());
                    pending_.pop_front();
                }
                Frame output = session.Render(job.second, FrameTime(first_, job.first), job.first);
                {
                    std::lock_guard lock(mutex_);
                    finished_.emplace(job.first, std::move(output));
                }
                done_.notify_all();
            }
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                if (!error_) error_ = std::current_exception();
            }
            done_.notify_all();
        }
    }

    const EffectSettings settings_;
    const HostTime first_;
    std::mutex mutex_;
    std::condition_variable wake_;  // work or stop for the workers
    std::condition_variable done_;  // a finished frame or an error for the caller
    std::deque<std::pair<std::int64_t, Frame>> pending_;
    std::map<std::int64_t, Frame> finished_;
    std::exception_ptr error_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;  // last, so they start after everything else
};

}  // namespace

std::int64_t RenderFrames(FrameSource& source, FrameSink& sink, const EffectSettings& settings,
                          const ScheduleOptions& options, Progress& progress) {
    const int jobs = UsableJobs(options.jobs, options.frameBytes);
    WorkerPool pool(settings, options.firstFrame, jobs);
    // Frames in flight: enough to keep every thread busy while one is written.
    const std::int64_t window = 2 * static_cast<std::int64_t>(jobs);
    std::int64_t submitted = 0;
    std::int64_t written = 0;
    bool exhausted = false;
    while (true) {
        while (!exhausted && submitted - written < window) {
            if (options.maxFrames && submitted >= *options.maxFrames) {
                exhausted = true;
                break;
            }
            Frame input;
            if (!source.Next(input)) {
                exhausted = true;
                break;
            }
            FrameTime(options.firstFrame, submitted);  // refuse an unreachable time before rendering
            pool.Submit(submitted++, std::move(input));
        }
        if (written == submitted) break;
        sink.Write(pool.Collect(written++));
        progress.FrameDone();
    }
    return written;
}

}  // namespace vornel
