/*
 * Sends the effect its commands through two simulated hosts and compares what comes back: result
 * codes, the output record, parameters, pixels and the suite calls the host recorded. One
 * Application per host lives through the whole sequence, so the parameters registered early are
 * the ones later renders and preset changes work on, and the order of the steps matters. The suite
 * record is cleared at the end of a step, so the calls of one command are not counted against the
 * next. Frames are kept by layout for each look, so the two 8-bit renders can be compared once
 * both hosts have drawn.
 */
#include "tests/hosts/checks/effect_commands.h"

#include "plugin/param_index.h"
#include "tests/hosts/checks/expected_effect.h"
#include "tests/hosts/checks/frame_file.h"
#include "tests/hosts/checks/test_frame.h"
#include "tests/hosts/effect_host.h"
#include "tests/hosts/frame_buffer.h"

#include <array>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <vector>

namespace host_checks {

namespace {

using host::EffectHost;
using host::HostApp;
using host::SuiteEvent;
using host::SuiteFunction;

// Every byte of a PF_OutData before a command, so untouched fields show.
constexpr unsigned char kOutDataPattern = 0x5A;
// Differs from PF_Err_NONE, so a render that answers it has handed the host's own code back.
constexpr PF_Err kAbortCode = 0x0111;
// Rows 0 to 9 may be rendered before the stop; rows from 10 on must keep their fill.
constexpr int kAbortRow = 10;

// Each host renders only its own layouts; the two Premiere ones match the formats that global
// setup is expected to declare.
constexpr std::array<PixelFormatKind, 2> kAfterEffectsKinds{PixelFormatKind::ARGB8, PixelFormatKind::ARGB16};
constexpr std::array<PixelFormatKind, 2> kPremiereKinds{PixelFormatKind::BGRA8, PixelFormatKind::BGRA32F};

// What an A_long reads as when no byte of it was written: 0x5A5A5A5A for four bytes.
A_long PatternLong() {
    A_long value;
    std::memset(&value, kOutDataPattern, sizeof value);
    return value;
}

// Length of a zero-terminated text in a fixed field, at most the field's size.
template <std::size_t N>
std::size_t TextLength(const char (&field)[N]) {
    // The bound is tested before the character is read, so a field without a zero byte gives N and
    // nothing past it is touched.
    std::size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return length;
}

// Text for failure messages only. It shows the main arguments of a call, while SameEvent also
// compares effectRef, result and a reported format, so look there when two lists read alike.
std::string SuiteEventText(const SuiteEvent& event) {
    const std::string suite = "(\"" + event.suiteName + "\", " + std::to_string(event.version) + ")";
    switch (event.function) {
        case SuiteFunction::AcquireSuite: return "AcquireSuite" + suite;
        case SuiteFunction::ReleaseSuite: return "ReleaseSuite" + suite;
        case SuiteFunction::ClearSupportedPixelFormats: return "ClearSupportedPixelFormats";
        case SuiteFunction::AddSupportedPixelFormat: return "AddSupportedPixelFormat(" + CheckLog::Hex(event.format) + ")";
        case SuiteFunction::GetPixelFormat: return "GetPixelFormat(" + CheckLog::Text(event.pixels) + ")";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

std::string SuiteEventsText(const std::vector<SuiteEvent>& events) {
    std::string text;
    // The text is empty only before the first event, so the comma goes between events and never in
    // front.
    for (const SuiteEvent& event : events) text += (text.empty() ? "" : ", ") + SuiteEventText(event);
    return text.empty() ? "no calls" : text;
}

// The result keeps its default PF_Err_NONE, so an acquisition that was answered with an error does
// not match.
SuiteEvent Acquire() {
    return SuiteEvent{SuiteFunction::AcquireSuite, kPFPixelFormatSuite, kPFPixelFormatSuiteVersion1};
}

SuiteEvent Release() {
    return SuiteEvent{SuiteFunction::ReleaseSuite, kPFPixelFormatSuite, kPFPixelFormatSuiteVersion1};
}

// Serves both the clear and the add. A clear leaves the format at 0, and both leave suite name and
// version at their defaults, as those belong to acquire and release.
SuiteEvent Declare(SuiteFunction function, PF_ProgPtr effectRef, PrPixelFormat format = 0) {
    SuiteEvent event{function, {}};
    event.effectRef = effectRef;
    event.format = format;
    return event;
}

// A format query is recognised by the address of the frame's pixels, which also tells the query
// for the output from the one for the input.
SuiteEvent FormatOf(const host::FrameBuffer& frame, PixelFormatKind kind) {
    SuiteEvent event{SuiteFunction::GetPixelFormat, {}};
    event.pixels = frame.layer().data;
    event.format = host::PremiereFormatOf(kind);
    return event;
}

// Compares every field, including those a function does not use. These must hold their defaults on
// both sides, so a new field in SuiteEvent needs a place here too.
bool SameEvent(const SuiteEvent& a, const SuiteEvent& b) {
    return a.function == b.function && a.suiteName == b.suiteName && a.version == b.version &&
           a.effectRef == b.effectRef && a.format == b.format && a.pixels == b.pixels && a.result == b.result;
}

// One host application with its effect instance: After Effects or Premiere Pro.
struct Application {
    Application(const std::string& applicationName, HostApp hostApp, PF_EffectMainFunc effectMain)
        : name(applicationName), host(hostApp, effectMain) {
        // Set before the first command, so every render of this application sees the same time, 37
        // / 24 or about 1.54 seconds. Time-dependent noise could otherwise make the layouts
        // differ.
        host.session().SetTime(kRenderTime, kRenderTimeStep, kRenderTimeScale);
    }
    bool premiere() const { return host.app() == HostApp::PremierePro; }

    std::string name;
    EffectHost host;
};

// Stored frames of one look, by layout, for comparing layouts with each other.
using RenderedFrames = std::map<PixelFormatKind, std::unique_ptr<host::FrameBuffer>>;

// Runs the steps against one entry point. A failed check is logged and the step goes on, so one
// run reports as much as it can. The log is held by reference and must outlive the object.
class EffectCommands {
public:
    EffectCommands(PF_EffectMainFunc effectMain, std::string outputDirectory, CheckLog& log)
        : effectMain_(effectMain), outputDirectory_(std::move(outputDirectory)), log_(log) {}

    void Run();

private:
    // The record a command fills, patterned first so untouched fields show.
    static PF_OutData& PatternedOutData(Application& app) {
        // The returned reference is to the host's own record, so a caller can take it before the
        // command and read the effect's answers through it afterwards.
        std::memset(&app.host.out_data(), kOutDataPattern, sizeof(PF_OutData));
        return app.host.out_data();
    }

    void About(Application& app);
    void GlobalSetup(Application& app);
    void GlobalSetupWithoutBasicSuite();
    bool ParamsSetup(Application& app);
    void CheckAddedParameters(Application& app);
    void ChangePreset(Application& app);
    void Render(Application& app, PixelFormatKind kind, const std::string& look, RenderedFrames& frames);
    void RenderMismatchedFormats(Application& app);
    void RenderAborted(Application& app);
    void CompareLayouts(const RenderedFrames& frames, const std::string& look);
    void ExpectSuiteCalls(Application& app, const std::vector<SuiteEvent>& expected, const std::string& what);

    PF_EffectMainFunc effectMain_;
    std::string outputDirectory_;
    CheckLog& log_;
};

// Closes a step: compares the recorded suite calls with the expected ones in exact order, then
// requires that nothing is still held and that no function outside the effect's needs was called.
void EffectCommands::ExpectSuiteCalls(Application& app, const std::vector<SuiteEvent>& expected,
                                      const std::string& what) {
    host::BasicSuiteStandIn& suites = app.host.suites();
    const std::vector<SuiteEvent>& actual = suites.events();
    bool same = actual.size() == expected.size();
    // Runs only when the sizes are equal, which keeps actual[i] in range, and stops at the first
    // difference.
    for (std::size_t i = 0; same && i < expected.size(); ++i) same = SameEvent(actual[i], expected[i]);
    log_.Check(same, what + ": suite calls were " + SuiteEventsText(actual) + "; expected " + SuiteEventsText(expected));
    log_.Equal(suites.held(), 0, what + ": suites still held");
    log_.Equal(suites.unexpectedCalls(), 0, what + ": calls of suite functions the effect must not use");
    log_.Equal(app.host.session().unexpectedCalls(), 0, what + ": calls of interaction callbacks the effect must not use");
    suites.ClearRecord();
}

// Expects the text in return_msg and nothing else: the bytes behind it and the other output fields
// must still show the pattern.
void EffectCommands::About(Application& app) {
    log_.Step("about");
    PF_OutData& out = PatternedOutData(app);
    const PF_Err err = app.host.About();
    log_.Equal(err, PF_Err_NONE, "about: result");
    const std::size_t length = TextLength(out.return_msg);
    log_.Equal(length, kAboutTextLength, "about: length of the text in return_msg");
    bool restUntouched = true;
    // The text fills bytes 0 to 82 and its zero byte is 83, so the pattern must hold from byte 84
    // on.
    for (std::size_t i = kAboutTextLength + 1; i < sizeof out.return_msg; ++i) {
        restUntouched = restUntouched && static_cast<unsigned char>(out.return_msg[i]) == kOutDataPattern;
    }
    log_.Check(restUntouched, "about: return_msg written beyond the text and its zero byte");
    // my_version is unsigned while the other fields are signed, hence the cast of the pattern for
    // that one comparison.
    log_.Check(out.my_version == static_cast<A_u_long>(PatternLong()) && out.out_flags == PatternLong() &&
                   out.num_params == PatternLong() && out.out_flags2 == PatternLong(),
               "about: a field other than return_msg was written");
    ExpectSuiteCalls(app, {}, "about");
}

// Sent once per host. Version and flags must be the same for both, but only Premiere Pro is told
// the pixel formats through the suite.
void EffectCommands::GlobalSetup(Application& app) {
    const std::string at = "global setup as " + app.name;
    log_.Step(at);
    PF_OutData& out = PatternedOutData(app);
    const PF_Err err = app.host.GlobalSetup();
    log_.Equal(err, PF_Err_NONE, at + ": result");
    log_.Equal(CheckLog::Hex(out.my_version), CheckLog::Hex(kIdentity.effectVersion), at + ": my_version");
    // Compared as text so that a failure shows the flags in hexadecimal. The cast to unsigned
    // keeps a set top bit from being extended when Hex widens the value.
    log_.Equal(CheckLog::Hex(static_cast<A_u_long>(out.out_flags)), CheckLog::Hex(kIdentity.outFlags), at + ": out_flags");
    log_.Equal(CheckLog::Hex(static_cast<A_u_long>(out.out_flags2)), CheckLog::Hex(kIdentity.outFlags2), at + ": out_flags2");
    if (!app.premiere()) {
        ExpectSuiteCalls(app, {}, at);
        return;
    }
    // A clear, then 32-bit float before 8-bit, within one acquisition.
    const PF_ProgPtr ref = app.host.session().in_data().effect_ref;
    ExpectSuiteCalls(app,
                     {Acquire(), Declare(SuiteFunction::ClearSupportedPixelFormats, ref),
                      Declare(SuiteFunction::AddSupportedPixelFormat, ref, PrPixelFormat_BGRA_4444_32f),
                      Declare(SuiteFunction::AddSupportedPixelFormat, ref, PrPixelFormat_BGRA_4444_8u), Release()},
                     at);
}

void EffectCommands::GlobalSetupWithoutBasicSuite() {
    // Premiere without a basic suite: the suite cannot be acquired, and the
    // effect must say so with 515 rather than let anything escape.
    const std::string at = "global setup as Premiere Pro without a basic suite";
    log_.Step(at);
    // A separate instance, because the shared Premiere application needs its basic suite for the
    // later renders.
    Application app("Premiere Pro", HostApp::PremierePro, effectMain_);
    app.host.RemoveBasicSuite();
    PF_OutData& out = PatternedOutData(app);
    const PF_Err err = app.host.GlobalSetup();
    log_.Equal(err, PF_Err_INVALID_CALLBACK, at + ": result");
    // The version is expected even though the command fails, so the effect has to fill it in
    // regardless of the suite.
    log_.Equal(CheckLog::Hex(out.my_version), CheckLog::Hex(kIdentity.effectVersion), at + ": my_version");
    ExpectSuiteCalls(app, {}, at);
}

// Answers whether the host ended up with a parameter set; Run renders nothing without one.
bool EffectCommands::ParamsSetup(Application& app) {
    const std::string at = "parameter setup in " + app.name;
    log_.Step(at);
    PF_OutData& out = PatternedOutData(app);
    PF_Err err = PF_Err_NONE;
    // An exception is logged as a failure and the sequence goes on. `err` then still holds
    // PF_Err_NONE, so the result check below adds no second report.
    try {
        err = app.host.SetupParameters();
    } catch (const std::exception& e) {
        log_.Fail(at + ": " + e.what());
    }
    log_.Equal(err, PF_Err_NONE, at + ": result");
    log_.Equal(out.num_params, kParameterCount, at + ": num_params");
    log_.Equal(app.host.session().addParamCalls(), static_cast<int>(kAddedParameters), at + ": add_param calls");
    ExpectSuiteCalls(app, {}, at);
    CheckAddedParameters(app);
    return app.host.hasParameters();
}

// Compares each registered parameter with its row in kParameters. A wrong number of parameters has
// been reported by the caller, so the loop covers just the positions both lists have.
void EffectCommands::CheckAddedParameters(Application& app) {
    const std::vector<PF_ParamDef>& added = app.host.session().addedParams();
    for (std::size_t i = 0; i < added.size() && i < kParameters.size(); ++i) {
        const PF_ParamDef& def = added[i];
        const ExpectedParameter& expected = kParameters[i];
        // Row 0 describes parameter 1, as index 0 is not added by the effect.
        const int index = static_cast<int>(i) + 1;
        const std::string at = app.name + ": parameter " + std::to_string(index) + " \"" + expected.name + "\"";
        log_.Equal(def.uu.id, A_long{index}, at + ": id");
        log_.Equal(def.param_type, expected.type, at + ": type");
        // The length is passed explicitly, so a name that fills its field without a zero byte is
        // not read past the end.
        log_.Equal(std::string(def.name, TextLength(def.name)), std::string(expected.name), at + ": name");
        log_.Check(def.name[sizeof def.name - 1] == '\0', at + ": name not terminated");
        // Only the preset popup is supervised, which is what makes the host report a change of it
        // to the effect. It also cannot be animated.
        log_.Equal(def.flags, index == PRESET ? PF_ParamFlag_SUPERVISE | PF_ParamFlag_CANNOT_TIME_VARY : 0, at + ": flags");
        if (expected.type == PF_Param_POPUP) {
            const PF_PopupDef& pd = def.u.pd;
            log_.Equal(pd.value, A_long{1}, at + ": value");
            log_.Equal(int{pd.num_choices}, 8, at + ": num_choices");
            log_.Equal(int{pd.dephault}, 1, at + ": default");
            // A null pointer is replaced by a text, because a std::string must not be built from
            // null.
            log_.Equal(std::string(pd.u.namesptr ? pd.u.namesptr : "(null)"), std::string(kPresetChoicesText), at + ": choices");
        } else if (expected.type == PF_Param_FLOAT_SLIDER) {
            const PF_FloatSliderDef& fs = def.u.fs_d;
            // The current value is a double and the expected default a float; widening is exact,
            // so plain equality holds.
            log_.Equal(fs.value, static_cast<double>(expected.dephault), at + ": value");
            log_.Equal(fs.dephault, expected.dephault, at + ": default");
            log_.Equal(fs.valid_min, expected.min, at + ": valid minimum");
            log_.Equal(fs.valid_max, expected.max, at + ": valid maximum");
            log_.Equal(fs.slider_min, expected.min, at + ": slider minimum");
            log_.Equal(fs.slider_max, expected.max, at + ": slider maximum");
            log_.Equal(int{fs.precision}, 1, at + ": precision");
            log_.Equal(int{fs.display_flags}, index == AMOUNT ? int{PF_ValueDisplayFlag_PERCENT} : 0, at + ": display flags");
        }
    }
}

// Plays a user picking the preset: the popup is set first, as a host would, then the effect is
// told and must write the preset's sliders, mark them as changed and ask for a new render.
void EffectCommands::ChangePreset(Application& app) {
    const std::string at = app.name + ": preset change to \"Cinta danada\"";
    log_.Step(at);
    host::ParameterRecords& params = app.host.params();
    params.SetPopup(kCintaDanada);
    // Cleared for all parameters, so any flag found afterwards was set by this command.
    for (int i = 0; i < PARAM_COUNT; ++i) params[i].uu.change_flags = 0;
    const double amountBefore = params[AMOUNT].u.fs_d.value;

    PF_OutData& out = PatternedOutData(app);
    // The pattern would make the flags impossible to judge. Starting from the setup flags shows
    // that the rerender request is added and the others survive.
    out.out_flags = static_cast<A_long>(kIdentity.outFlags);
    const PF_Err err = app.host.ChangeParameter(PRESET);
    log_.Equal(err, PF_Err_NONE, at + ": result");
    log_.Equal(CheckLog::Hex(static_cast<A_u_long>(out.out_flags)),
               CheckLog::Hex(kIdentity.outFlags | PF_OutFlag_FORCE_RERENDER), at + ": out_flags");

    std::array<bool, PARAM_COUNT> written{};
    for (const PresetValue& row : kCintaDanadaValues) {
        // The index is used unchecked here and below, so every index in the table must be less
        // than PARAM_COUNT.
        written[static_cast<std::size_t>(row.index)] = true;
        const std::string which = at + ": parameter " + std::to_string(row.index);
        // The preset's values are whole numbers, which a double holds exactly, so no tolerance is
        // needed.
        log_.Equal(params[row.index].u.fs_d.value, row.value, which + " value");
        log_.Equal(params[row.index].uu.change_flags, PF_ChangeFlag_CHANGED_VALUE, which + " change flags");
    }
    // Whatever the preset does not list, the popup itself included, must not be marked as changed.
    for (int i = 0; i < PARAM_COUNT; ++i) {
        if (!written[static_cast<std::size_t>(i)]) {
            log_.Equal(params[i].uu.change_flags, A_long{0}, at + ": change flags of parameter " + std::to_string(i));
        }
    }
    // The amount is the user's choice and must survive a preset, so it is compared with the value
    // read before the command.
    log_.Equal(params[AMOUNT].u.fs_d.value, amountBefore, at + ": effect amount");
    log_.Equal(params[PRESET].u.pd.value, kCintaDanada, at + ": popup value");
    ExpectSuiteCalls(app, {}, at);
}

// Renders the test frame in one layout, compares the host's view of the call, writes the result to
// a file and keeps it in `frames` for CompareLayouts.
void EffectCommands::Render(Application& app, PixelFormatKind kind, const std::string& look, RenderedFrames& frames) {
    const std::string at = app.name + ": render of the " + look + " look in " + KindName(kind);
    log_.Step(at);
    // Padded input rows and a bottom-up output, as hosts may hand them over.
    host::FrameBuffer input(kind, host::FrameShape{kTestFrameWidth, kTestFrameHeight, 12, false, 64});
    auto output = std::make_unique<host::FrameBuffer>(
        kind, host::FrameShape{kTestFrameWidth, kTestFrameHeight, 4, true, 64});
    DrawTestFrame(input);
    PatternedOutData(app);
    // The session's poll count runs on across renders, so only the difference belongs to this one.
    const int pollsBefore = app.host.session().abortCalls();
    const PF_Err err = app.host.Render(input, *output);
    log_.Equal(err, PF_Err_NONE, at + ": result");
    // One poll per row is required, no more and no less; RenderAborted relies on it to stop at a
    // chosen row.
    log_.Equal(app.host.session().abortCalls() - pollsBefore, kTestFrameHeight, at + ": abort polls");
    log_.Check(output->OutsidePixelsUntouched(), at + ": bytes outside the output pixels were written");
    if (app.premiere()) {
        // The output's format is asked for before the input's, and the suite is released before
        // the render returns.
        ExpectSuiteCalls(app, {Acquire(), FormatOf(*output, kind), FormatOf(input, kind), Release()}, at);
    } else {
        ExpectSuiteCalls(app, {}, at);
    }
    const std::string path = outputDirectory_ + "/" + FrameFileName(look, KindName(kind));
    const std::string writeError = WriteFrameFile(path, *output);
    // An empty text means the file was written; otherwise it is the reason, and the sequence still
    // goes on.
    log_.Check(writeError.empty(), at + ": " + writeError);
    // Comes last because the steps above still use the frame. It is kept even if a check failed,
    // so the layouts can still be compared.
    frames[kind] = std::move(output);
}

// Expects an error code and an untouched output when the two frames differ in format. Which suite
// calls the effect makes before refusing is left open; only a suite still held counts as a
// failure.
void EffectCommands::RenderMismatchedFormats(Application& app) {
    const std::string at = app.name + ": render with an 8-bit output and a 32-bit float input";
    log_.Step(at);
    host::FrameBuffer input(PixelFormatKind::BGRA32F, kTestFrameWidth, kTestFrameHeight);
    host::FrameBuffer output(PixelFormatKind::BGRA8, kTestFrameWidth, kTestFrameHeight);
    DrawTestFrame(input);
    // A known fill, so that a write to the output shows as a byte other than 0x3C.
    output.FillPixelBytes(0x3C);
    const PF_Err err = app.host.Render(input, output);
    log_.Equal(err, PF_Err_BAD_CALLBACK_PARAM, at + ": result");
    const std::vector<std::uint8_t> bytes = output.PixelBytes();
    bool untouched = output.OutsidePixelsUntouched();
    for (const std::uint8_t byte : bytes) untouched = untouched && byte == 0x3C;
    log_.Check(untouched, at + ": the output was written");
    log_.Equal(app.host.suites().held(), 0, at + ": suites still held");
    // Done by hand, as this step does not end in ExpectSuiteCalls.
    app.host.suites().ClearRecord();
}

// Lets the host stop a render partway and expects its code back, with no row written from the
// stopping row on.
void EffectCommands::RenderAborted(Application& app) {
    const std::string at = app.name + ": render stopped by the host at row " + std::to_string(kAbortRow);
    log_.Step(at);
    host::FrameBuffer input(PixelFormatKind::ARGB8, kTestFrameWidth, kTestFrameHeight);
    host::FrameBuffer output(PixelFormatKind::ARGB8, kTestFrameWidth, kTestFrameHeight);
    DrawTestFrame(input);
    output.FillPixelBytes(0x3C);
    // The session counts polls from its start; stop at this render's row kAbortRow.
    host::HostSession& session = app.host.session();
    // If earlier renders made 500 polls, the stop is planned for call 500 + 10. This counts on one
    // poll per row, made before the row is written.
    session.AbortFromCall(session.abortCalls() + kAbortRow, kAbortCode);
    const PF_Err err = app.host.Render(input, output);
    // The session lives on after this render, so the planned stop is replaced straight away.
    session.AbortFromCall(-1, PF_Err_NONE);
    log_.Equal(err, kAbortCode, at + ": result");
    bool rowsBelowUntouched = true;
    // Rows 0 to 9 are not looked at, since they may hold rendered pixels.
    for (int y = kAbortRow; y < kTestFrameHeight; ++y) {
        for (const std::uint8_t byte : output.RowBytes(y)) rowsBelowUntouched = rowsBelowUntouched && byte == 0x3C;
    }
    log_.Check(rowsBelowUntouched, at + ": rows from the stopping row on were written");
    ExpectSuiteCalls(app, {}, at);
}

// The four layouts carry the same picture; the 8-bit layouts must agree
// exactly, channel for channel, since only the places of the bytes differ.
void EffectCommands::CompareLayouts(const RenderedFrames& frames, const std::string& look) {
    const auto argb = frames.find(PixelFormatKind::ARGB8);
    const auto bgra = frames.find(PixelFormatKind::BGRA8);
    // With either layout absent there is nothing to compare, and no failure is logged.
    if (argb == frames.end() || bgra == frames.end()) return;
    // Differences are counted and reported once, rather than with a line for each pixel.
    long differing = 0;
    for (int y = 0; y < kTestFrameHeight; ++y) {
        for (int x = 0; x < kTestFrameWidth; ++x) {
            if (argb->second->GetStored(x, y) != bgra->second->GetStored(x, y)) ++differing;
        }
    }
    log_.Equal(differing, 0L, look + " look: pixels that differ between argb8 and bgra8");
}

// Every setup step comes before the first render, and the default look is rendered before the
// preset change overwrites the sliders it depends on.
void EffectCommands::Run() {
    Application afterEffects("After Effects", HostApp::AfterEffects, effectMain_);
    Application premiere("Premiere Pro", HostApp::PremierePro, effectMain_);

    About(afterEffects);
    GlobalSetup(afterEffects);
    GlobalSetup(premiere);
    GlobalSetupWithoutBasicSuite();
    // Both setups run before either answer is tested, so a failure in one host does not hide the
    // other's.
    const bool afterEffectsReady = ParamsSetup(afterEffects);
    const bool premiereReady = ParamsSetup(premiere);
    if (!afterEffectsReady || !premiereReady) {
        log_.Fail("parameter setup did not register 39 parameters; nothing rendered");
        return;
    }

    RenderedFrames defaultLook;
    for (const PixelFormatKind kind : kAfterEffectsKinds) Render(afterEffects, kind, kDefaultLookName, defaultLook);
    for (const PixelFormatKind kind : kPremiereKinds) Render(premiere, kind, kDefaultLookName, defaultLook);
    CompareLayouts(defaultLook, kDefaultLookName);

    ChangePreset(afterEffects);
    ChangePreset(premiere);
    // A map of its own, because frames are keyed by layout alone and would replace those of the
    // default look.
    RenderedFrames cintaDanada;
    for (const PixelFormatKind kind : kAfterEffectsKinds) Render(afterEffects, kind, kCintaDanadaLookName, cintaDanada);
    for (const PixelFormatKind kind : kPremiereKinds) Render(premiere, kind, kCintaDanadaLookName, cintaDanada);
    CompareLayouts(cintaDanada, kCintaDanadaLookName);

    RenderMismatchedFormats(premiere);
    RenderAborted(afterEffects);
}

}  // namespace

std::string FrameFileName(const std::string& look, const char* kindName) {
    return look + "-" + kindName + ".vframe";
}

// The runner lasts only for this call, so the reference to `log` need not hold any longer.
void RunEffectCommands(PF_EffectMainFunc effectMain, const std::string& outputDirectory, CheckLog& log) {
    EffectCommands(effectMain, outputDirectory, log).Run();
}

}  // namespace host_checks
