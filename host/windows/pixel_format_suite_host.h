// Premiere Pro's side of the "PF Pixel Format Suite": a basic suite that hands
// out version 1 of it, records every call the effect makes, and answers
// GetPixelFormat from the formats the host gave its frames.
//
// The basic suite's functions carry no context, so one instance at a time is
// the active host; it must outlive every command that may acquire the suite.
#pragma once

#include "plugin/host_api.h"

#include <map>
#include <string>
#include <vector>

namespace winhost {

struct SuiteCall {
    enum class What { Acquire, Release, ClearFormats, AddFormat, GetFormat };
    explicit SuiteCall(What kind) : what(kind) {}
    What what;
    std::string suiteName;             // Acquire, Release
    A_long version = 0;                // Acquire, Release
    PF_ProgPtr effectRef = nullptr;    // ClearFormats, AddFormat
    PrPixelFormat format = 0;          // AddFormat
    const PF_LayerDef* world = nullptr;  // GetFormat
};

class PixelFormatSuiteHost {
public:
    PixelFormatSuiteHost();
    ~PixelFormatSuiteHost();
    PixelFormatSuiteHost(const PixelFormatSuiteHost&) = delete;
    PixelFormatSuiteHost& operator=(const PixelFormatSuiteHost&) = delete;

    SPBasicSuite* basicSuite() { return &basic_; }

    // The format GetPixelFormat reports for this frame record.
    void SetWorldFormat(const PF_LayerDef* world, PrPixelFormat format) { formats_[world] = format; }
    void ClearWorldFormats() { formats_.clear(); }

    const std::vector<SuiteCall>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // Acquisitions not yet released.
    int held() const { return held_; }

private:
    static PixelFormatSuiteHost& Active();
    static A_long AcquireSuite(const char* name, A_long version, const void** suite);
    static A_long ReleaseSuite(const char* name, A_long version);
    static PF_Err ClearSupportedPixelFormats(PF_ProgPtr effect_ref);
    static PF_Err AddSupportedPixelFormat(PF_ProgPtr effect_ref, PrPixelFormat format);
    static PF_Err GetPixelFormat(PF_EffectWorld* world, PrPixelFormat* format);

    static PixelFormatSuiteHost* active_;

    SPBasicSuite basic_{};
    PF_PixelFormatSuite1 pixelFormatSuite_{};
    std::map<const PF_LayerDef*, PrPixelFormat> formats_;
    std::vector<SuiteCall> calls_;
    int held_ = 0;
};

}  // namespace winhost
