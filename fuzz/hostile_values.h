// Values a careless or hostile host might put into the fields the effect reads:
// slider values from the registered default to NaN, infinities, denormals and
// numbers far beyond any range; popup values of any integer; host error codes.
#pragma once

#include "fuzz/fuzz_input.h"
#include "plugin/host_api.h"
#include "plugin/param_table.h"

// Reads one slider field (a mode byte and eight payload bytes) and returns the
// value to store in the slider's 64-bit record.
double HostileSliderValue(FuzzInput& input, const ParamRow& slider);

// Reads a mode byte and four payload bytes.
A_long HostilePopupValue(FuzzInput& input);

// A host's own error code from four payload bytes; never 0, which would mean
// success.
PF_Err HostErrorCode(std::int32_t raw);
