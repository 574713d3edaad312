// Under the system's limits: a thread limit means fewer workers (or a clear
// error), never an abort; a frame that cannot fit in memory is refused with
// one line before it is allocated; and the ffmpeg children die with the tool
// even when it is killed outright.
#include "tool_test_fixture.h"

#include "tools/memory_budget.h"

#include <OpenImageIO/imageio.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tool_test {
namespace {

// A user of this test alone. A process limit counts every process of the
// user across the machine: under a shared user (nobody) another test, or
// another build's tests, would use up part of the limit meanwhile and the
// smallest working limit found here would no longer hold a moment later.
uid_t UserOfThisTestAlone() {
    // Root in a user namespace can only become users mapped into it.
    const uid_t wanted = 3'000'000 + static_cast<uid_t>(::getpid() % 1'000'000);
    std::ifstream map("/proc/self/uid_map");
    std::uint64_t inside = 0, outside = 0, count = 0;
    while (map >> inside >> outside >> count) {
        if (wanted >= inside && wanted - inside < count) return wanted;
    }
    return kNobody;
}

class ThreadLimitTest : public ToolTest {
protected:
    // As root the limit would not bind: runs are made as another user then.
    // No leak check in the sanitizer build: it needs a thread of its own at exit.
    RunOptions Limited(rlim_t processes) const {
        RunOptions options;
        if (geteuid() == 0) options.user = user_;
        options.limits = {{RLIMIT_NPROC, processes}};
        options.extraEnvironment = {"ASAN_OPTIONS=detect_leaks=0"};
        return options;
    }

    // The smallest process limit under which vornel starts at all: its
    // libraries start threads of their own before main, which no program can
    // survive failing. Limits only grow more permissive upwards.
    std::optional<rlim_t> SmallestWorkingLimit() const {
        const auto starts = [&](rlim_t n) { return Vornel({"about"}, Limited(n)).exitCode == 0; };
        rlim_t high = 1;
        while (!starts(high)) {
            if (high >= (rlim_t{1} << 16)) return std::nullopt;
            high *= 2;
        }
        rlim_t low = high / 2;  // fails, or 0
        while (high - low > 1) {
            const rlim_t middle = (low + high) / 2;
            (starts(middle) ? high : low) = middle;
        }
        return high;
    }

