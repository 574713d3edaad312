/*
 * Reports a broken invariant on stderr and aborts, adding a description from the innermost
 * FailureContext. Contexts nest through one shared function, so they must end in reverse order of
 * creation.
 */
#include "fuzz/fuzz_check.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

std::function<std::string()>& Context() {
    static std::function<std::string()> context;
    return context;
}

void PrintContext() {
    // The description is built only on failure, so whatever it captures must outlive its context.
    // Calling an empty std::function would throw.
    if (Context()) std::fprintf(stderr, "while running: %s\n", Context()().c_str());
}

}  // namespace

FailureContext::FailureContext(std::function<std::string()> describe)
    : previous_(std::exchange(Context(), std::move(describe))) {}

FailureContext::~FailureContext() { Context() = std::move(previous_); }

void FuzzFailure(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    PrintContext();
    std::abort();
}

void FuzzFailureValues(const char* file, int line, const char* what, std::int64_t actual,
                       std::int64_t expected) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s (got %lld, expected %lld)\n", file, line, what,
                 static_cast<long long>(actual), static_cast<long long>(expected));
    PrintContext();
    std::abort();
}
