// vornel: renders stills, clips and raw frames with the effect from the
// command line, acting itself as the effect's host.
#include "tools/command_line.h"
#include "tools/effect_catalog.h"
#include "tools/params_command.h"
#include "tools/render_command.h"
#include "tools/signal_cleanup.h"
#include "tools/tool_error.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <vector>

// Parses the arguments into one command, runs it and turns the outcome into an exit status: 0 on
// success, 2 for a UsageError, 1 for the other exceptions caught here. Error messages go to
// stderr, so they stay apart from the text a command prints to stdout.
int main(int argc, char** argv) {
    using namespace vornel;
    InstallCleanupOnSignals();
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        // The standard lets this return 0 when the core count is unknown; the parser is then given
        // 1.
        const unsigned cores = std::thread::hardware_concurrency();
        const CommandLine line = ParseCommandLine(args, cores > 0 ? static_cast<int>(cores) : 1);
        switch (line.command) {
            case Command::Help: std::fputs(kUsageText, stdout); break;
            case Command::Version: std::fputs(kVersionText, stdout); break;
            case Command::RenderHelp: std::fputs(kRenderUsageText, stdout); break;
            case Command::Params: std::fputs(DescribeParameters().c_str(), stdout); break;
            case Command::ParamsHelp: std::fputs(kParamsUsageText, stdout); break;
            case Command::AboutHelp: std::fputs(kAboutUsageText, stdout); break;
            case Command::About: std::printf("%s\n", ReadAboutText().c_str()); break;
            case Command::Render: RunRender(line.render); break;
        }
        // stdout is buffered, so a full disk or a failed write may only show at this flush.
        // Throwing inside the try turns that into status 1 instead of 0.
        if (std::fflush(stdout) != 0) throw ToolError("cannot write to standard output");
        return 0;
    } catch (const UsageError& error) {
        std::fprintf(stderr, "vornel: %s\n", error.what());
        return 2;
    } catch (const ToolError& error) {
        std::fprintf(stderr, "vornel: %s\n", error.what());
        return 1;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise take it.
        std::fprintf(stderr, "vornel: out of memory\n");
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vornel: %s\n", error.what());
        return 1;
    }
}
