// Collects the outcome of the test host's checks: every failure is printed at
// once with what was expected, and the count decides the exit code.
#pragma once

#include <string>
#include <type_traits>

namespace host_checks {

class CheckLog {
public:
    // Prints "FAIL <what>" and counts it unless `ok`; returns `ok`.
    bool Check(bool ok, const std::string& what);
    bool Fail(const std::string& what) { return Check(false, what); }
    // Equality of two printable values, reported with both; `expected` is
    // converted to the type of `actual`.
    template <typename T>
    bool Equal(const T& actual, const std::type_identity_t<T>& expected, const std::string& what) {
        if (actual == expected) return true;
        return Fail(what + ": got " + Text(actual) + ", expected " + Text(expected));
    }

    // A line of progress on standard output.
    void Step(const std::string& what) const;

    int failures() const { return failures_; }

    static std::string Text(const std::string& value) { return "\"" + value + "\""; }
    static std::string Text(const char* value) { return value ? Text(std::string(value)) : "null"; }
    static std::string Text(long long value) { return std::to_string(value); }
    static std::string Text(int value) { return std::to_string(value); }
    static std::string Text(unsigned value) { return std::to_string(value); }
    static std::string Text(unsigned long value) { return std::to_string(value); }
    static std::string Text(unsigned long long value) { return std::to_string(value); }
    static std::string Text(long value) { return std::to_string(value); }
    static std::string Text(double value);
    static std::string Text(float value) { return Text(static_cast<double>(value)); }
    static std::string Text(const void* value);
    static std::string Hex(unsigned long long value);

private:
    int failures_ = 0;
};

}  // namespace host_checks
