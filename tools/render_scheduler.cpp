#include "tools/render_scheduler.h"

#include "tools/tool_error.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vornel {

namespace {

class WorkerPool {
public:
    // Starts up to `jobs` workers: as many as the system allows (a process or
    // thread limit may refuse some), possibly none.
    WorkerPool(const EffectSettings& settings, const FrameTiming& timing, int jobs) : settings_(settings), timing_(timing) {
        threads_.reserve(static_cast<std::size_t>(jobs));
        for (int i = 0; i < jobs; ++i) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    int workers() const { return static_cast<int>(threads_.size()); }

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
                Frame output = session.Render(job.second, timing_.HostTimeOf(job.first), job.first);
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
    const FrameTiming& timing_;
    std::mutex mutex_;
    std::condition_variable wake_;  // work or stop for the workers
    std::condition_variable done_;  // a finished frame or an error for the caller
    std::deque<std::pair<std::int64_t, Frame>> pending_;
    std::map<std::int64_t, Frame> finished_;
    std::exception_ptr error_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;  // last, so they start after everything else
};

// Without any worker thread: one frame after another, on the caller's thread.
std::int64_t RenderOnThisThread(FrameSource& source, FrameSink& sink, const EffectSettings& settings,
                                const ScheduleOptions& options, Progress& progress) {
    EffectSession session(settings);
    std::int64_t written = 0;
    Frame input;
    while (!(options.maxFrames && written >= *options.maxFrames) && source.Next(input)) {
        sink.Write(session.Render(input, options.timing->HostTimeOf(written), written));
        ++written;
        progress.FrameDone();
    }
    return written;
}

}  // namespace

std::int64_t RenderFrames(FrameSource& source, FrameSink& sink, const EffectSettings& settings,
                          const ScheduleOptions& options, Progress& progress) {
    WorkerPool pool(settings, *options.timing, std::max(options.jobs, 1));
    if (pool.workers() == 0) return RenderOnThisThread(source, sink, settings, options, progress);
    // Frames in flight: enough to keep every thread busy while one is written.
    const std::int64_t window = 2 * static_cast<std::int64_t>(pool.workers());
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
            options.timing->HostTimeOf(submitted);  // refuse an unreachable time before rendering
            pool.Submit(submitted++, std::move(input));
        }
        if (written == submitted) break;
        sink.Write(pool.Collect(written++));
        progress.FrameDone();
    }
    return written;
}

}  // namespace vornel
