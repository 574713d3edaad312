// Invariant checks of the fuzz targets. A broken invariant prints what broke,
// and what the target said it was doing, and aborts, which libFuzzer reports
// as a crash and saves the input for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

[[noreturn]] void FuzzFailure(const char* file, int line, const char* what);
[[noreturn]] void FuzzFailureValues(const char* file, int line, const char* what, std::int64_t actual,
                                    std::int64_t expected);

// Describes the case being run, printed with a broken invariant; set for the
// life of the object.
class FailureContext {
public:
    explicit FailureContext(std::function<std::string()> describe);
    ~FailureContext();
    FailureContext(const FailureContext&) = delete;
    FailureContext& operator=(const FailureContext&) = delete;

private:
    std::function<std::string()> previous_;
};

#define FUZZ_CHECK(condition, what)                                        \
    do {                                                                   \
        if (!(condition)) FuzzFailure(__FILE__, __LINE__, what);           \
    } while (false)

#define FUZZ_CHECK_EQ(actual, expected, what)                                                      \
    do {                                                                                           \
        const auto fuzzActual = (actual);                                                          \
        const auto fuzzExpected = (expected);                                                      \
        if (!(fuzzActual == fuzzExpected)) {                                                       \
            FuzzFailureValues(__FILE__, __LINE__, what, static_cast<std::int64_t>(fuzzActual),     \
                              static_cast<std::int64_t>(fuzzExpected));                            \
        }                                                                                          \
    } while (false)
