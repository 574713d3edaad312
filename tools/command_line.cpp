#include "tools/command_line.h"

#include "tools/frame.h"
#include "tools/tool_error.h"

#include <functional>
#include <map>

namespace vornel {

const char* const kUsageText =
    "usage: vornel <command> [options]\n"
    "\n"
    "Renders images, clips and raw frames with the Vornel Plugin effect, sending\n"
    "every frame through the effect's entry point as After Effects or Premiere Pro do.\n"
    "\n"
    "commands:\n"
    "  render [INPUT] -o OUTPUT [options]   render a still, a clip or raw frames\n"
    "  params                               list the parameters and the presets\n"
    "  about                                print the effect's about text\n"
    "\n"
    "'vornel render --help' describes the render options; 'vornel --version'\n"
    "prints the version.\n";

const char* const kParamsUsageText =
    "usage: vornel params\n"
    "\n"
    "Lists the effect's 40 parameters (identifier, label, range, default), the 8\n"
    "presets with the slider values each sets, and the frei0r filter's parameters.\n"
    "'vornel render --set NAME=VALUE' takes a slider's identifier; '--preset' a\n"
    "preset's number, its name, or the start of its name or of one of its words.\n";

const char* const kAboutUsageText =
    "usage: vornel about\n"
    "\n"
    "Prints the effect's about text, as the host shows it.\n";

const char* const kVersionText = "vornel " VORNEL_VERSION "\n";

const char* const kRenderUsageText =
    "usage: vornel render [INPUT] -o OUTPUT [options]\n"
    "\n"
    "INPUT is a still image (PNG, TIFF, OpenEXR, JPEG, DPX, ...), a video or an\n"
    "image sequence (frame_%04d.png, when no file has that very name) read by\n"
    "ffmpeg, or raw frames with --raw ('-' reads standard input). Without INPUT\n"
    "the built-in test card is rendered. After '--' every argument is an input.\n"
    "OUTPUT's extension chooses the format: an image, a video (H.264 in .mp4,\n"
    ".mov and .mkv, the input's audio kept) or, with --raw, raw frames ('-' writes\n"
    "standard output). It appears only once it is complete; a device or FIFO is\n"
    "written in place, a symbolic link's target is replaced, and the input itself\n"
    "is never overwritten. A clip keeps its size (odd sides in 4:4:4) and each\n"
    "frame its own time (frames off one rate: .mp4, .mov and .mkv only).\n"
    "\n"
    "options:\n"
    "  -o, --output PATH       where to write the result\n"
    "  --preset N|NAME         one of the 8 presets, by number or name\n"
    "  --set NAME=VALUE        set a slider after the preset (repeatable), e.g. SEED=7\n"
    "  --format FORMAT         argb8, argb16 (After Effects), bgra8, bgra32f (Premiere Pro);\n"
    "                          default from the input's depth\n"
    "  --raw WxH               raw frames in and out, in --format's layout\n"
    "  --time CUR,STEP,SCALE   host time of the first frame and of one frame (default 0,1,24)\n"
    "  --fps RATE              frame rate of a sequence or the test card, e.g. 25 or 30000/1001;\n"
    "                          for a clip, plays its frames at this one rate\n"
    "  --start N               number of the first frame of a sequence (default 0)\n"
    "  --size WxH              size of the test card (default 1920x1080)\n"
    "  --frames N              render at most N frames (the test card: N frames, default 1)\n"
    "  --jobs N                frames rendered at once (default: the number of cores)\n"
    "  -q, --quiet             no progress lines and no closing summary on standard error\n"
    "  -h, --help              this text\n";

namespace {

RenderOptions ParseRender(const std::vector<std::string>& args, std::size_t first, int defaultJobs, bool& help) {
    RenderOptions options;
    options.jobs = defaultJobs;
    bool haveOutput = false;
    std::vector<std::string> positional;

    using Handler = std::function<void(const std::string& value, const std::string& name)>;
    const std::map<std::string, Handler> withValue{
        {"--output", [&](const std::string& v, const std::string&) { options.output = v; haveOutput = true; }},
        {"--preset", [&](const std::string& v, const std::string&) { options.preset = v; }},
        {"--set", [&](const std::string& v, const std::string&) { options.settings.push_back(v); }},
        {"--format",
         [&](const std::string& v, const std::string& name) {
             options.format = FindFormat(v);
             if (!options.format) throw UsageError(name + ": unknown format '" + v + "'; use argb8, argb16, bgra8 or bgra32f");
         }},
        {"--raw", [&](const std::string& v, const std::string& name) { options.raw = ParseFrameSize(v, name); }},
        {"--time", [&](const std::string& v, const std::string& name) { options.time = ParseHostTime(v, name); }},
        {"--fps", [&](const std::string& v, const std::string& name) { options.fps = ParseFrameRate(v, name); }},
        {"--start", [&](const std::string& v, const std::string& name) { options.start = ParseInteger(v, 0, INT32_MAX, name); }},
        {"--size", [&](const std::string& v, const std::string& name) { options.size = ParseFrameSize(v, name); }},
        {"--frames", [&](const std::string& v, const std::string& name) { options.frames = ParseInteger(v, 1, INT32_MAX, name); }},
        {"--jobs", [&](const std::string& v, const std::string& name) { options.jobs = static_cast<int>(ParseInteger(v, 1, 1024, name)); }},
    };

    bool optionsEnded = false;
    for (std::size_t i = first; i < args.size(); ++i) {
        std::string arg = args[i];
        // After "--" every argument is an input, however it begins.
        if (optionsEnded) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            help = true;
            return options;
        }
        if (arg == "-q" || arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (arg == "-o") arg = "--output";
        if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            std::string name = arg;
            std::optional<std::string> value;
            if (const auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
            const auto handler = withValue.find(name);
            if (handler == withValue.end()) throw UsageError("unknown option '" + name + "'; 'vornel render --help' lists them");
            if (!value) {
                if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
                value = args[++i];
            }
            handler->second(*value, name);
            continue;
        }
        positional.push_back(arg);
    }

    if (positional.size() > 1) throw UsageError("more than one input: '" + positional[0] + "' and '" + positional[1] + "'");
    if (!positional.empty()) options.input = positional[0];
    if (!haveOutput || options.output.empty()) throw UsageError("no output: give one with -o OUTPUT");
    if (options.time && (options.fps || options.start)) throw UsageError("--time cannot be combined with --fps or --start");
    if (options.size && options.input) throw UsageError("--size is for the test card, which is used without an input");
    if (options.raw) {
        if (!options.input) throw UsageError("--raw needs an input file, or '-' for standard input");
        if (!options.format) throw UsageError("--raw needs --format to say the frames' layout");
    } else {
        if (options.input == "-") throw UsageError("standard input can only be read as raw frames (--raw WxH)");
        if (options.output == "-") throw UsageError("standard output can only take raw frames (--raw WxH)");
    }
    return options;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, int defaultJobs) {
    CommandLine line;
    if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        line.command = Command::Help;
        return line;
    }
    const std::string& command = args[0];
    if (command == "--version" || command == "-V") {
        if (args.size() > 1) throw UsageError("'" + command + "' takes no arguments");
        line.command = Command::Version;
        return line;
    }
    const auto noArguments = [&](Command c, Command help) {
        if (args.size() > 1 && args[1] != "-h" && args[1] != "--help") {
            throw UsageError("'" + command + "' takes no arguments");
        }
        if (args.size() > 2) throw UsageError("'" + command + " " + args[1] + "' takes no arguments");
        return args.size() > 1 ? help : c;
    };
    if (command == "render") {
        bool help = false;
        line.render = ParseRender(args, 1, defaultJobs, help);
        line.command = help ? Command::RenderHelp : Command::Render;
    } else if (command == "params") {
        line.command = noArguments(Command::Params, Command::ParamsHelp);
    } else if (command == "about") {
        line.command = noArguments(Command::About, Command::AboutHelp);
    } else {
        throw UsageError("unknown command '" + command + "'; 'vornel --help' lists them");
    }
    return line;
}

}  // namespace vornel
