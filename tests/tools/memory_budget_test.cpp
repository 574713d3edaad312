// How many frames may be rendered at once in the memory there is, and the
// one-line refusal when not even one fits. Figures worked out by hand.
#include "tools/memory_budget.h"
#include "tools/tool_error.h"

#include <gtest/gtest.h>

namespace vornel {
namespace {

// 64 bits wide, so products such as 24 * kGiB do not overflow.
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct BudgetCase {
    const char* name;
    int requested;
    // Braced as the part needed once, then the part needed again for each job.
    MemoryNeed need;
    std::uint64_t available;
    int jobs;  // 0: refused
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class MemoryBudgetTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(MemoryBudgetTest, FitsTheJobsOrRefuses) {
    const BudgetCase& c = GetParam();
    if (c.jobs > 0) {
        EXPECT_EQ(JobsWithinMemory(c.requested, c.need, c.available, "rendering"), c.jobs);
    } else {
        EXPECT_THROW(JobsWithinMemory(c.requested, c.need, c.available, "rendering"), ToolError);
    }
}

// Sizes sit on the edges: ExactlyOne leaves (2 - 1) / 1 = 1 job, OneJobTooBig (2 - 1) / 2 = 0.
// Taking 3 GiB from 2 would wrap in unsigned arithmetic, and a per-job need of zero must not be
// divided by.
const BudgetCase kCases[] = {
    {"AllFit", 8, {kGiB, kGiB}, 16 * kGiB, 8},
    {"ReducedToFit", 8, {kGiB, 2 * kGiB}, 8 * kGiB, 3},  // (8 - 1) / 2
    {"ExactlyOne", 8, {kGiB, kGiB}, 2 * kGiB, 1},
    {"FixedPartAloneTooBig", 1, {3 * kGiB, 1}, 2 * kGiB, 0},
    {"OneJobTooBig", 4, {kGiB, 2 * kGiB}, 2 * kGiB, 0},
    {"NothingAvailable", 1, {1, 1}, 0, 0},
    {"NoPerJobNeed", 5, {kGiB, 0}, 2 * kGiB, 5},
};

INSTANTIATE_TEST_SUITE_P(Budgets, MemoryBudgetTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(MemoryBudgetTest, RefusalSaysWhatIsNeededAndWhatThereIs) {
    try {
        // The message counts the fixed part and one job, 24 + 20 = 44 GiB, not all four requested.
        // Multiplying by 43 before halving keeps 21.5 GiB exact in integers.
        JobsWithinMemory(4, {24 * kGiB, 20 * kGiB}, kGiB * 43 / 2, "rendering 'big.png' as 32768x32768 argb8 frames");
        FAIL() << "no refusal";
    } catch (const ToolError& error) {
        EXPECT_STREQ(error.what(), "rendering 'big.png' as 32768x32768 argb8 frames needs 44.0 GiB, 21.5 GiB available");
    }
}

}  // namespace
}  // namespace vornel