    const uid_t user_ = UserOfThisTestAlone();
};

TEST_F(ThreadLimitTest, ManyJobsUnderALimitMeanFewerWorkersAndTheSameFrames) {
    std::vector<std::uint8_t> clip(12 * 40 * 24 * 4);
    for (std::size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<std::uint8_t>(i * 13 + (i >> 9));
    WriteFile("in.raw", clip);
    const std::vector<std::string> raw{"render", "in.raw", "--raw", "40x24", "--format", "argb8", "--preset", "4"};
    const std::vector<std::string> card{"render", "--size", "40x24", "--preset", "4"};
    const auto with = [](std::vector<std::string> args, std::initializer_list<std::string> more) {
        args.insert(args.end(), more);
        return args;
    };
    ASSERT_EQ(Vornel(with(raw, {"--jobs", "1", "-o", "one.raw"})).exitCode, 0);
    ASSERT_EQ(Vornel(with(card, {"--jobs", "1", "-o", "one.png"})).exitCode, 0);
    OpenToEveryone();

    const auto smallest = SmallestWorkingLimit();
    if (!smallest) GTEST_SKIP() << "vornel does not start under any process limit here";
    // At the smallest limit no worker can start; a little above it, a few.
    for (const rlim_t headroom : {rlim_t{0}, rlim_t{2}}) {
        SCOPED_TRACE("process limit " + std::to_string(*smallest + headroom));
        const RunOptions options = Limited(*smallest + headroom);
        const auto frames = Vornel(with(raw, {"--jobs", "200", "-o", "many.raw"}), options);
        EXPECT_EQ(frames.exitCode, 0) << frames.err;
        EXPECT_TRUE(ReadFile("many.raw") == ReadFile("one.raw"));
        const auto still = Vornel(with(card, {"--jobs", "200", "-o", "many.png"}), options);
        EXPECT_EQ(still.exitCode, 0) << still.err;
        EXPECT_TRUE(ReadFile("many.png") == ReadFile("one.png"));
        // A clip needs ffmpeg, which may not start at all: then a clear error.
        const auto video = Vornel(with(card, {"--jobs", "200", "--frames", "3", "-o", "many.mp4"}), options);
        EXPECT_TRUE(video.exitCode == 0 || video.exitCode == 1) << "exit " << video.exitCode << ": " << video.err;
        if (video.exitCode == 1) {
            EXPECT_EQ(video.err.find('\n'), video.err.size() - 1) << "not one line: " << video.err;
        }
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        std::filesystem::remove(dir_ / "many.mp4");
    }
}

// A PNG of a few dozen bytes whose header declares `side` x `side` pixels:
// a real 1x1 file with the size in its header changed (and the header's
// checksum made right again).
std::vector<std::uint8_t> PngDeclaring(const std::string& path, int side, OIIO::TypeDesc type) {
    {
        auto out = OIIO::ImageOutput::create(path);
        const std::vector<std::uint16_t> pixel(4, 0);
        out->open(path, OIIO::ImageSpec(1, 1, 4, type));
        out->write_image(OIIO::TypeDesc::UINT16, pixel.data());
        out->close();
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Signature (8), then the IHDR chunk: length (4), "IHDR", width, height, ..., CRC.
    for (const int at : {16, 20}) {
        for (int b = 0; b < 4; ++b) png[static_cast<std::size_t>(at + b)] = static_cast<std::uint8_t>(side >> (24 - 8 * b));
    }
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int b = 0; b < 4; ++b) png[static_cast<std::size_t>(29 + b)] = static_cast<std::uint8_t>(crc >> (24 - 8 * b));
    return png;
}

// "vornel: rendering 'huge.png' as 32768x32768 FORMAT frames needs N GiB, M GiB available", one line.
bool IsMemoryRefusal(const std::string& err, const std::string& format, const std::string& size = "32768x32768") {
    const std::string start = "vornel: rendering 'huge.png' as " + size + " " + format + " frames needs ";
    if (!err.starts_with(start) || !err.ends_with(" GiB available\n") || err.find('\n') != err.size() - 1) return false;
    // What lies between: "N GiB, M", two decimal numbers.
    const std::string middle = err.substr(start.size(), err.size() - start.size() - std::string(" GiB available\n").size());
    const auto comma = middle.find(" GiB, ");
    const auto isNumber = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
    };
    return comma != std::string::npos && isNumber(middle.substr(0, comma)) && isNumber(middle.substr(comma + 6));
}

using MemoryLimitTest = ToolTest;

TEST_F(MemoryLimitTest, FrameThatCannotFitIsRefusedBeforeItIsAllocated) {
    for (const OIIO::TypeDesc type : {OIIO::TypeDesc::UINT8, OIIO::TypeDesc::UINT16}) {
        SCOPED_TRACE(type.c_str());
        WriteFile("huge.png", PngDeclaring(PathOf("huge.png"), 32768, type));
        // 32768 x 32768 frames of 4 or 8 GiB, several of them at once.
        const std::uint64_t frame = std::uint64_t{32768} * 32768 * 4 * type.size();
        RunOptions options;
        if (!kAddressSanitizer) {
            // The same answer on any machine: 6 GiB of address space at most.
            options.limits = {{RLIMIT_AS, rlim_t{6} << 30}};
        } else if (vornel::AvailableMemory() > 10 * frame) {
            GTEST_SKIP() << "this machine could take the frames, and the sanitizer build cannot run with less address space";
        }
        const auto before = FileNames();
        const auto run = Vornel({"render", "huge.png", "-o", "out.png", "--jobs", "4"}, options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(IsMemoryRefusal(run.err, type == OIIO::TypeDesc::UINT8 ? "argb8" : "argb16")) << run.err;
        EXPECT_EQ(FileNames(), before);
        EXPECT_LT(run.maxResidentKiB, 512 * 1024) << "the frames were taken before the refusal";
    }
}

// The encoding ffmpeg's memory is part of the need: for a 3840x2160 H.264
// clip it is several times the render's own buffers.
TEST_F(MemoryLimitTest, NeedOfAClipCountsTheEncoder) {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer build cannot run with less address space";
    RunOptions options;
    options.limits = {{RLIMIT_AS, rlim_t{2} << 30}};
    const auto run = Vornel({"render", "--size", "3840x2160", "--frames", "2", "--jobs", "1", "-o", "out.mp4"}, options);
    EXPECT_EQ(run.exitCode, 1);
    const std::string start = "vornel: rendering 3840x2160 argb8 frames needs ";
    ASSERT_TRUE(run.err.starts_with(start)) << run.err;
    EXPECT_GE(std::stod(run.err.substr(start.size())), 3.4) << run.err;
    EXPECT_FALSE(Exists("out.mp4"));
}

// A header may claim far more pixels than its file holds: the read fails on
// the first rows, before the memory the header claims is taken.
TEST_F(MemoryLimitTest, LyingHeaderFailsBeforeItsPixelsAreTaken) {
    // 8000 x 8000: a frame of 256 MiB, whose buffers fit in most machines' memory.
    WriteFile("huge.png", PngDeclaring(PathOf("huge.png"), 8000, OIIO::TypeDesc::UINT8));
    const auto run = Vornel({"render", "huge.png", "-o", "out.png", "--jobs", "1"});
    EXPECT_EQ(run.exitCode, 1);
    if (IsMemoryRefusal(run.err, "argb8", "8000x8000")) GTEST_SKIP() << "too little memory free to try the read";
    EXPECT_TRUE(ToolMessage(run.err).starts_with("vornel: cannot read 'huge.png': ")) << run.err;
    EXPECT_FALSE(Exists("out.png"));
    EXPECT_LT(run.maxResidentKiB, 256 * 1024) << "the claimed pixels were taken before the read failed";
}

// The ffmpeg processes of a killed vornel: this test process takes them in
// as a subreaper, so it can wait for them itself.
class KilledToolTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        ToolTest::TearDown();
    }
};

