// Reading and writing the host's property sets through its property suite,
// with the answers a missing or malformed property gives.
#pragma once

#include "openfx/ofx_api.h"

#include <array>
#include <optional>
#include <string_view>

class Properties {
public:
    Properties(const OfxPropertySuiteV1& suite, OfxPropertySetHandle set) : suite_(suite), set_(set) {}

    bool valid() const { return set_ != nullptr; }

    // Nothing when the set lacks the property or the host refuses.
    std::optional<std::string_view> String(const char* name, int index = 0) const;
    std::optional<int> Int(const char* name, int index = 0) const;
    std::optional<double> Double(const char* name, int index = 0) const;
    std::optional<void*> Pointer(const char* name, int index = 0) const;
    std::optional<std::array<int, 4>> Ints4(const char* name) const;
    std::optional<std::array<double, 2>> Doubles2(const char* name) const;

    // kOfxStatOK or the host's code.
    OfxStatus Set(const char* name, const char* value, int index = 0) const;
    OfxStatus Set(const char* name, int value, int index = 0) const;
    OfxStatus Set(const char* name, double value, int index = 0) const;
    OfxStatus SetDoubles(const char* name, const double* values, int count) const;

private:
    const OfxPropertySuiteV1& suite_;
    OfxPropertySetHandle set_;
};
