/*
 * Wraps the property suite so that a null set or a refused call becomes an empty optional on
 * reading and an error status on writing. The getters let the host fill a local and hand it back
 * only on success, so a half-read value does not reach the caller. The suite is held by reference
 * and the set by handle, so both must stay valid while the object is in use.
 */
#include "openfx/properties.h"

// The view points at the characters the host returned, with no copy made, so use it before the
// host changes or frees them.
std::optional<std::string_view> Properties::String(const char* name, int index) const {
    char* value = nullptr;
    if (set_ == nullptr || suite_.propGetString(set_, name, index, &value) != kOfxStatOK || value == nullptr) {
        return std::nullopt;
    }
    return std::string_view(value);
}

std::optional<int> Properties::Int(const char* name, int index) const {
    int value = 0;
    if (set_ == nullptr || suite_.propGetInt(set_, name, index, &value) != kOfxStatOK) return std::nullopt;
    return value;
}

std::optional<double> Properties::Double(const char* name, int index) const {
    double value = 0;
    if (set_ == nullptr || suite_.propGetDouble(set_, name, index, &value) != kOfxStatOK) return std::nullopt;
    return value;
}

// A property holding a null pointer gives a filled optional containing null, unlike a missing one,
// so callers need to check both.
std::optional<void*> Properties::Pointer(const char* name, int index) const {
    void* value = nullptr;
    if (set_ == nullptr || suite_.propGetPointer(set_, name, index, &value) != kOfxStatOK) return std::nullopt;
    return value;
}

std::optional<std::array<int, 4>> Properties::Ints4(const char* name) const {
    std::array<int, 4> values{};
    if (set_ == nullptr || suite_.propGetIntN(set_, name, 4, values.data()) != kOfxStatOK) return std::nullopt;
    return values;
}

std::optional<std::array<double, 2>> Properties::Doubles2(const char* name) const {
    std::array<double, 2> values{};
    if (set_ == nullptr || suite_.propGetDoubleN(set_, name, 2, values.data()) != kOfxStatOK) return std::nullopt;
    return values;
}

OfxStatus Properties::Set(const char* name, const char* value, int index) const {
    return set_ == nullptr ? kOfxStatErrBadHandle : suite_.propSetString(set_, name, index, value);
}

OfxStatus Properties::Set(const char* name, int value, int index) const {
    return set_ == nullptr ? kOfxStatErrBadHandle : suite_.propSetInt(set_, name, index, value);
}

OfxStatus Properties::Set(const char* name, double value, int index) const {
    return set_ == nullptr ? kOfxStatErrBadHandle : suite_.propSetDouble(set_, name, index, value);
}

// The values pointer must cover at least count doubles.
OfxStatus Properties::SetDoubles(const char* name, const double* values, int count) const {
    return set_ == nullptr ? kOfxStatErrBadHandle : suite_.propSetDoubleN(set_, name, count, values);
}
