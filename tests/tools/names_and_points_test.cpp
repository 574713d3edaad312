// The texts a user types for a range and for an image sequence's names:
// points in a clip, and frame numbers in output names.
#include "tools/sequence_output.h"
#include "tools/tool_error.h"
#include "tools/value_parsing.h"

#include <gtest/gtest.h>

namespace vornel {
namespace {

TEST(TimePointTest, ReadsFramesSecondsAndTimecode) {
    using Kind = TimePoint::Kind;
    // The form of the text alone picks the kind: a bare whole number is a frame, a trailing s or S
    // means seconds, four colon-separated fields are a timecode.
    EXPECT_EQ(ParseTimePoint("100", "--in").kind, Kind::Frame);
    EXPECT_EQ(ParseTimePoint("100", "--in").frame, 100);
    EXPECT_EQ(ParseTimePoint("4.5s", "--in").kind, Kind::Seconds);
    EXPECT_EQ(ParseTimePoint("4.5s", "--in").seconds, 4.5);
    EXPECT_EQ(ParseTimePoint("12S", "--in").seconds, 12.0);
    const TimePoint code = ParseTimePoint("01:02:03:04", "--in");
    EXPECT_EQ(code.kind, Kind::Timecode);
    EXPECT_EQ(code.hours, 1);
    EXPECT_EQ(code.minutes, 2);
    EXPECT_EQ(code.secondsPart, 3);
    EXPECT_EQ(code.frames, 4);
}

TEST(TimePointTest, RefusesWhatIsNoPoint) {
    // Among these, "4.5" is a fraction without its s, "00:00:01" lacks a field, 60 minutes is out
    // of range, and "3 " shows that the whole text must match, trailing space included.
    for (const char* text : {"", "-3", "4.5", "s", "-1s", "1e3s", "1:2", "00:00:01", "00:60:00:00", "00:00:01;02",
                             "ten", "3 "}) {
        EXPECT_THROW(ParseTimePoint(text, "--in"), UsageError) << "'" << text << "'";
    }
}

TEST(SequencePatternTest, NumbersFramesAndKeepsOtherPercentSigns) {
    // The width is a minimum, so 123456 keeps its six digits under %04d. Padding is with zeros
    // even for %4d, where printf would use spaces. A doubled percent sign becomes one, and %s
    // stays as typed.
    const struct {
        const char* pattern;
        std::int64_t number;
        const char* name;
    } cases[] = {
        {"frame_%04d.exr", 7, "frame_0007.exr"},
        {"frame_%04d.exr", 123456, "frame_123456.exr"},
        {"f%d.png", 12, "f12.png"},
        {"100%%_%03d.png", 5, "100%_005.png"},
        {"50%s_%02d.tif", 3, "50%s_03.tif"},
        {"out/%4d.dpx", 9, "out/0009.dpx"},
    };
    for (const auto& c : cases) {
        const auto pattern = SequencePattern::Parse(c.pattern);
        // Must stop the test here, since the next line dereferences the result.
        ASSERT_TRUE(pattern) << c.pattern;
        EXPECT_EQ(pattern->NameOf(c.number), c.name) << c.pattern;
    }
    // No place for a number gives an empty result, not an error; two places throw.
    EXPECT_FALSE(SequencePattern::Parse("still.png"));
    EXPECT_FALSE(SequencePattern::Parse("100%%.png"));
    EXPECT_THROW(SequencePattern::Parse("a_%02d_%02d.png"), UsageError);
}

}  // namespace
}  // namespace vornel
