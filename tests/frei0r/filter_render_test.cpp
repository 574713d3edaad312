// Frames rendered by vornel.so, called through dlopen: the straight alpha of
// frei0r frames, the same pixels as `vornel render` of the same image, and
// no memory of earlier frames or of other instances.
#include "frei0r_library.h"
#include "host_test_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

using frei0r_test::Bytes;
using frei0r_test::Frei0rLibrary;
using frei0r_test::StraightTestFrame;

// Positions in the filter's parameter list, the index set_param_value takes. The params strings
// for ffmpeg in the host tests follow the same order: preset, frame rate, time scale, then the
// sliders from amount on.
constexpr int kPreset = 0;
constexpr int kFrameRate = 1;
constexpr int kTimeScale = 2;
constexpr int kAmount = 3;
constexpr int kColorBleed = 4;
constexpr int kSeed = 15;

// GoogleTest builds a new fixture for each test, so each one loads the filter again through
// filter_. Instances are locals of the test bodies and are destructed before filter_ closes the
// library.
class FilterRenderTest : public frei0r_test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test calls through
        // entry points that were not resolved.
        ASSERT_TRUE(filter_.loaded()) << filter_.error();
    }

    // Owns one filter instance and destructs it when it goes out of scope. Copying is deleted
    // because two owners would destruct the same handle twice; the library must outlive it, since
    // only a pointer to it is kept.
    struct Instance {
        Frei0rLibrary* filter;
        f0r_instance_t handle;
        Instance(Frei0rLibrary& library, unsigned width, unsigned height)
            : filter(&library), handle(library.construct(width, height)) {}
        ~Instance() {
            // Construction may give a null handle, which the tests assert on; there is nothing to
            // destruct then.
            if (handle != nullptr) filter->destruct(handle);
        }
        Instance(const Instance&) = delete;
        Instance& operator=(const Instance&) = delete;
        // frei0r passes a parameter value by address: for a number, the address of a double.
        void Set(int index, double value) { filter->set_param_value(handle, &value, index); }
        void Set(int index, const char* text) {
            // For a text the filter gets the address of a char pointer, one level more than the
            // text itself. The frei0r type is not const, hence the cast.
            f0r_param_string value = const_cast<char*>(text);
            filter->set_param_value(handle, &value, index);
        }
        Bytes Render(double time, const Bytes& input) {
            // The output starts as 0xEE bytes, so a pixel the filter leaves unwritten shows as a
            // mismatch; zeros could pass for a transparent pixel. It has the input's size, so the
            // input must be exactly width * height * 4 bytes.
            Bytes output(input.size(), 0xEE);
            filter->update(handle, time, reinterpret_cast<const std::uint32_t*>(input.data()),
                           reinterpret_cast<std::uint32_t*>(output.data()));
            return output;
        }
    };

    Frei0rLibrary filter_;
};

// One RGBA pixel as handed to the filter and as it must come back.
struct StraightPixel {
    std::array<std::uint8_t, 4> in;
    std::array<std::uint8_t, 4> out;
};

TEST_F(FilterRenderTest, AtZeroAmountEachPixelOnlyMakesTheTripThroughPremultipliedColour) {
    // round(c * a / 255) on the way in, round(p * 255 / a) on the way out, worked by hand.
    const StraightPixel cases[] = {
        {{200, 100, 50, 255}, {200, 100, 50, 255}},  // opaque: unchanged
        {{200, 100, 50, 0}, {0, 0, 0, 0}},           // transparent: no colour left
        {{200, 100, 50, 128}, {199, 100, 50, 128}},  // 100.39 -> 100 -> 199.2; 50.2 -> 50 -> 99.6; 25.1 -> 25 -> 49.8
        {{255, 1, 0, 1}, {255, 0, 0, 1}},            // 1 -> 1 -> 255; 0.004 -> 0
        {{77, 254, 128, 3}, {85, 255, 170, 3}},      // 0.91 -> 1 -> 85; 2.99 -> 3 -> 255; 1.506 -> 2 -> 170
    };
    constexpr unsigned kWidth = 8;
    constexpr unsigned kHeight = 8;
    Bytes frame(kWidth * kHeight * 4);
    // Pixel p takes case p % 5. With rows of 8 the cases shift from row to row (row 1 starts with
    // case 3), so each case occurs in different columns.
    for (std::size_t p = 0; p < kWidth * kHeight; ++p) std::memcpy(&frame[p * 4], cases[p % std::size(cases)].in.data(), 4);

    Instance instance(filter_, kWidth, kHeight);
    ASSERT_NE(instance.handle, nullptr);
    instance.Set(kAmount, 0.0);  // the minimum, 0 %
    const Bytes output = instance.Render(1.5, frame);
    for (std::size_t p = 0; p < kWidth * kHeight; ++p) {
        const StraightPixel& expected = cases[p % std::size(cases)];
        for (std::size_t c = 0; c < 4; ++c) {
            ASSERT_EQ(output[p * 4 + c], expected.out[c]) << "pixel " << p << " channel " << c;
        }
    }
}

