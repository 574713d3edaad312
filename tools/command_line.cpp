/*
 * Turns the program's arguments into a CommandLine that says which command to run and, for render,
 * with which options. ParseCommandLine chooses by the first argument and hands the rest of a
 * render call to ParseRender, which reads the options through a table of handlers and then checks
 * which of them go together. Bad input is thrown as UsageError, with the option or command named
 * in the message. The usage texts are plain constants kept beside the parser, and nothing ties the
 * two together, so a change to an option needs both.
 */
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

// The counts of parameters and presets are typed in by hand and must follow the effect when it
// changes. UsageTest expects each command's help to begin with "usage: vornel " and the command's
// name.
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

// VORNEL_VERSION is joined at compile time, so it must be defined as a string literal. UsageTest
// expects exactly one line.
const char* const kVersionText = "vornel " VORNEL_VERSION "\n";

// Options that take a value are handled in the withValue table of ParseRender, the others directly
// in its loop. The defaults named here are descriptions only; apart from the number of jobs,
// ParseRender leaves an option that was not given as RenderOptions starts it.
const char* const kRenderUsageText =
    "usage: vornel render [INPUT] -o OUTPUT [options]\n"
    "\n"
    "INPUT is a still image (PNG, TIFF, OpenEXR, JPEG, DPX, ...), a video or an\n"
    "image sequence (frame_%04d.png, when no file has that very name) read by\n"
    "ffmpeg, or raw frames with --raw ('-' reads standard input). Without INPUT\n"
    "the built-in test card is rendered. After '--' every argument is an input.\n"
    "OUTPUT's extension chooses the format: an image (PNG, TIFF, OpenEXR, DPX,\n"
    "JPEG, ...), an image sequence (frame_%04d.exr), a video (the input's audio and\n"
    "colour tags kept) or, with --raw, raw frames ('-' writes standard output).\n"
    "\n"
    "  container    codecs for --codec (the default first)\n"
    "  .mp4         h264, h265\n"
    "  .m4v         h264\n"
    "  .mov         h264 (prores4444 when the input has alpha), h265, prores,\n"
    "               prores4444, dnxhr\n"
    "  .mkv         h264, h265, ffv1\n"
    "  .mxf         dnxhr\n"
    "\n"
    "prores is ProRes 422 HQ, prores4444 keeps alpha, dnxhr is DNxHR HQ (HQX for\n"
    "deeper input), ffv1 is lossless RGB with alpha. h264 (CRF 18) and h265 (CRF\n"
    "20) take --crf or --bitrate; the others drop alpha, showing the picture over\n"
    "black.\n"
    "\n"
    "The output appears only once it is complete; a device or FIFO is\n"
    "written in place, a symbolic link's target is replaced, and the input itself\n"
    "is never overwritten. A clip keeps its size (odd sides in 4:4:4) and each\n"
    "frame its own time (frames off one rate: .mp4, .mov and .mkv only). An image\n"
    "sequence is numbered as the input's frames (from --start, or the range's\n"
    "first); each frame appears whole, and frames that exist already are only\n"
    "replaced with --overwrite.\n"
    "\n"
    "options:\n"
    "  -o, --output PATH       where to write the result\n"
    "  --preset N|NAME         one of the 8 presets: number, name or its start (crt)\n"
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
    "  --in POINT              the first frame rendered; POINT is a frame number (a\n"
    "                          sequence's own file number), seconds such as 4.5s, or a\n"
    "                          timecode HH:MM:SS:FF at the input's rate\n"
    "  --out POINT             the last frame rendered, included (or --frames N from --in)\n"
    "                          Each frame of a range has the time, and so the noise, it has\n"
    "                          in a render of the whole input; the audio follows the range.\n"
    "  --codec NAME            the video codec, from the table above\n"
    "  --crf N                 quality of h264 and h265, 0 to 51; lower is better and larger\n"
    "  --bitrate RATE          bits a second for h264 and h265 instead, such as 20M\n"
    "  --overwrite             replace frames of an image sequence that exist already\n"
    "  --jobs N                frames rendered at once (default: the number of cores)\n"
    "  -q, --quiet             no progress lines and no closing summary on standard error\n"
    "  -h, --help              this text\n";

