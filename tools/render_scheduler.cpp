#include "tools/render_scheduler.h"

#include "tools/tool_error.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vornel {

namespace {

// Renders one frame, adding its time to `renderNanoseconds` when that is set.
void RenderTimed(EffectSession& session, const Frame& input, const HostTime& time, std::int64_t frameNumber,
                 Frame& output, std::atomic<std::int64_t>* renderNanoseconds) {
    if (renderNanoseconds == nullptr) {
        session.RenderInto(input, time, frameNumber, output);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    session.RenderInto(input, time, frameNumber, output);
    const auto took = std::chrono::steady_clock::now() - start;
    renderNanoseconds->fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count(),
                                 std::memory_order_relaxed);
}

// A reader thread takes the frames from the source, the workers render them
// and the caller's thread writes them, so reading and writing overlap the
// renders even with one worker. Where the system refuses the reader, a worker
// with nothing to render reads, or the caller's thread while it waits for the
// next frame to write. One thread at a time reads, so frames are read in order
// and numbered as read; the workers render them in that order and the caller
// writes them in order. No more than `window` frames are read ahead of the
// last one written.
class WorkerPool {
public:
    // Starts up to `jobs` workers: as many as the system allows (a process or
    // thread limit may refuse some), possibly none.
    WorkerPool(FrameSource& source, const EffectSettings& settings, const ScheduleOptions& options, int jobs)
        : source_(source),
          settings_(settings),
          timing_(*options.timing),
          maxFrames_(options.maxFrames),
          firstFrame_(options.firstFrame),
          renderNanoseconds_(options.renderNanoseconds) {
        threads_.reserve(static_cast<std::size_t>(jobs));
        for (int i = 0; i < jobs; ++i) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        if (!threads_.empty()) {
            try {
                reader_ = std::thread([this] { Read(); });
            } catch (const std::system_error&) {
                // The others read in turn.
            }
        }
        // Frames in flight: enough to keep every worker busy while one frame
        // is written and the reader reads the next.
        std::lock_guard lock(mutex_);
        window_ = 2 * static_cast<std::int64_t>(threads_.size()) + (reader_.joinable() ? 1 : 0);
        othersRead_ = !reader_.joinable();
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
        if (reader_.joinable()) reader_.join();
    }

    // Waits for frame `number` and moves it into `frame`; false when the
    // source ended before it. Rethrows any failure of reading or rendering.
    bool Collect(std::int64_t number, Frame& frame) {
        std::unique_lock lock(mutex_);
        while (true) {
            if (error_) std::rethrow_exception(error_);
            if (const auto found = finished_.find(number); found != finished_.end()) {
                frame = std::move(found->second);
                finished_.erase(found);
                return true;
            }
            if (exhausted_ && number >= next_) return false;
            if (othersRead_ && MayRead()) {
                ReadNext(lock);
            } else {
                done_.wait(lock);
            }
        }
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
            std::unique_lock lock(mutex_);
            while (true) {
                wake_.wait(lock, [&] {
                    return stopping_ || error_ || !toRender_.empty() || (othersRead_ && MayRead()) || exhausted_;
                });
                if (stopping_ || error_) return;
                if (!toRender_.empty()) {
                    RenderNext(session, lock);
                } else if (othersRead_ && MayRead()) {
                    ReadNext(lock);
                } else if (exhausted_) {
                    return;  // every frame is read and taken
                }
            }
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                if (!error_) error_ = std::current_exception();
            }
            wake_.notify_all();
            done_.notify_all();
        }
    }

    void Read() {
        try {
            std::unique_lock lock(mutex_);
            while (true) {
                wake_.wait(lock, [&] { return stopping_ || error_ || exhausted_ || MayRead(); });
                if (stopping_ || error_ || exhausted_) return;
                ReadNext(lock);
            }
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                if (!error_) error_ = std::current_exception();
            }
            wake_.notify_all();
            done_.notify_all();
        }
    }

    // With the lock held: no thread is reading, and the next frame is within
    // the window.
    bool MayRead() const { return !reading_ && !exhausted_ && next_ - written_ < window_; }

    // Reads the next frame into the frames to render; called with the lock
    // held, which it releases while it reads.
    void ReadNext(std::unique_lock<std::mutex>& lock) {
        reading_ = true;
        const std::int64_t number = next_;
        Frame input = TakeSpare(spareInputs_);
        lock.unlock();
        bool got = false;
        try {
            got = ReadFrame(number, input);
        } catch (...) {
            lock.lock();
            reading_ = false;
            throw;
        }
        lock.lock();
        reading_ = false;
        if (got) {
            ++next_;
            toRender_.emplace_back(number, std::move(input));
        } else {
            exhausted_ = true;
            spareInputs_.push_back(std::move(input));
        }
        wake_.notify_all();
        done_.notify_all();
    }

    // Renders the first frame read and not yet taken; called with the lock
    // held, which it releases while it renders.
    void RenderNext(EffectSession& session, std::unique_lock<std::mutex>& lock) {
        auto [number, input] = std::move(toRender_.front());
        toRender_.pop_front();
        Frame output = TakeSpare(spareOutputs_);
        lock.unlock();
        RenderTimed(session, input, timing_.HostTimeOf(firstFrame_ + number), firstFrame_ + number, output,
                    renderNanoseconds_);
        lock.lock();
        finished_.emplace(number, std::move(output));
        spareInputs_.push_back(std::move(input));
        done_.notify_all();
        wake_.notify_all();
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
    std::atomic<std::int64_t>* const renderNanoseconds_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a frame to render or to read, or stop, for the workers
    std::condition_variable done_;  // a frame finished or read, the end or an error, for the caller
    std::int64_t window_ = 0;       // set once the threads are started
    bool othersRead_ = false;       // no reader thread: workers and the caller read
    std::int64_t next_ = 0;         // the number of the next frame to read
    std::int64_t written_ = 0;
    bool reading_ = false;          // a thread is reading from the source
    bool exhausted_ = false;        // the source has no frame `next_`
    std::deque<std::pair<std::int64_t, Frame>> toRender_;  // read, in order, not yet taken by a worker
    std::map<std::int64_t, Frame> finished_;
    std::vector<Frame> spareInputs_;
    std::vector<Frame> spareOutputs_;
    std::exception_ptr error_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;  // last, so they start after everything else
    std::thread reader_;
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
        RenderTimed(session, input, options.timing->HostTimeOf(number), number, output, options.renderNanoseconds);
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