// One look told in two ways: texts, numbers and time go to the filter, vornelTime and
// vornelSettings to the command line. A slider's 0 to 1 spans its range there, so 0.75 is
// COLOR_BLEED=150 of 200, 0.0007 is SEED=7 of 10000 and 0.7 is AMOUNT=70 of 100.
struct Look {
    const char* what;
    std::vector<std::pair<int, const char*>> texts;
    std::vector<std::pair<int, double>> numbers;  // 0 to 1
    double time;
    std::string vornelTime;
    std::vector<std::string> vornelSettings;
};

TEST_F(FilterRenderTest, RendersWhatVornelRendersFromTheSameImage) {
    constexpr int kWidth = 40;
    constexpr int kHeight = 24;
    const Bytes input = StraightTestFrame(kWidth, kHeight, 0);
    // VornelFrames opens its first input under the name in_001.png, so the file must be called
    // that.
    WritePng("in_001.png", input, kWidth, kHeight);

    // The times of both sides name the same frame: 0.12 s * 25 = 3, 2.0 s * 25 = 50, and 10010 /
    // 1001 = 10. Without a rate 1.2346 s rounds to 1235 ms, and with a time scale of 1000 the time
    // 480 is 0.48 s, frame 12.
    const Look looks[] = {
        {"preset by name at 25 frames a second, frame 3", {{kPreset, "Cinta danada"}, {kFrameRate, "25"}}, {}, 0.12,
         "3,1,25", {"--preset", "Cinta danada"}},
        {"preset by number and sliders over it", {{kPreset, "3"}, {kFrameRate, "25"}},
         {{kColorBleed, 0.75}, {kSeed, 0.0007}, {kAmount, 0.7}}, 2.0, "50,1,25",
         {"--preset", "3", "--set", "COLOR_BLEED=150", "--set", "SEED=7", "--set", "AMOUNT=70"}},
        {"30000/1001 frames a second, frame 10", {{kPreset, "Magenta"}, {kFrameRate, "30000/1001"}}, {},
         10 * 1001 / 30000.0, "10010,1001,30000", {"--preset", "Magenta"}},
        {"no frame rate: the frame number is the time in milliseconds", {}, {}, 1.2346, "1235,1,1000", {}},
        {"the time in milliseconds as ffmpeg passes it", {{kPreset, "Cine calido"}, {kTimeScale, "1000"}, {kFrameRate, "25"}},
         {}, 480, "12,1,25", {"--preset", "Cine calido"}},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        Instance instance(filter_, kWidth, kHeight);
        ASSERT_NE(instance.handle, nullptr);
        // Texts go in before numbers, so that in the second look the sliders are set on top of a
        // preset already chosen.
        for (const auto& [index, text] : look.texts) instance.Set(index, text);
        for (const auto& [index, value] : look.numbers) instance.Set(index, value);
        const Bytes filtered = instance.Render(look.time, input);
        // Just one frame is rendered, so the frame number the callback gets is ignored.
        const Bytes rendered = VornelFrames(1, [&](int) { return look.vornelTime; }, look.vornelSettings);
        ASSERT_EQ(filtered.size(), rendered.size());
        EXPECT_TRUE(filtered == rendered);
        // Guards the comparison above: two sides that both passed the image through untouched
        // would also be equal.
        EXPECT_FALSE(filtered == input) << "the look changed the frame";
    }
}

