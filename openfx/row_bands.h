// A piece of work over rows 0 to rows-1, split into one band per host thread
// through the multithread suite, or done on the calling thread where the
// host has no suite, offers one thread or cannot start its threads. The
// bands do not depend on one another, so any split gives the same result.
#pragma once

#include "openfx/ofx_api.h"
#include "render/row_range.h"

#include <cstdint>
#include <functional>

// `work` returns kOfxStatOK or its failure; the first failure is returned. It
// must not throw.
OfxStatus RunInBands(const OfxMultiThreadSuiteV1* threads, std::int32_t rows,
                     const std::function<OfxStatus(RowRange)>& work);
