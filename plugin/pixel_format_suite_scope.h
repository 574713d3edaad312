// Holds Premiere Pro's "PF Pixel Format Suite", version 1, for one scope of one
// command, and releases it when the scope ends, by return or by exception.
#pragma once

#include "plugin/host_api.h"

class PixelFormatSuiteScope {
public:
    // Throws the plain error code PF_Err_INVALID_CALLBACK when the host has no
    // basic suite or no acquire or release function in it, refuses the suite,
    // or hands back none. The caller checks the suite functions it calls.
    explicit PixelFormatSuiteScope(const PF_InData& in_data);
    ~PixelFormatSuiteScope();

    PixelFormatSuiteScope(const PixelFormatSuiteScope&) = delete;
    PixelFormatSuiteScope& operator=(const PixelFormatSuiteScope&) = delete;

    const PF_PixelFormatSuite1& suite() const { return *suite_; }

private:
    SPBasicSuite* basic_;
    const PF_PixelFormatSuite1* suite_ = nullptr;
};