namespace {

// A rate players and encoders take: from one frame an hour to 1000 a second.
// (ffmpeg refuses some rates outside with "Invalid argument" and writes
// others, which no player shows as meant.)
FrameRate ParsePlayableRate(const std::string& text, const std::string& name) {
    const FrameRate rate = ParseFrameRate(text, name);
    // Dividing as double keeps the fraction: 30000/1001 gives about 29.97, where integer division
    // would give 29.
    const double perSecond = static_cast<double>(rate.numerator) / static_cast<double>(rate.denominator);
    // Both ends are allowed: 1/3600 and 1000 pass, 1001 is refused.
    if (perSecond < 1.0 / 3600 || perSecond > 1000) {
        throw UsageError(name + ": " + text + " frames a second is outside 1/3600 to 1000");
    }
    return rate;
}

// "8M", "2500k", "12000000": bits a second as ffmpeg takes them.
std::string ParseBitrate(const std::string& text, const std::string& what) {
    // "2500k" becomes the digits "2500" and the unit 1000, and is returned as "2500000". A number
    // without a suffix keeps the unit 1 and loses no character.
    std::string digits = text;
    std::int64_t unit = 1;
    if (!digits.empty() && (digits.back() == 'k' || digits.back() == 'K')) unit = 1000;
    if (!digits.empty() && (digits.back() == 'm' || digits.back() == 'M')) unit = 1000000;
    if (unit > 1) digits.pop_back();
    // The cap on the number keeps the product within 64 bits: INT32_MAX times 1000000 is about
    // 2.1e15. It also means that a rate above 2147483647 has to be written with a suffix, such as
    // 5000M.
    const std::int64_t value = ParseInteger(digits, 1, INT32_MAX, what + " (bits a second, such as 8M or 2500k)");
    // The limits apply to the product, not to the digits: "9k" is 9000 and refused, "10k" is 10000
    // and accepted.
    if (value * unit < 10000 || value * unit > 10'000'000'000) {
        throw UsageError(what + ": " + text + " is outside 10k to 10000M bits a second");
    }
    return std::to_string(value * unit);
}

// Reads args from index first on. An option given twice keeps its last value, except --set, whose
// values are collected in order. Rules about combinations wait until every argument is read, so
// the order of the options does not matter. When help comes back true, the returned options are
// incomplete and unchecked and must not be used for a render.
RenderOptions ParseRender(const std::vector<std::string>& args, std::size_t first, int defaultJobs, bool& help) {
    RenderOptions options;
    options.jobs = defaultJobs;
    bool haveOutput = false;
    std::vector<std::string> positional;

    using Handler = std::function<void(const std::string& value, const std::string& name)>;
    // The handlers hold references to options and haveOutput, so the table must not outlive this
    // call. Each receives the option's name as well, to put it in its error message.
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
        {"--fps", [&](const std::string& v, const std::string& name) { options.fps = ParsePlayableRate(v, name); }},
        {"--start", [&](const std::string& v, const std::string& name) { options.start = ParseInteger(v, 0, INT32_MAX, name); }},
        {"--size", [&](const std::string& v, const std::string& name) { options.size = ParseFrameSize(v, name); }},
        {"--frames", [&](const std::string& v, const std::string& name) { options.frames = ParseInteger(v, 1, INT32_MAX, name); }},
        {"--codec", [&](const std::string& v, const std::string&) { options.codec = v; }},
        {"--crf", [&](const std::string& v, const std::string& name) { options.crf = static_cast<int>(ParseInteger(v, 0, 51, name)); }},
        {"--bitrate", [&](const std::string& v, const std::string& name) { options.bitrate = ParseBitrate(v, name); }},
        {"--in", [&](const std::string& v, const std::string& name) { options.in = ParseTimePoint(v, name); }},
        {"--out", [&](const std::string& v, const std::string& name) { options.out = ParseTimePoint(v, name); }},
        {"--jobs", [&](const std::string& v, const std::string& name) { options.jobs = static_cast<int>(ParseInteger(v, 1, 1024, name)); }},
    };

