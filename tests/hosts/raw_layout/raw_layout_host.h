// A host that trusts nothing of the plug-in's declarations: every record it
// hands the effect is a byte buffer of the host's size with its fields at the
// hosts' offsets (record_layout.h), and every callback and suite function sits
// in its own slot and reports by name when it is called where it should not
// be. It drives all five commands as After Effects and as Premiere Pro and
// checks afterwards that the effect wrote only the fields it owns.
#pragma once

#include <cstdint>
#include <string>

namespace raw_layout {

// The effect's entry point as the host's loader sees it: plain pointers.
using RawEffectMain = std::int32_t (*)(std::int32_t cmd, void* in_data, void* out_data, void** params,
                                       void* output, void* extra);

// Runs the commands; each rendered frame is written to `outputDirectory` as
// "<look>-<layout>.vframe", the test hosts' frame file. Returns the
// number of failed checks, each printed as it fails.
int RunRawLayoutHost(RawEffectMain effectMain, const std::string& outputDirectory);

}  // namespace raw_layout
