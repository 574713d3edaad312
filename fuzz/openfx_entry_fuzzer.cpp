// The OpenFX entry of Vornel.ofx driven by the test host through scenarios
// built from the input: load, describe, an instance, preset changes, and
// renders with hostile images (any bounds and origin, row bytes that lie,
// missing or wrong properties, depths that differ), hostile parameter values,
// times and frame rates, any window, a thread suite with any number of
// threads or one that fails, and aborts at any row. Invariants: every answer
// is a code of the interface, images fetched are released, and no byte of
// the output outside the render window, or of its row padding, is written.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "ofx_test_host.h"
#include "test_image.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

extern "C" int OfxGetNumberOfPlugins(void);
extern "C" void* OfxGetPlugin(int nth);

namespace {

using namespace ofx_host;

constexpr std::uint8_t kUntouched = 0xEE;

const char* const kDepths[] = {"OfxBitDepthByte", "OfxBitDepthShort", "OfxBitDepthFloat", "OfxBitDepthHalf", ""};
const char* const kPremultiplications[] = {"OfxImageAlphaPremultiplied", "OfxImageAlphaUnPremultiplied",
                                           "OfxImageOpaque", "Nonsense"};

bool KnownStatus(int status) {
    return (status >= 0 && status <= 14) || status == kErrImageFormat;
}

double HostileDouble(FuzzInput& in, double ordinary) {
    switch (in.U8() % 8) {
        case 0: return std::nan("");
        case 1: return INFINITY;
        case 2: return -1e300;
        case 3: return in.DoubleBits();
        default: return ordinary + static_cast<double>(in.I16()) / 16.0;
    }
}

ImageLayout ReadLayout(FuzzInput& in, const char* depth) {
    ImageLayout l;
    l.x1 = in.I16() % 64;
    l.y1 = in.I16() % 64;
    l.x2 = l.x1 + in.U8() % 40;
    l.y2 = l.y1 + in.U8() % 30;
    l.depth = depth;
    l.premultiplication = kPremultiplications[in.U8() % 4];
    l.padding = in.U8() % 24;
    l.downward = (in.U8() & 1) != 0;
    return l;
}

// Descriptions a plug-in can tell are wrong (rows closer than a row of
// pixels, inverted bounds, missing pixels, other components) or that stay
// inside the image's memory (smaller bounds). A host that claims more memory
// than it has cannot be caught by anyone, so the fuzzer does not claim it.
void Spoil(FuzzInput& in, TestImage& image) {
    const int rowSpan = image.Width() * image.PixelBytes();
    const ImageLayout& l = image.layout();
    switch (in.U8() % 8) {
        case 0:
            if (rowSpan > 1) image.props.SetInt("OfxImagePropRowBytes", {static_cast<int>(in.U32() % rowSpan) * ((in.U8() & 1) ? 1 : -1)});
            break;
        case 1: image.props.values.erase("OfxImagePropBounds"); break;
        case 2: image.props.SetPointer("OfxImagePropData", nullptr); break;
        case 3: image.props.SetString("OfxImageEffectPropComponents", {"OfxImageComponentAlpha"}); break;
        case 4: image.props.SetInt("OfxImagePropBounds", {l.x2, l.y1, l.x1 - 1 - in.U8() % 4, l.y2}); break;
        case 5: image.props.SetInt("OfxImagePropBounds", {l.x1, l.y1, l.x2 - in.U8() % (l.x2 - l.x1 + 1), l.y2 - in.U8() % (l.y2 - l.y1 + 1)}); break;
        case 6: image.props.SetDouble("OfxImagePropRowBytes", {1.0}); break;
        default: image.props.values.erase("OfxImageEffectPropPixelDepth"); break;
    }
}

// Whether any byte of `image` outside `window` changed.
bool WroteOutside(const TestImage& image, const int window[4]) {
    const ImageLayout& l = image.layout();
    for (int y = l.y1; y < l.y2; ++y) {
        for (int x = l.x1; x < l.x2; ++x) {
            const bool inside = x >= window[0] && x < window[2] && y >= window[1] && y < window[3];
            if (inside) continue;
            const std::uint8_t* p = image.Pixel(x, y);
            for (int b = 0; b < image.PixelBytes(); ++b) {
                if (p[b] != kUntouched) return true;
            }
        }
    }
    return !image.PaddingHolds(kUntouched);
}

std::uint64_t Checksum(const TestImage& image) {
    std::uint64_t sum = 1469598103934665603ull;
    const ImageLayout& l = image.layout();
    for (int y = l.y1; y < l.y2; ++y) {
        for (int x = l.x1; x < l.x2; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            for (int b = 0; b < image.PixelBytes(); ++b) sum = (sum ^ p[b]) * 1099511628211ull;
        }
    }
    return sum;
}

void RunScenario(FuzzInput& in) {
    HostOptions options;
    options.offerThreads = (in.U8() % 4) != 0;
    options.cpus = 1 + in.U8() % 8;
    options.failMultiThread = (in.U8() % 8) == 0;
    Host host(options);
    host.Use(&OfxGetNumberOfPlugins, OfxGetPlugin(0));
    const char* context = (in.U8() & 1) ? "OfxImageEffectContextGeneral" : "OfxImageEffectContextFilter";
    FUZZ_CHECK(host.Start(context) == kOK, "load, describe and create succeed with a complete host");
    Effect& effect = host.instance();

    const int steps = 1 + in.U8() % 4;
    for (int step = 0; step < steps; ++step) {
        switch (in.U8() % 4) {
            case 0: {  // a preset, or any parameter, changed by the user
                const int choice = static_cast<int>(in.I16());
                const int status = host.UserSetsChoice("PRESET", choice);
                FUZZ_CHECK(status == kOK, "a preset change succeeds");
                break;
            }
            case 1: {
                for (const char* name : {"AMOUNT", "COLOR_BLEED", "CURVATURE", "LINE_COUNT", "BOTTOM_BAND_HEIGHT"}) {
                    effect.params.Find(name)->doubleValue = HostileDouble(in, effect.params.Find(name)->doubleValue);
                }
                effect.params.Find("SEED")->intValue = in.I32();
                break;
            }
            case 2: {  // an action the plug-in may not know, with or without arguments
                PropertySet args;
                const char* actions[] = {"OfxActionPurgeCaches", "OfxImageEffectActionIsIdentity",
                                         "OfxImageEffectActionGetClipPreferences",
                                         "OfxImageEffectActionGetRegionsOfInterest", "OfxActionInstanceChanged"};
                const char* action = actions[in.U8() % 5];
                const bool withArgs = (in.U8() & 1) != 0;
                const int status = host.Action(action, &effect, withArgs ? &args : nullptr, withArgs ? &args : nullptr);
                FUZZ_CHECK(KnownStatus(status), "an interface code");
                break;
            }
            default: {
                const int depthChoice = in.U8() % 5;
                const char* depth = kDepths[depthChoice < 3 ? depthChoice : in.U8() % 5];
                ImageLayout sourceLayout = ReadLayout(in, depth);
                ImageLayout outputLayout = (in.U8() % 3) == 0 ? ReadLayout(in, kDepths[in.U8() % 3]) : sourceLayout;
                outputLayout.premultiplication = kPremultiplications[in.U8() % 4];
                TestImage source(sourceLayout);
                TestImage output(outputLayout);
                source.FillAll(kUntouched);
                output.FillAll(kUntouched);
                for (int y = sourceLayout.y1; y < sourceLayout.y2; ++y) {
                    for (int x = sourceLayout.x1; x < sourceLayout.x2; ++x) {
                        std::uint8_t* p = source.Pixel(x, y);
                        for (int b = 0; b < source.PixelBytes(); ++b) p[b] = in.U8();
                    }
                }
                const std::uint64_t sourceBefore = Checksum(source);
                if ((in.U8() % 4) == 0) Spoil(in, source);
                if ((in.U8() % 4) == 0) Spoil(in, output);
                effect.clips.at("Source")->fetch = [&] { return &source.props; };
                effect.clips.at("Output")->fetch = [&] { return (in.U8() % 16) == 0 ? nullptr : &output.props; };
                effect.clips.at("Source")->props.SetDouble("OfxImageEffectPropFrameRate", {HostileDouble(in, 25.0)});
                effect.abortAtPoll = (in.U8() % 4) == 0 ? 1 + in.U8() % 40 : 0;
                effect.polls = 0;
                int window[4];
                if (in.U8() % 2) {
                    window[0] = outputLayout.x1 + in.U8() % 8;
                    window[1] = outputLayout.y1 + in.U8() % 8;
                    window[2] = outputLayout.x2 - in.U8() % 8;
                    window[3] = outputLayout.y2 - in.U8() % 8;
                } else {
                    for (int& corner : window) corner = in.I16();
                }
                const int status = host.Render(HostileDouble(in, 3.0), window);
                FUZZ_CHECK(KnownStatus(status), "an interface code");
                FUZZ_CHECK(!WroteOutside(output, window), "nothing written outside the window or into padding");
                FUZZ_CHECK(Checksum(source) == sourceBefore, "the source is only read");
                for (const char* clip : {"Source", "Output"}) {
                    FUZZ_CHECK(effect.clips.at(clip)->fetched == effect.clips.at(clip)->released,
                               "every image fetched is released");
                }
                break;
            }
        }
    }
    FUZZ_CHECK(host.Finish() == kOK, "destroy and unload succeed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    FailureContext context([] { return std::string("an OpenFX scenario"); });
    RunScenario(in);
    return 0;
}