    bool optionsEnded = false;
    for (std::size_t i = first; i < args.size(); ++i) {
        // A copy, because "-o" is rewritten below while args stays as it was.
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
        // Help ends the reading at once, so a missing output or a mistake further right is not
        // reported. A mistake further left has already been thrown.
        if (arg == "-h" || arg == "--help") {
            help = true;
            return options;
        }
        if (arg == "-q" || arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (arg == "--overwrite") {
            options.overwrite = true;
            continue;
        }
        // Only the separate form "-o PATH" is known: "-oPATH" and "-o=PATH" end up as unknown
        // options.
        if (arg == "-o") arg = "--output";
        // A lone "-" is no option but the name of standard input, so it falls through to the
        // inputs. A file whose name begins with a dash has to follow "--".
        if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            std::string name = arg;
            std::optional<std::string> value;
            // The first '=' splits the argument, so "--set=SEED=7" gives the name "--set" and the
            // value "SEED=7".
            if (const auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
            const auto handler = withValue.find(name);
            if (handler == withValue.end()) throw UsageError("unknown option '" + name + "'; 'vornel render --help' lists them");
            if (!value) {
                if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
                // The next argument is taken as the value whatever it looks like, which lets "-o
                // -" name standard output; it also means "--preset -q" looks for a preset called
                // "-q". Advancing i keeps the loop from reading the value a second time.
                value = args[++i];
            }
            handler->second(*value, name);
            continue;
        }
        positional.push_back(arg);
    }

    if (positional.size() > 1) throw UsageError("more than one input: '" + positional[0] + "' and '" + positional[1] + "'");
    if (!positional.empty()) options.input = positional[0];
    // An empty value, as in "--output=", counts as no output.
    if (!haveOutput || options.output.empty()) throw UsageError("no output: give one with -o OUTPUT");
    // --time already carries the first frame's time and the length of a frame, so a rate or a
    // first number beside it could contradict it.
    if (options.time && (options.fps || options.start)) throw UsageError("--time cannot be combined with --fps or --start");
    // --in is not part of this rule: it goes with either of the two, since both only say where the
    // range ends.
    if (options.out && options.frames) throw UsageError("--out and --frames both end the range: give one of them");
    if (options.size && options.input) throw UsageError("--size is for the test card, which is used without an input");
    // Raw frames carry no header, so the size has to come from --raw and the layout from --format.
    // Without --raw, neither standard stream can be used.
    if (options.raw) {
        if (!options.input) throw UsageError("--raw needs an input file, or '-' for standard input");
        if (!options.format) throw UsageError("--raw needs --format to say the frames' layout");
    } else {
        // An absent input is not equal to "-", so a test-card render passes this check.
        if (options.input == "-") throw UsageError("standard input can only be read as raw frames (--raw WxH)");
        if (options.output == "-") throw UsageError("standard output can only take raw frames (--raw WxH)");
    }
    return options;
}

}  // namespace

// args begins with the command, not with the program's name; defaultJobs is used when --jobs is
// not given. No arguments at all count as a request for help, not as an error.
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
    // Shared by the commands that take nothing but a help flag: "params" gives Params, "params
    // --help" gives ParamsHelp, and "params x" throws.
    const auto noArguments = [&](Command c, Command help) {
        if (args.size() > 1 && args[1] != "-h" && args[1] != "--help") {
            throw UsageError("'" + command + "' takes no arguments");
        }
        // Reached with a second argument only if that is a help flag, so this refuses whatever
        // follows it, as in "params -h x".
        if (args.size() > 2) throw UsageError("'" + command + " " + args[1] + "' takes no arguments");
        return args.size() > 1 ? help : c;
    };
    if (command == "render") {
        bool help = false;
        // Index 1 skips the word "render" itself.
        line.render = ParseRender(args, 1, defaultJobs, help);
        // With help asked for, line.render is only partly filled, and the command is what tells
        // the caller to leave it alone.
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
