#include "openfx/row_bands.h"

#include <atomic>

namespace {

struct Bands {
    const std::function<OfxStatus(RowRange)>* work;
    std::int32_t rows;
    std::atomic<OfxStatus> failure{kOfxStatOK};
};

// Band `index` of `count`: rows index*rows/count up to (index+1)*rows/count.
RowRange BandOf(unsigned int index, unsigned int count, std::int32_t rows) {
    const auto edge = [&](unsigned int k) {
        return static_cast<std::int32_t>(static_cast<std::int64_t>(rows) * k / count);
    };
    return {edge(index), edge(index + 1)};
}

extern "C" void RunBand(unsigned int threadIndex, unsigned int threadMax, void* customArg) {
    auto& bands = *static_cast<Bands*>(customArg);
    if (threadMax == 0 || threadIndex >= threadMax) return;
    const OfxStatus status = (*bands.work)(BandOf(threadIndex, threadMax, bands.rows));
    OfxStatus none = kOfxStatOK;
    if (status != kOfxStatOK) bands.failure.compare_exchange_strong(none, status);
}

}  // namespace

OfxStatus RunInBands(const OfxMultiThreadSuiteV1* threads, std::int32_t rows,
                     const std::function<OfxStatus(RowRange)>& work) {
    if (rows <= 0) return kOfxStatOK;
    unsigned int cpus = 1;
    if (threads != nullptr && threads->multiThreadNumCPUs(&cpus) != kOfxStatOK) cpus = 1;
    const unsigned int count = cpus < static_cast<unsigned int>(rows) ? cpus : static_cast<unsigned int>(rows);
    if (threads == nullptr || count <= 1) return work({0, rows});

    Bands bands{&work, rows};
    if (threads->multiThread(&RunBand, count, &bands) != kOfxStatOK) {
        // The host could not run its threads (or is inside multiThread
        // already): the same rows on this thread give the same result.
        return work({0, rows});
    }
    return bands.failure.load();
}