// Renders A, B, A with one instance and expects the first and last to match. At 25 frames a second
// 0.4 s is frame 10 and 0.44 s is frame 11.
TEST_F(FilterRenderTest, KeepsNothingFromOneFrameToTheNext) {
    constexpr unsigned kWidth = 32;
    constexpr unsigned kHeight = 16;
    const Bytes first = StraightTestFrame(kWidth, kHeight, 0);
    const Bytes second = StraightTestFrame(kWidth, kHeight, 1);

    Instance instance(filter_, kWidth, kHeight);
    ASSERT_NE(instance.handle, nullptr);
    instance.Set(kPreset, "Cinta danada");
    instance.Set(kFrameRate, "25");
    const Bytes before = instance.Render(0.4, first);
    const Bytes other = instance.Render(0.44, second);
    const Bytes again = instance.Render(0.4, first);
    EXPECT_TRUE(before == again) << "the frame in between left a trace";
    // The same picture under another frame number must differ; otherwise a filter that ignored the
    // time would pass the check above.
    EXPECT_FALSE(before == instance.Render(0.44, first)) << "the frame number changes the noise";
    EXPECT_TRUE(other == instance.Render(0.44, second));

    // A new instance, and a frame rendered into its own input, give the same pixels.
    Instance fresh(filter_, kWidth, kHeight);
    // Number 4 is the same preset as "Cinta danada", the fourth in the list, so choosing by number
    // on a new instance must give the earlier pixels.
    fresh.Set(kPreset, "4");
    fresh.Set(kFrameRate, "25");
    EXPECT_TRUE(fresh.Render(0.4, first) == before);
    // update overwrites this buffer, so it works on a copy and leaves the first frame as it was.
    Bytes inPlace = first;
    filter_.update(fresh.handle, 0.4, reinterpret_cast<const std::uint32_t*>(inPlace.data()),
                   reinterpret_cast<std::uint32_t*>(inPlace.data()));
    EXPECT_TRUE(inPlace == before);
}

// Feeds one instance an unusable time three times and a second instance the proper times of frames
// 0 to 2. Equal pixels show that the frames were numbered 0, 1, 2 on arrival.
TEST_F(FilterRenderTest, FramesWithoutAUsableTimeAreNamedOnceAndNumberedInTheOrderTheyArrive) {
    constexpr unsigned kWidth = 32;
    constexpr unsigned kHeight = 16;
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double time;
        const char* said;
    } cases[] = {
        {"ffmpeg's no time", -7.2e17, "vornel: the host passed the time -7.2e+17 (time_scale 1000)"},
        {"not a number", kNan, "the time nan (time_scale 1000)"},
        {"far beyond the clock", 1e16, "the time 1e+16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both instances are new for each case, because the message is expected again and the
        // numbering must start from 0 again.
        Instance usable(filter_, kWidth, kHeight);
        Instance unusable(filter_, kWidth, kHeight);
        for (Instance* instance : {&usable, &unusable}) {
            instance->Set(kPreset, "4");
            instance->Set(kFrameRate, "25");
            instance->Set(kTimeScale, "1000");
        }
        std::vector<Bytes> frames;
        // All three renders run inside one capture, so a message repeated for the second or third
        // frame would be seen.
        const std::string said = frei0r_test::CaptureStderr([&] {
            for (int k = 0; k < 3; ++k) frames.push_back(unusable.Render(c.time, StraightTestFrame(kWidth, kHeight, k)));
        });
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("numbered in the order they arrive, at 25 frames a second"), std::string::npos) << said;
        EXPECT_NE(said.find("setpts=N/FRAME_RATE/TB"), std::string::npos) << said;
        // Looks for a second message from one past the start of the first. If there is no first,
        // npos + 1 wraps to 0 and this check passes; the missing message is then caught by the
        // checks before it.
        EXPECT_EQ(said.find("vornel: the host passed", said.find("vornel: the host passed") + 1), std::string::npos)
            << "said once: " << said;
        for (int k = 0; k < 3; ++k) {
            // 40 ms a frame is 25 frames a second, so the time 40 * k with a time scale of 1000 is
            // frame k.
            EXPECT_TRUE(frames[static_cast<std::size_t>(k)] == usable.Render(40.0 * k, StraightTestFrame(kWidth, kHeight, k)))
                << "frame " << k;
        }
    }
}

