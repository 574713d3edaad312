// The command line of `vornel`: which command, and for `render` its options,
// checked for form here (values against the effect's parameters later).
#pragma once

#include "render/pixel_format_kind.h"
#include "tools/value_parsing.h"

#include <optional>
#include <string>
#include <vector>

namespace vornel {

enum class Command { Help, Version, Render, RenderHelp, Params, ParamsHelp, About, AboutHelp };

struct RenderOptions {
    std::optional<std::string> input;  // none: the test card; "-": standard input
    std::string output;                // "-": standard output (raw frames)
    std::optional<std::string> preset;
    std::vector<std::string> settings;  // NAME=VALUE, in the order given
    std::optional<PixelFormatKind> format;
    std::optional<FrameSize> raw;
    std::optional<HostTime> time;
    std::optional<FrameRate> fps;
    std::optional<std::int64_t> start;
    std::optional<FrameSize> size;
    std::optional<std::int64_t> frames;
    std::optional<TimePoint> in;   // the first frame rendered
    std::optional<TimePoint> out;  // the last frame rendered
    std::optional<std::string> codec;   // checked against the container later
    std::optional<int> crf;
    std::optional<std::string> bitrate;
    bool overwrite = false;  // frames of an image sequence that exist already
    int jobs = 1;
    bool quiet = false;
};

struct CommandLine {
    Command command = Command::Help;
    RenderOptions render;
};

// Throws UsageError for anything malformed.
CommandLine ParseCommandLine(const std::vector<std::string>& args, int defaultJobs);

extern const char* const kUsageText;
extern const char* const kRenderUsageText;
extern const char* const kParamsUsageText;
extern const char* const kAboutUsageText;

// "vornel 0.1": the program and the project's version.
extern const char* const kVersionText;

}  // namespace vornel
