// The frame rate and time scale texts as people write them, and how the
// filter reads them back.
#include "frei0r/control_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using vornel_frei0r::FrameRateText;
using vornel_frei0r::ParseFrameRateText;
using vornel_frei0r::ParseTimeScaleText;
using vornel_frei0r::TimeScaleText;

// Feeds tables of texts to the frame rate and time scale parsers, and passes what they accept to
// the matching formatter, whose output must equal the row's second text. Refused texts must give
// an empty result. The time scale table runs after a request for a German numeric locale.
struct TextCase {
    const char* given;
    const char* readBack;  // null: refused
};

TEST(ControlTextTest, FrameRatesAreFractionsDecimalsOrZero) {
    // The limit of 1000 applies to the value, not the numerator: 2000/2 passes and 2001/2 does
    // not. Accepted fractions come back reduced, so 50/2 gives 25.
    const TextCase cases[] = {
        {"25", "25"},           {"30000/1001", "30000/1001"}, {"29.97", "30000/1001"}, {"23.976", "24000/1001"},
        {"59.94", "60000/1001"}, {"50/2", "25"},              {"12.5", "25/2"},        {" 24 ", "24"},
        {"0", "0"},             {"0.0", "0"},                 {"1000", "1000"},        {"2000/2", "1000"},
        {"1001", nullptr},      {"2001/2", nullptr},          {"-25", nullptr},        {"25fps", nullptr},
        {"", nullptr},          {"nan", nullptr},             {"inf", nullptr},        {"1/0", nullptr},
        {"0/5", nullptr},       {"25/", nullptr},             {"/25", nullptr},        {"29,97", nullptr},
    };
    for (const TextCase& c : cases) {
        const auto choice = ParseFrameRateText(c.given);
        if (c.readBack == nullptr) {
            // The streamed text is evaluated only when the expectation fails, so an empty choice
            // is not dereferenced here.
            EXPECT_FALSE(choice) << "'" << c.given << "' read as " << FrameRateText(*choice);
        } else {
            ASSERT_TRUE(choice) << "'" << c.given << "'";
            EXPECT_EQ(FrameRateText(*choice), c.readBack) << "'" << c.given << "'";
        }
    }
}

TEST(ControlTextTest, TimeScalesArePositiveNumbersWhateverTheLocale) {
    // MLT may run with a locale whose decimal point is a comma.
    const char* before = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // "0,5" must be refused even where the comma is the decimal point.
    const TextCase cases[] = {
        {"1", "1"},       {"1000", "1000"}, {"0.001", "0.001"}, {"1000000", "1000000"},
        {"0", nullptr},   {"-1", nullptr},  {"1e7", nullptr},   {"0,5", nullptr},
        {"abc", nullptr}, {"", nullptr},
    };
    for (const TextCase& c : cases) {
        const auto scale = ParseTimeScaleText(c.given);
        if (c.readBack == nullptr) {
            EXPECT_FALSE(scale) << "'" << c.given << "'";
        } else {
            ASSERT_TRUE(scale) << "'" << c.given << "'";
            EXPECT_EQ(TimeScaleText(*scale), c.readBack);
        }
    }
    // The locale belongs to the whole process and would carry over into later tests. A null result
    // means the request changed nothing.
    if (before != nullptr) std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
