// The test host as a program: loads the plug-in binary named on the command
// line (Vornel.ofx for Linux, or for Win64 under Wine), runs each scenario of
// a fixed table through it and writes each output image's bytes to
// OUTPUT_DIR/<scenario>.raw. The native test compares the two builds' files;
// the native plug-in's pixels are checked against `vornel render` elsewhere.
//
//   vornel_ofx_host <plug-in binary> <output dir>
#include "ofx_test_host.h"
#include "test_image.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace ofx_host;

struct Scenario {
    const char* name;
    ImageLayout layout;
    int window[4];
    unsigned int cpus;
    const char* preset;  // choice index as text, or null
    double time;
};

const Scenario kScenarios[] = {
    {"byte_straight_window", {-3, -2, 45, 30, "OfxBitDepthByte", "OfxImageAlphaUnPremultiplied", 8, true}, {0, 1, 40, 27}, 4, "3", 5},
    {"byte_premultiplied", {0, 0, 64, 36, "OfxBitDepthByte", "OfxImageAlphaPremultiplied", 0, false}, {0, 0, 64, 36}, 1, nullptr, 0},
    {"short_premultiplied", {0, 0, 33, 21, "OfxBitDepthShort", "OfxImageAlphaPremultiplied", 0, false}, {0, 0, 33, 21}, 3, "6", 12},
    {"float_straight", {5, 5, 48, 31, "OfxBitDepthFloat", "OfxImageAlphaUnPremultiplied", 16, true}, {6, 5, 48, 30}, 7, "7", 2.5},
};

bool RunScenario(const std::string& plugin, const Scenario& s, const std::string& outputDir) {
    HostOptions options;
    options.cpus = s.cpus;
    Host host(options);
    if (!host.Open(plugin)) {
        std::fprintf(stderr, "%s: %s\n", s.name, host.error().c_str());
        return false;
    }
    if (const int status = host.Start(); status != kOK) {
        std::fprintf(stderr, "%s: start gave %d\n", s.name, status);
        return false;
    }
    TestImage source(s.layout);
    TestImage output(s.layout);
    source.FillAll(0xEE);
    output.FillAll(0xEE);
    FillPattern(source, 1);
    Effect& effect = host.instance();
    effect.clips.at("Source")->fetch = [&] { return &source.props; };
    effect.clips.at("Output")->fetch = [&] { return &output.props; };
    effect.clips.at("Source")->props.SetDouble("OfxImageEffectPropFrameRate", {29.97});
    if (s.preset != nullptr && host.UserSetsChoice("PRESET", std::stoi(s.preset)) != kOK) {
        std::fprintf(stderr, "%s: the preset change failed\n", s.name);
        return false;
    }
    if (const int status = host.Render(s.time, s.window); status != kOK) {
        std::fprintf(stderr, "%s: render gave %d\n", s.name, status);
        return false;
    }
    host.Finish();
    std::ofstream file(outputDir + "/" + s.name + ".raw", std::ios::binary);
    for (int y = s.layout.y1; y < s.layout.y2; ++y) {
        file.write(reinterpret_cast<const char*>(output.Pixel(s.layout.x1, y)), output.Width() * output.PixelBytes());
    }
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <plug-in binary> <output dir>\n", argv[0]);
        return 2;
    }
    bool ok = true;
    for (const Scenario& s : kScenarios) ok = RunScenario(argv[1], s, argv[2]) && ok;
    return ok ? 0 : 1;
}
