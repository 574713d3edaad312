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

// The workers read the frames as well as render them: one worker at a time
// takes the next frame from the source, so frames are read in order and
// numbered as read, while the caller's thread only writes them, in order. No
// more than `window` frames are read ahead of the last one written.
class WorkerPool {
public:
    // Starts up to `jobs` workers: as many as the system allows (a process or
    // thread limit may refuse some), possibly none.
    WorkerPool(FrameSource& source, const EffectSettings& settings, const ScheduleOptions& options, int jobs)
        : source_(source),
          settings_(settings),
          timing_(*options.timing),
          maxFrames_(options.maxFrames),
          firstFrame_(options.firstFrame) {
        threads_.reserve(static_cast<std::size_t>(jobs));
        for (int i = 0; i < jobs; ++i) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        // Frames in flight: enough to keep every thread busy while one is written.
        std::lock_guard lock(mutex_);
        window_ = 2 * static_cast<std::int64_t>(threads_.size());
        wake_.notify_all();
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

    // Waits for frame `number` and moves it into `frame`; false when the
    // source ended before it. Rethrows any failure of reading or rendering.
    bool Collect(std::int64_t number, Frame& frame) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return error_ || finished_.count(number) || (exhausted_ && number >= next_); });
        if (error_) std::rethrow_exception(error_);
        if (!finished_.count(number)) return false;
        frame = std::move(finished_.at(number));
        finished_.erase(number);
        return true;
    }

    // The caller has written the frame it collected last; its buffer goes
    // back to the workers.
    void Written(Frame frame) {
        {
            std::lock_guard lock(mutex_);
            ++written_;
            spareOutputs_.push_back(std::move(frame));
        }
        wake_.notify_all();
    }

private:
    void Work() {
        try {
            EffectSession session(settings_);
            while (true) {
                std::int64_t number = 0;
                Frame input;
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [&] {
                        return stopping_ || error_ || exhausted_ || (!reading_ && next_ - written_ < window_);
                    });
                    if (stopping_ || error_ || exhausted_) return;
                    reading_ = true;
                    number = next_;
                    input = TakeSpare(spareInputs_);
                }
                const bool got = ReadFrame(number, input);
                {
                    std::lock_guard lock(mutex_);
                    reading_ = false;
                    if (got) {
                        ++next_;
                    } else {
                        exhausted_ = true;
                    }
                }
                wake_.notify_all();
                if (!got) {
                    done_.notify_all();
                    return;
                }
                Frame output;
                {
                    std::lock_guard lock(mutex_);
                    output = TakeSpare(spareOutputs_);
                }
                session.RenderInto(input, timing_.HostTimeOf(firstFrame_ + number), firstFrame_ + number, output);
                {
                    std::lock_guard lock(mutex_);
                    finished_.emplace(number, std::move(output));
                    spareInputs_.push_back(std::move(input));
                }
                done_.notify_all();
            }
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                if (!error_) error_ = std::current_exception();
                reading_ = false;
            }
            wake_.notify_all();
            done_.notify_all();
        }
    }

    // Frame `number` from the source, if there is one and it is wanted; a
    // time the clock cannot reach is refused before the frame is rendered.
    bool ReadFrame(std::int64_t number, Frame& input) {
        if (maxFrames_ && number >= *maxFrames_) return false;
        if (!source_.Next(input)) return false;
        timing_.HostTimeOf(firstFrame_ + number);
        return true;
    }

    // Frames are passed round rather than allocated for each one: a frame of
    // a few megabytes costs the system page faults and clearing every time.
    static Frame TakeSpare(std::vector<Frame>& spares) {
        if (spares.empty()) return Frame();
        Frame frame = std::move(spares.back());
        spares.pop_back();
        return frame;
    }

    FrameSource& source_;
    const EffectSettings settings_;
    const FrameTiming& timing_;
    const std::optional<std::int64_t> maxFrames_;
    const std::int64_t firstFrame_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a frame may be read, or stop, for the workers
    std::condition_variable done_;  // a finished frame, the end or an error, for the caller
    std::int64_t window_ = 0;       // set once the workers are started
    std::int64_t next_ = 0;         // the number of the next frame to read
    std::int64_t written_ = 0;
    bool reading_ = false;          // a worker is reading from the source
    bool exhausted_ = false;        // the source has no frame `next_`
    std::map<std::int64_t, Frame> finished_;
    std::vector<Frame> spareInputs_;
    std::vector<Frame> spareOutputs_;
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
    Frame output;
    while (!(options.maxFrames && written >= *options.maxFrames) && source.Next(input)) {
        const std::int64_t number = options.firstFrame + written;
        session.RenderInto(input, options.timing->HostTimeOf(number), number, output);
        sink.Write(output);
        ++written;
        progress.FrameDone();
    }
    return written;
}

}  // namespace

std::int64_t RenderFrames(FrameSource& source, FrameSink& sink, const EffectSettings& settings,
                          const ScheduleOptions& options, Progress& progress) {
    WorkerPool pool(source, settings, options, std::max(options.jobs, 1));
    if (pool.workers() == 0) return RenderOnThisThread(source, sink, settings, options, progress);
    std::int64_t written = 0;
    Frame output;
    while (pool.Collect(written, output)) {
        sink.Write(output);
        ++written;
        progress.FrameDone();
        pool.Written(std::move(output));
    }
    return written;
}

}  // namespace vornel
