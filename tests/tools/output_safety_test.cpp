// Where the output goes: a symbolic link is followed and its target replaced,
// a device, FIFO or standard output is written in place and never replaced, a
// write that fails (a full device, a file past its size limit) is an error
// with nothing left behind, and an output that is the input is refused.
#include "tool_test_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tool_test {
namespace {

// A small test-card still; `out` is where it goes.
std::vector<std::string> CardTo(const std::string& out) { return {"render", "--size", "48x32", "--preset", "4", "-o", out}; }

// Three raw frames of the card's size, and the arguments that render them.
std::vector<std::uint8_t> RawClip() {
    std::vector<std::uint8_t> bytes(3 * 48 * 32 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + (i >> 7));
    return bytes;
}
std::vector<std::string> RawTo(const std::string& out) {
    return {"render", "in.raw", "--raw", "48x32", "--format", "bgra8", "-o", out};
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class OutputSafetyTest : public ToolTest {
protected:
    // What the tool writes into a plain new file for `args` (CardTo/RawTo).
    std::vector<std::uint8_t> Expected(const std::vector<std::string>& args) {
        const auto run = Vornel(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        auto bytes = ReadFile(args.back());
        std::filesystem::remove(dir_ / args.back());
        return bytes;
    }
};

struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> what it points at, made in order
    const char* target;                                      // the file finally written
    bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SymbolicLinkTest : public OutputSafetyTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SymbolicLinkTest, IsFollowedAndItsTargetReplaced) {
    const LinkCase& c = GetParam();
    const auto expected = Expected(CardTo("plain.png"));
    std::filesystem::create_directory(dir_ / "real");
    if (c.targetExists) WriteFile(c.target, {'o', 'l', 'd'});
    for (const auto& [link, to] : c.links) {
        const std::string pointsAt = to.starts_with("@") ? PathOf(to.substr(1)) : to;  // "@" marks an absolute path
        std::filesystem::create_symlink(pointsAt, dir_ / link);
    }

    const auto run = Vornel(CardTo("out.png"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& link : c.links) EXPECT_TRUE(IsLink(PathOf(link.first))) << link.first << " was replaced";
    EXPECT_TRUE(ReadFile(c.target) == expected) << "the link's target does not hold the output";
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

const LinkCase kLinkCases[] = {
    {"BesideIt", {{"out.png", "real.png"}}, "real.png", true},
    {"IntoAFolder", {{"out.png", "real/target.png"}}, "real/target.png", true},
    {"Absolute", {{"out.png", "@real/target.png"}}, "real/target.png", true},
    // A link in a folder points relative to that folder.
    {"ChainOfLinks", {{"real/hop.png", "target.png"}, {"out.png", "real/hop.png"}}, "real/target.png", true},
    {"ToNothingYet", {{"out.png", "real/new.png"}}, "real/new.png", false},
};

INSTANTIATE_TEST_SUITE_P(Links, SymbolicLinkTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(OutputSafetyTest, LinkLoopIsAnErrorNotAHang) {
    std::filesystem::create_symlink("b.png", dir_ / "a.png");
    std::filesystem::create_symlink("a.png", dir_ / "b.png");
    const auto run = Vornel(CardTo("a.png"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write 'a.png'"), std::string::npos) << run.err;
    EXPECT_TRUE(IsLink(PathOf("a.png")) && IsLink(PathOf("b.png")));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A FIFO takes a still (copied in when complete) and raw frames (as they
// come), and stays a FIFO.
TEST_F(OutputSafetyTest, FifoIsWrittenInPlace) {
    WriteFile("in.raw", RawClip());
    for (const auto& args : {CardTo("pipe.png"), RawTo("pipe.raw")}) {
        const std::string name = args.back();
        SCOPED_TRACE(name);
        auto plain = args;
        plain.back() = "plain" + name.substr(4);
        const auto expected = Expected(plain);
        ASSERT_EQ(::mkfifo(PathOf(name).c_str(), 0600), 0);
        std::vector<std::uint8_t> received;
        std::thread reader([&] {
            const int fd = ::open(PathOf(name).c_str(), O_RDONLY);
            char chunk[4096];
            for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) received.insert(received.end(), chunk, chunk + n);
            ::close(fd);
        });
        RunOptions options;
        options.extraEnvironment = {"TMPDIR=" + dir_.string()};
        const auto run = Vornel(args, options);
        reader.join();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(received == expected) << "the FIFO's reader got other bytes";
        struct stat info {};
        ASSERT_EQ(::lstat(PathOf(name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        std::filesystem::remove(dir_ / name);
    }
}

TEST_F(OutputSafetyTest, DevStdoutIsWrittenInPlace) {
    // Raw frames by the device's own name; a still through a link named like an image.
    WriteFile("in.raw", RawClip());
    const auto expectedFrames = Expected(RawTo("plain.raw"));
    const auto frames = Vornel(RawTo("/dev/stdout"));
    EXPECT_EQ(frames.exitCode, 0) << frames.err;
    EXPECT_TRUE(frames.out == expectedFrames);

    const auto expectedStill = Expected(CardTo("plain.png"));
    std::filesystem::create_symlink("/dev/stdout", dir_ / "stdout.png");
    const auto still = Vornel(CardTo("stdout.png"));
    EXPECT_EQ(still.exitCode, 0) << still.err;
    EXPECT_TRUE(still.out == expectedStill);
    EXPECT_TRUE(IsLink(PathOf("stdout.png")));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// Devices are written in place. The tool is given a name in the test's
// folder with an extension to choose the format by. As root the device is
// bound over a file of that name inside a private mount namespace, so a tool
// that replaced it could touch nothing of the system's /dev (a rename onto a
// mount point fails); as another user the name is a link to the device in
// /dev, which is out of that user's reach anyway.
struct DeviceCase {
    const char* name;
    const char* device;
    const char* output;  // its name in the test's folder, as the tool is given it
    bool raw;
    bool succeeds;
    const char* message;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class DeviceTest : public OutputSafetyTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceTest, IsWrittenInPlaceAndAFullOneIsAnError) {
    const DeviceCase& c = GetParam();
    RunOptions options;
    const std::string output = c.output;
    const std::string device = std::string("/dev/") + c.device;
    if (geteuid() == 0) {
        if (!PrivateMountsAvailable()) GTEST_SKIP() << "as root without private mount namespaces: devices left alone";
        WriteFile(output, {});
        options.mounts = {{device, PathOf(output), "", ""}};
    } else {
        std::filesystem::create_symlink(device, dir_ / output);
    }
    std::filesystem::create_directory(dir_ / "tmp");
    options.extraEnvironment = {"TMPDIR=" + PathOf("tmp")};
    WriteFile("in.raw", RawClip());
    const auto before = FileNames();

    const std::string frames = output.ends_with(".png") ? "1" : "3";
    const auto run =
        Vornel(c.raw ? RawTo(output) : std::vector<std::string>{"render", "--size", "48x32", "--frames", frames, "-o", output},
               options);
    if (c.succeeds) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
    } else {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    }
    EXPECT_EQ(FileNames(), before);
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp")) << "a temporary file was left behind";
}

const DeviceCase kDeviceCases[] = {
    {"RawFramesIntoNull", "null", "null.raw", true, true, ""},
    {"ClipIntoNull", "null", "null.mp4", false, true, ""},
    {"RawFramesIntoFull", "full", "full.raw", true, false, "No space left on device"},
    {"ClipIntoFull", "full", "full.mp4", false, false, "No space left on device"},
    {"StillIntoFull", "full", "full.png", false, false, "No space left on device"},
};

INSTANTIATE_TEST_SUITE_P(Devices, DeviceTest, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A file that may not grow further fails like a full disk, at whichever
// write, flush or close it shows: an error, and no file left.
struct LimitCase {
    const char* output;
    const char* message;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.output; }

class FileSizeLimitTest : public OutputSafetyTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FileSizeLimitTest, IsAnErrorWithNothingLeft) {
    const LimitCase& c = GetParam();
    const std::string output = c.output;
    WriteFile("in.raw", std::vector<std::uint8_t>(30 * 256 * 160 * 4, 0x5a));
    const auto before = FileNames();
    RunOptions options;
    options.limits = {{RLIMIT_FSIZE, 16 * 1024}};
    const std::vector<std::string> args =
        output.ends_with(".raw") ? std::vector<std::string>{"render", "in.raw", "--raw", "256x160", "--format", "argb8", "-o", output}
                                 : std::vector<std::string>{"render", "--size", "256x160", "--frames",
                                                            output.ends_with(".mp4") ? "30" : "1", "-o", output};
    const auto run = Vornel(args, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    EXPECT_EQ(FileNames(), before);
}

const LimitCase kLimitCases[] = {
    {"out.png", "File too large"},
    {"out.exr", "cannot write 'out.exr'"},
    {"out.tif", "cannot write 'out.tif'"},
    {"out.raw", "File too large"},
    {"out.mp4", "ffmpeg could not encode 'out.mp4'"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, FileSizeLimitTest, ::testing::ValuesIn(kLimitCases), [](const auto& test) {
    std::string name = test.param.output;
    name[3] = '_';
    return name;
});

// However the input is named, an output that is the same file is refused
// before anything is written, and the input stays as it was.
struct SameFileCase {
    const char* name;
    const char* input;
    const char* output;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

class OutputOverInputTest : public OutputSafetyTest, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(OutputOverInputTest, IsRefused) {
    const SameFileCase& c = GetParam();
    ASSERT_EQ(Vornel(CardTo("in.png")).exitCode, 0);
    WriteFile("in.raw", RawClip());
    std::filesystem::create_directory(dir_ / "sub");
    std::filesystem::create_symlink("in.png", dir_ / "link.png");
    std::filesystem::create_hard_link(dir_ / "in.png", dir_ / "hard.png");
    const auto image = ReadFile("in.png");
    const auto raw = ReadFile("in.raw");
    const auto before = FileNames();

    const std::string input = std::string(c.input).starts_with("@") ? PathOf(c.input + 1) : c.input;
    const std::string output = std::string(c.output).starts_with("@") ? PathOf(c.output + 1) : c.output;
    std::vector<std::string> args{"render", input, "-o", output};
    if (input.ends_with(".raw")) args.insert(args.end(), {"--raw", "48x32", "--format", "argb8"});
    const auto run = Vornel(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("is the input"), std::string::npos) << run.err;
    EXPECT_TRUE(ReadFile("in.png") == image);
    EXPECT_TRUE(ReadFile("in.raw") == raw);
    EXPECT_EQ(FileNames(), before);
}

const SameFileCase kSameFileCases[] = {
    {"SameName", "in.png", "in.png"},
    {"DotSlash", "in.png", "./in.png"},
    {"ThroughAFolder", "in.png", "sub/../in.png"},
    {"Absolute", "in.png", "@in.png"},
    {"SymbolicLink", "in.png", "link.png"},
    {"LinkAsInput", "link.png", "in.png"},
    {"HardLink", "in.png", "hard.png"},
    {"RawFrames", "in.raw", "./in.raw"},
};

INSTANTIATE_TEST_SUITE_P(Spellings, OutputOverInputTest, ::testing::ValuesIn(kSameFileCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tool_test