// Renders four different looks one after another, then again at the same time, one instance per
// thread. State shared between instances would mix the looks and change the pixels.
TEST_F(FilterRenderTest, InstancesRenderSideBySideOnTheirOwnThreads) {
    constexpr unsigned kWidth = 48;
    constexpr unsigned kHeight = 24;
    constexpr int kThreads = 4;
    constexpr int kFrames = 3;
    const char* const presets[kThreads] = {"1", "Cinta danada", "Televisor CRT", "8"};

    // Each thread's frames, first rendered one instance after another.
    std::vector<std::vector<Bytes>> expected(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        Instance instance(filter_, kWidth, kHeight);
        instance.Set(kPreset, presets[t]);
        instance.Set(kFrameRate, "30");
        for (int k = 0; k < kFrames; ++k) expected[static_cast<std::size_t>(t)].push_back(instance.Render(k / 30.0, StraightTestFrame(kWidth, kHeight, k)));
    }

    // Sized before the threads start and not resized while they run. Each thread appends to its
    // own inner vector, so no lock is needed.
    std::vector<std::vector<Bytes>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; what is captured by
        // reference outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            Instance instance(filter_, kWidth, kHeight);
            instance.Set(kPreset, presets[t]);
            instance.Set(kFrameRate, "30");
            for (int k = 0; k < kFrames; ++k) got[static_cast<std::size_t>(t)].push_back(instance.Render(k / 30.0, StraightTestFrame(kWidth, kHeight, k)));
        });
    }
    // Joining comes before the comparison, so the results are complete when read. A std::thread
    // destroyed while still joinable would end the program.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kFrames; ++k) {
            EXPECT_TRUE(got[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)] ==
                        expected[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)])
                << "thread " << t << " frame " << k;
        }
    }
}

TEST_F(FilterRenderTest, OneInstanceServesSeveralThreadsAsMeltUsesIt) {
    // MLT sets the parameters of one instance and renders with it from each
    // of its frame threads at once.
    constexpr unsigned kWidth = 48;
    constexpr unsigned kHeight = 24;
    constexpr int kThreads = 4;
    constexpr int kFrames = 6;
    Instance instance(filter_, kWidth, kHeight);
    ASSERT_NE(instance.handle, nullptr);
    // Shared by the reference instance and the threads, so that both sides render with the same
    // settings.
    const auto configure = [](Instance& target) {
        target.Set(kPreset, "Televisor CRT");
        target.Set(kFrameRate, "25");
        target.Set(kColorBleed, 0.6);
    };
    // The reference frames come from an instance of their own, used by one thread.
    std::vector<Bytes> expected;
    {
        Instance alone(filter_, kWidth, kHeight);
        configure(alone);
        for (int k = 0; k < kFrames; ++k) expected.push_back(alone.Render(k / 25.0, StraightTestFrame(kWidth, kHeight, k)));
    }

    std::vector<std::vector<Bytes>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kFrames; ++k) {
                // Every thread sets the same values again before each frame, while others may be
                // rendering. A change that another thread could see half made, with the preset set
                // and the slider not yet, would show as a different frame.
                configure(instance);
                // The values read are not compared; the calls put the getters in the race beside
                // setting and rendering. The text pointer is not freed here.
                double read = 0;
                filter_.get_param_value(instance.handle, &read, kColorBleed);
                f0r_param_string preset = nullptr;
                filter_.get_param_value(instance.handle, &preset, kPreset);
                got[static_cast<std::size_t>(t)].push_back(instance.Render(k / 25.0, StraightTestFrame(kWidth, kHeight, k)));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kFrames; ++k) {
            // Every thread rendered all six frames, so each is held against the same reference
            // list.
            EXPECT_TRUE(got[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)] == expected[static_cast<std::size_t>(k)])
                << "thread " << t << " frame " << k;
        }
    }
}

}  // namespace