// Children of `parent` that run `program`, from /proc.
std::vector<pid_t> ChildrenRunning(pid_t parent, const std::string& program) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process may end between the listing and the read, and reading the
        // stat of a process that has gone fails (ESRCH), which the stream
        // reports by throwing: such a process is no child of anyone's.
        std::string stat;
        try {
            std::ifstream in(entry.path() / "stat");
            stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            continue;
        }
        // "pid (comm) state ppid ...", where comm may hold anything.
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && stat.substr(open + 1, close - open - 1) == program) children.push_back(std::stoi(name));
    }
    return children;
}

TEST_F(KilledToolTest, FfmpegDiesWithVornel) {
    const std::string tool = VornelPath();
    const std::string folder = dir_.string();
    const pid_t vornel = ::fork();
    if (vornel == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execl(tool.c_str(), tool.c_str(), "render", "--size", "160x120", "--frames", "100000", "-o", "long.mp4",
                "-q", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(vornel, 0);
    // Patience for a slow (sanitizer) build; not a measure of speed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<pid_t> encoders;
    while (encoders.empty() && std::chrono::steady_clock::now() < deadline) {
        encoders = ChildrenRunning(vornel, "ffmpeg");
        if (encoders.empty()) ::usleep(20'000);
    }
    ::kill(vornel, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(vornel, &status, 0), vornel);
    ASSERT_FALSE(encoders.empty()) << "vornel never started ffmpeg";

    for (const pid_t encoder : encoders) {
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            const pid_t got = ::waitpid(encoder, &status, WNOHANG);
            ended = got == encoder;
            if (!ended) ::usleep(20'000);
        }
        if (!ended) ::kill(encoder, SIGKILL), ::waitpid(encoder, &status, 0);
        EXPECT_TRUE(ended) << "ffmpeg " << encoder << " lived on after vornel was killed";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "ffmpeg ended otherwise: " << status;
    }
}

}  // namespace
}  // namespace tool_test
