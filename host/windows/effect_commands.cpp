/*
 * Sends an effect's entry point a fixed series of host commands, as After Effects and as Premiere
 * Pro, and logs how the answers compare with the expected ones. A step sends one command with a
 * patterned PF_OutData, then checks the result code, the fields written and the suite calls
 * recorded. The two applications have their own sessions and parameter records but share one suite
 * host, whose call list is emptied when a step ends so that the next starts from nothing. Order
 * matters: parameter setup builds the records that later steps use, and a preset change alters
 * them for the renders after it.
 */
#include "host/windows/effect_commands.h"

#include "host/frame_buffer.h"
#include "host/host_session.h"
#include "host/parameter_records.h"
#include "host/windows/expected_effect.h"
#include "host/windows/frame_file.h"
#include "host/windows/pixel_format_suite_host.h"
#include "host/windows/test_frame.h"
#include "plugin/param_index.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace winhost {

namespace {

// Every byte of a PF_OutData before a command, so untouched fields show.
constexpr unsigned char kOutDataPattern = 0x5A;
// The abort callback hands this to the effect, and RenderAborted expects the same value back as
// the render's result, so a swallowed or translated code shows.
constexpr PF_Err kAbortCode = 0x0111;
// Must stay below kTestFrameHeight: the rows checked run from this one to the last, so a larger
// value would leave none to check.
constexpr int kAbortRow = 10;

// CompareLayouts needs ARGB8 from this list and BGRA8 from the next; without either one it returns
// before logging a check.
constexpr std::array<PixelFormatKind, 2> kAfterEffectsKinds{PixelFormatKind::ARGB8, PixelFormatKind::ARGB16};
constexpr std::array<PixelFormatKind, 2> kPremiereKinds{PixelFormatKind::BGRA8, PixelFormatKind::BGRA32F};

// Made anew for each command, so a value written by an earlier command cannot pass for one written
// by this one.
PF_OutData PatternedOutData() {
    PF_OutData out;
    std::memset(&out, kOutDataPattern, sizeof out);
    return out;
}

// What an untouched A_long field reads as after PatternedOutData. Filling it by bytes follows the
// width of the type: four bytes give 0x5A5A5A5A.
A_long PatternLong() {
    A_long value;
    std::memset(&value, kOutDataPattern, sizeof value);
    return value;
}

// Length of a zero-terminated text in a fixed field, at most the field's size.
template <std::size_t N>
std::size_t TextLength(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return length;
}

// Anything but BGRA32F becomes the 8-bit format, so this suits only the kinds in kPremiereKinds;
// an ARGB kind would be registered under a format it does not have.
PrPixelFormat PremiereFormat(PixelFormatKind kind) {
    return kind == PixelFormatKind::BGRA32F ? PrPixelFormat_BGRA_4444_32f : PrPixelFormat_BGRA_4444_8u;
}

// Leaves out effectRef, which SameCall does compare: two lists that read alike in a failed check
// can still differ there.
std::string SuiteCallText(const SuiteCall& call) {
    switch (call.what) {
        case SuiteCall::What::Acquire: return "AcquireSuite(\"" + call.suiteName + "\", " + std::to_string(call.version) + ")";
        case SuiteCall::What::Release: return "ReleaseSuite(\"" + call.suiteName + "\", " + std::to_string(call.version) + ")";
        case SuiteCall::What::ClearFormats: return "ClearSupportedPixelFormats";
        case SuiteCall::What::AddFormat: return "AddSupportedPixelFormat(" + CheckLog::Hex(call.format) + ")";
        case SuiteCall::What::GetFormat: return "GetPixelFormat(" + CheckLog::Text(static_cast<const void*>(call.world)) + ")";
    }
    return "?";
}

std::string SuiteCallsText(const std::vector<SuiteCall>& calls) {
    std::string text;
    for (const SuiteCall& call : calls) text += (text.empty() ? "" : ", ") + SuiteCallText(call);
    return text.empty() ? "no calls" : text;
}

// The expected form of a correct acquisition. The fields not set here keep their defaults, as they
// do in the record that the suite host makes, so SameCall can compare whole records.
SuiteCall Acquire() {
    SuiteCall call{SuiteCall::What::Acquire};
    call.suiteName = kPFPixelFormatSuite;
    call.version = kPFPixelFormatSuiteVersion1;
    return call;
}

// Built from Acquire so that the release must name the same suite and version as the acquisition
// it ends.
SuiteCall Release() {
    SuiteCall call = Acquire();
    call.what = SuiteCall::What::Release;
    return call;
}

// Compares every field whatever the kind of call, so an expected call must leave the fields its
// kind does not use at their defaults.
bool SameCall(const SuiteCall& a, const SuiteCall& b) {
    return a.what == b.what && a.suiteName == b.suiteName && a.version == b.version &&
           a.effectRef == b.effectRef && a.format == b.format && a.world == b.world;
}

// One host application with its effect instance: After Effects or Premiere Pro.
struct Application {
    // Appears in the check texts; the choice between the two hosts' behaviour rests on the
    // premiere flag, not on this name.
    std::string name;
    bool premiere = false;
    host::HostSession session;
    // Null until ParamsSetup has seen the expected number of records added. ChangePreset and the
    // renders dereference it unchecked, so Run tests it for both applications first.
    std::unique_ptr<host::ParameterRecords> params;
};

// Stored frames of one look, by layout, for comparing layouts with each other.
using RenderedFrames = std::map<PixelFormatKind, std::unique_ptr<host::FrameBuffer>>;

// Holds what the steps share: the entry point, the log and the suite host. The methods that take
// an Application work on that application's session and records, so a step for one leaves the
// other's parameters alone.
class EffectCommands {
public:
    EffectCommands(PF_EffectMainFunc effectMain, std::string outputDirectory, CheckLog& log)
        : effectMain_(effectMain), outputDirectory_(std::move(outputDirectory)), log_(log) {}

    void Run();

private:
    // The one way to the effect. Commands that need no parameters or output layer leave those
    // pointers null, so the effect must not touch them in about and the setup commands.
    PF_Err Send(Application& app, PF_Cmd cmd, PF_OutData& out, PF_ParamDef** params = nullptr,
                PF_LayerDef* output = nullptr, void* extra = nullptr) {
        return effectMain_(cmd, &app.session.in_data(), &out, params, output, extra);
    }

    void StartApplication(Application& app, const std::string& name, bool premiere);
    void About(Application& app);
    void GlobalSetup(Application& app);
    void GlobalSetupWithoutBasicSuite();
    void ParamsSetup(Application& app);
    void CheckAddedParameters(Application& app);
    void ChangePreset(Application& app);
    void Render(Application& app, PixelFormatKind kind, const std::string& look, RenderedFrames& frames);
    void RenderMismatchedFormats(Application& app);
    void RenderAborted(Application& app);
    void CompareLayouts(const RenderedFrames& frames, const std::string& look);
    void ExpectSuiteCalls(const std::vector<SuiteCall>& expected, const std::string& what);

    PF_EffectMainFunc effectMain_;
    std::string outputDirectory_;
    CheckLog& log_;
    // Shared by both applications, whose in_data points into it, so it has to outlive their use.
    // Its constructor throws if another instance exists, which limits EffectCommands to one object
    // at a time.
    PixelFormatSuiteHost suites_;
};

// Only fills in what the effect can read from in_data; no command is sent here. It must run before
// the first Send for the application.
void EffectCommands::StartApplication(Application& app, const std::string& name, bool premiere) {
    app.name = name;
    app.premiere = premiere;
    PF_InData& in = app.session.in_data();
    in.appl_id = premiere ? PF_ApplId_PREMIERE : host::kApplIdAfterEffects;
    // After Effects has a basic suite too; the effect must not use it there.
    in.pica_basicP = suites_.basicSuite();
    app.session.SetTime(kRenderTime, kRenderTimeStep, kRenderTimeScale);
}

// Closes a step: the recorded calls must match in number, order and content, and no suite may
// remain held. It also empties the list, so a step that skipped it would hand its calls to the
// next comparison.
void EffectCommands::ExpectSuiteCalls(const std::vector<SuiteCall>& expected, const std::string& what) {
    const std::vector<SuiteCall>& actual = suites_.calls();
    bool same = actual.size() == expected.size();
    // With unequal sizes same is already false and the loop does not run, so actual is not read
    // past its end.
    for (std::size_t i = 0; same && i < expected.size(); ++i) same = SameCall(actual[i], expected[i]);
    log_.Check(same, what + ": suite calls were " + SuiteCallsText(actual) + "; expected " + SuiteCallsText(expected));
    // An acquisition adds one and a release takes one away, so a balanced step ends at 0; a
    // forgotten release leaves 1.
    log_.Equal(suites_.held(), 0, what + ": suites still held");
    suites_.ClearCalls();
}

// Checks that the effect writes its text and nothing else. The text's length is compared, not its
// wording.
void EffectCommands::About(Application& app) {
    log_.Step("about");
    PF_OutData out = PatternedOutData();
    const PF_Err err = Send(app, PF_Cmd_ABOUT, out);
    log_.Equal(err, PF_Err_NONE, "about: result");
    const std::size_t length = TextLength(out.return_msg);
    log_.Equal(length, kAboutTextLength, "about: length of the text in return_msg");
    bool restUntouched = true;
    // The text takes indices 0 to kAboutTextLength - 1 and its zero byte the next one, so the
    // pattern must survive from kAboutTextLength + 1 to the end of the field.
    for (std::size_t i = kAboutTextLength + 1; i < sizeof out.return_msg; ++i) {
        restUntouched = restUntouched && static_cast<unsigned char>(out.return_msg[i]) == kOutDataPattern;
    }
    log_.Check(restUntouched, "about: return_msg written beyond the text and its zero byte");
    log_.Check(out.my_version == static_cast<A_u_long>(PatternLong()) && out.out_flags == PatternLong() &&
                   out.num_params == PatternLong() && out.out_flags2 == PatternLong(),
               "about: a field other than return_msg was written");
    ExpectSuiteCalls({}, "about");
}

// Both applications must get the same version and flags; they differ in the suite calls. Premiere
// Pro must be told the supported formats, while After Effects must cause no suite call at all.
void EffectCommands::GlobalSetup(Application& app) {
    const std::string at = "global setup as " + app.name;
    log_.Step(at);
    PF_OutData out = PatternedOutData();
    const PF_Err err = Send(app, PF_Cmd_GLOBAL_SETUP, out);
    log_.Equal(err, PF_Err_NONE, at + ": result");
    log_.Equal(CheckLog::Hex(out.my_version), CheckLog::Hex(kIdentity.effectVersion), at + ": my_version");
    log_.Equal(CheckLog::Hex(static_cast<A_u_long>(out.out_flags)), CheckLog::Hex(kIdentity.outFlags), at + ": out_flags");
    log_.Equal(CheckLog::Hex(static_cast<A_u_long>(out.out_flags2)), CheckLog::Hex(kIdentity.outFlags2), at + ": out_flags2");
    if (!app.premiere) {
        ExpectSuiteCalls({}, at);
        return;
    }
    // A clear, then 32-bit float before 8-bit, within one acquisition.
    const PF_ProgPtr ref = app.session.in_data().effect_ref;
    // The effect has to pass on the effect_ref it got in in_data; any other value makes the
    // recorded call differ from this one.
    SuiteCall clear{SuiteCall::What::ClearFormats};
    clear.effectRef = ref;
    SuiteCall addFloat{SuiteCall::What::AddFormat};
    addFloat.effectRef = ref;
    addFloat.format = PrPixelFormat_BGRA_4444_32f;
    SuiteCall add8 = addFloat;
    add8.format = PrPixelFormat_BGRA_4444_8u;
    ExpectSuiteCalls({Acquire(), clear, addFloat, add8, Release()}, at);
}

// Uses an Application of its own, so clearing pica_basicP does not reach the session that Run goes
// on using for Premiere Pro.
void EffectCommands::GlobalSetupWithoutBasicSuite() {
    // Premiere without a basic suite: the suite cannot be acquired, and the
    // effect must say so with 515 rather than let anything escape.
    const std::string at = "global setup as Premiere Pro without a basic suite";
    log_.Step(at);
    Application app;
    StartApplication(app, "Premiere Pro", true);
    app.session.in_data().pica_basicP = nullptr;
    PF_OutData out = PatternedOutData();
    const PF_Err err = Send(app, PF_Cmd_GLOBAL_SETUP, out);
    log_.Equal(err, PF_Err_INVALID_CALLBACK, at + ": result");
    // The version is expected even though the command fails, so the effect has to write it whether
    // or not the suite can be had.
    log_.Equal(CheckLog::Hex(out.my_version), CheckLog::Hex(kIdentity.effectVersion), at + ": my_version");
    ExpectSuiteCalls({}, at);
}

// Checks the count reported in num_params and the add_param calls the session saw, then the
// records one by one. The two counts are compared with different constants because num_params is
// what the effect states and the calls are what it did.
void EffectCommands::ParamsSetup(Application& app) {
    const std::string at = "parameter setup in " + app.name;
    log_.Step(at);
    PF_OutData out = PatternedOutData();
    const PF_Err err = Send(app, PF_Cmd_PARAMS_SETUP, out);
    log_.Equal(err, PF_Err_NONE, at + ": result");
    log_.Equal(out.num_params, kParameterCount, at + ": num_params");
    log_.Equal(app.session.addParamCalls(), static_cast<int>(kAddedParameters), at + ": add_param calls");
    ExpectSuiteCalls({}, at);
    CheckAddedParameters(app);
    // Records are built only from a full set, since later steps index them by parameter number.
    // Otherwise params stays null and Run stops before rendering.
    if (app.session.addedParams().size() == kAddedParameters) {
        app.params = std::make_unique<host::ParameterRecords>(app.session.addedParams());
    }
}

// Compares as many records as both lists have; a wrong number of calls has been logged by
// ParamsSetup already.
void EffectCommands::CheckAddedParameters(Application& app) {
    const std::vector<PF_ParamDef>& added = app.session.addedParams();
    for (std::size_t i = 0; i < added.size() && i < kParameters.size(); ++i) {
        const PF_ParamDef& def = added[i];
        const ExpectedParameter& expected = kParameters[i];
        // The input layer is parameter 0 and is not added by the effect, so added[0] is parameter
        // 1, and its id must be 1 as well.
        const int index = static_cast<int>(i) + 1;
        const std::string at = app.name + ": parameter " + std::to_string(index) + " \"" + expected.name + "\"";
        log_.Equal(def.uu.id, A_long{index}, at + ": id");
        log_.Equal(def.param_type, expected.type, at + ": type");
        log_.Equal(std::string(def.name, TextLength(def.name)), std::string(expected.name), at + ": name");
        log_.Check(def.name[sizeof def.name - 1] == '\0', at + ": name not terminated");
        // The supervise flag makes the host send PF_Cmd_USER_CHANGED_PARAM when the popup changes,
        // the command ChangePreset plays out. No other parameter may carry a flag.
        log_.Equal(def.flags, index == PRESET ? PF_ParamFlag_SUPERVISE | PF_ParamFlag_CANNOT_TIME_VARY : 0, at + ": flags");
        if (expected.type == PF_Param_POPUP) {
            const PF_PopupDef& pd = def.u.pd;
            // Popup values count from 1, so 1 is the first of the 8 choices.
            log_.Equal(pd.value, A_long{1}, at + ": value");
            log_.Equal(int{pd.num_choices}, 8, at + ": num_choices");
            log_.Equal(int{pd.dephault}, 1, at + ": default");
            log_.Equal(std::string(pd.namesptr ? pd.namesptr : "(null)"), std::string(kPresetChoicesText), at + ": choices");
        } else if (expected.type == PF_Param_FLOAT_SLIDER) {
            const PF_FloatSliderDef& fs = def.u.fs_d;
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

// Plays a user picking a preset: the popup is set first, as a host would do, and the effect then
// has to write the preset's values into the records. Those values stay in app.params, so renders
// after this use the new look.
void EffectCommands::ChangePreset(Application& app) {
    const std::string at = app.name + ": preset change to \"Cinta danada\"";
    log_.Step(at);
    host::ParameterRecords& params = *app.params;
    params.SetPopup(kCintaDanada);
    // Cleared so that a flag found afterwards was set by this command.
    for (int i = 0; i < PARAM_COUNT; ++i) params[i].uu.change_flags = 0;
    const double amountBefore = params[AMOUNT].u.fs_d.value;

    PF_OutData out = PatternedOutData();
    // Starts from the flags of global setup instead of the byte pattern, since the check below
    // expects exactly these with the rerender bit added.
    out.out_flags = static_cast<A_long>(kIdentity.outFlags);
    PF_UserChangedParamExtra extra{PRESET};
    const PF_Err err = Send(app, PF_Cmd_USER_CHANGED_PARAM, out, params.list(), nullptr, &extra);
    log_.Equal(err, PF_Err_NONE, at + ": result");
    log_.Equal(CheckLog::Hex(static_cast<A_u_long>(out.out_flags)),
               CheckLog::Hex(kIdentity.outFlags | PF_OutFlag_FORCE_RERENDER), at + ": out_flags");

    std::array<bool, PARAM_COUNT> written{};
    // Each listed parameter must hold the preset's value and be marked as changed; without the
    // mark the host would not take over the new value.
    for (const PresetValue& row : kCintaDanadaValues) {
        written[static_cast<std::size_t>(row.index)] = true;
        const std::string which = at + ": parameter " + std::to_string(row.index);
        log_.Equal(params[row.index].u.fs_d.value, row.value, which + " value");
        log_.Equal(params[row.index].uu.change_flags, PF_ChangeFlag_CHANGED_VALUE, which + " change flags");
    }
    for (int i = 0; i < PARAM_COUNT; ++i) {
        // The rest, including the popup and the effect amount, must not be marked as changed.
        if (!written[static_cast<std::size_t>(i)]) {
            log_.Equal(params[i].uu.change_flags, A_long{0}, at + ": change flags of parameter " + std::to_string(i));
        }
    }
    log_.Equal(params[AMOUNT].u.fs_d.value, amountBefore, at + ": effect amount");
    log_.Equal(params[PRESET].u.pd.value, kCintaDanada, at + ": popup value");
    ExpectSuiteCalls({}, at);
}

// Renders one layout and keeps the frame twice: as a file in the output directory and in frames
// for CompareLayouts. The parameters come from app.params as they stand, so look only names the
// result and does not select it.
void EffectCommands::Render(Application& app, PixelFormatKind kind, const std::string& look, RenderedFrames& frames) {
    const std::string at = app.name + ": render of the " + look + " look in " + KindName(kind);
    log_.Step(at);
    host::ParameterRecords& params = *app.params;
    // Padded input rows and a bottom-up output, as hosts may hand them over.
    host::FrameBuffer input(kind, host::FrameShape{kTestFrameWidth, kTestFrameHeight, 12, false, 64});
    // On the heap because the frame outlives this call: frames takes it over at the end.
    auto output = std::make_unique<host::FrameBuffer>(
        kind, host::FrameShape{kTestFrameWidth, kTestFrameHeight, 4, true, 64});
    DrawTestFrame(input);
    // The input buffer lives only for this call, so every render has to set its own input before
    // sending the command.
    params.SetInput(input.layer());
    if (app.premiere) {
        // Formats are looked up by the world's address. Entries of an earlier render go first,
        // since a new buffer may get an address used before.
        suites_.ClearWorldFormats();
        suites_.SetWorldFormat(&output->layer(), PremiereFormat(kind));
        // Registers the layer inside the parameter record, not input.layer(), because the record's
        // address is the one the effect sees through the list.
        suites_.SetWorldFormat(&params[INPUT].u.ld, PremiereFormat(kind));
    }
    PF_OutData out = PatternedOutData();
    const PF_Err err = Send(app, PF_Cmd_RENDER, out, params.list(), &output->layer());
    log_.Equal(err, PF_Err_NONE, at + ": result");
    log_.Check(output->OutsidePixelsUntouched(), at + ": bytes outside the output pixels were written");
    if (app.premiere) {
        SuiteCall outputFormat{SuiteCall::What::GetFormat};
        outputFormat.world = &output->layer();
        SuiteCall inputFormat{SuiteCall::What::GetFormat};
        inputFormat.world = &params[INPUT].u.ld;
        // One acquisition, the output's format before the input's, then the release. The order is
        // part of the expectation.
        ExpectSuiteCalls({Acquire(), outputFormat, inputFormat, Release()}, at);
    } else {
        ExpectSuiteCalls({}, at);
    }
    const std::string path = outputDirectory_ + "/" + FrameFileName(look, KindName(kind));
    const std::string writeError = WriteFrameFile(path, *output);
    log_.Check(writeError.empty(), at + ": " + writeError);
    frames[kind] = std::move(output);
}

// The effect must refuse the pair with PF_Err_BAD_CALLBACK_PARAM before it writes a pixel, and
// still release the suite.
void EffectCommands::RenderMismatchedFormats(Application& app) {
    const std::string at = app.name + ": render with an 8-bit output and a 32-bit float input";
    log_.Step(at);
    host::ParameterRecords& params = *app.params;
    host::FrameBuffer input(PixelFormatKind::BGRA32F, kTestFrameWidth, kTestFrameHeight);
    host::FrameBuffer output(PixelFormatKind::BGRA8, kTestFrameWidth, kTestFrameHeight);
    DrawTestFrame(input);
    // A known fill: after the refusal each pixel byte must still be 0x3C.
    output.FillPixelBytes(0x3C);
    params.SetInput(input.layer());
    suites_.ClearWorldFormats();
    suites_.SetWorldFormat(&output.layer(), PrPixelFormat_BGRA_4444_8u);
    suites_.SetWorldFormat(&params[INPUT].u.ld, PrPixelFormat_BGRA_4444_32f);
    PF_OutData out = PatternedOutData();
    const PF_Err err = Send(app, PF_Cmd_RENDER, out, params.list(), &output.layer());
    log_.Equal(err, PF_Err_BAD_CALLBACK_PARAM, at + ": result");
    const std::vector<std::uint8_t> bytes = output.PixelBytes();
    bool untouched = output.OutsidePixelsUntouched();
    for (const std::uint8_t byte : bytes) untouched = untouched && byte == 0x3C;
    log_.Check(untouched, at + ": the output was written");
    log_.Equal(suites_.held(), 0, at + ": suites still held");
    // The calls made before the refusal are not compared, so the list is emptied here in place of
    // ExpectSuiteCalls.
    suites_.ClearCalls();
}

// Shows that the effect polls before writing a row: with the stop at row 10, row 10 and those
// below must keep their fill. Rows 0 to 9 are not examined.
void EffectCommands::RenderAborted(Application& app) {
    const std::string at = app.name + ": render stopped by the host at row " + std::to_string(kAbortRow);
    log_.Step(at);
    host::ParameterRecords& params = *app.params;
    host::FrameBuffer input(PixelFormatKind::ARGB8, kTestFrameWidth, kTestFrameHeight);
    host::FrameBuffer output(PixelFormatKind::ARGB8, kTestFrameWidth, kTestFrameHeight);
    DrawTestFrame(input);
    output.FillPixelBytes(0x3C);
    params.SetInput(input.layer());
    // The session counts polls from its start; stop at this render's row kAbortRow.
    app.session.AbortFromCall(app.session.abortCalls() + kAbortRow, kAbortCode);
    PF_OutData out = PatternedOutData();
    const PF_Err err = Send(app, PF_Cmd_RENDER, out, params.list(), &output.layer());
    // The callback would go on answering with the code in later renders, so it is switched off
    // before the checks.
    app.session.AbortFromCall(-1, PF_Err_NONE);
    log_.Equal(err, kAbortCode, at + ": result");
    bool rowsBelowUntouched = true;
    for (int y = kAbortRow; y < kTestFrameHeight; ++y) {
        for (const std::uint8_t byte : output.RowBytes(y)) rowsBelowUntouched = rowsBelowUntouched && byte == 0x3C;
    }
    log_.Check(rowsBelowUntouched, at + ": rows from the stopping row on were written");
    ExpectSuiteCalls({}, at);
}

// The four layouts carry the same picture; the 8-bit layouts must agree
// exactly, channel for channel, since only the places of the bytes differ.
void EffectCommands::CompareLayouts(const RenderedFrames& frames, const std::string& look) {
    const auto argb = frames.find(PixelFormatKind::ARGB8);
    const auto bgra = frames.find(PixelFormatKind::BGRA8);
    if (argb == frames.end() || bgra == frames.end()) return;
    long differing = 0;
    for (int y = 0; y < kTestFrameHeight; ++y) {
        for (int x = 0; x < kTestFrameWidth; ++x) {
            // GetStored makes pixels of different byte order comparable; comparing raw bytes would
            // report the layouts' own difference.
            if (argb->second->GetStored(x, y) != bgra->second->GetStored(x, y)) ++differing;
        }
    }
    log_.Equal(differing, 0L, look + " look: pixels that differ between argb8 and bgra8");
}

// Runs the steps in the order their data needs: setup, default look, preset change, second look,
// then the two renders that must not finish. The default look has to be rendered before
// ChangePreset overwrites the records.
void EffectCommands::Run() {
    Application afterEffects;
    StartApplication(afterEffects, "After Effects", false);
    Application premiere;
    StartApplication(premiere, "Premiere Pro", true);

    About(afterEffects);
    GlobalSetup(afterEffects);
    GlobalSetup(premiere);
    GlobalSetupWithoutBasicSuite();
    ParamsSetup(afterEffects);
    ParamsSetup(premiere);
    if (!afterEffects.params || !premiere.params) {
        log_.Fail("parameter setup did not register 39 parameters; nothing rendered");
        return;
    }

    // A separate map for each look, since frames are keyed by layout alone and a second look would
    // replace the first.
    RenderedFrames defaultLook;
    for (const PixelFormatKind kind : kAfterEffectsKinds) Render(afterEffects, kind, kDefaultLookName, defaultLook);
    for (const PixelFormatKind kind : kPremiereKinds) Render(premiere, kind, kDefaultLookName, defaultLook);
    CompareLayouts(defaultLook, kDefaultLookName);

    ChangePreset(afterEffects);
    ChangePreset(premiere);
    RenderedFrames cintaDanada;
    for (const PixelFormatKind kind : kAfterEffectsKinds) Render(afterEffects, kind, kCintaDanadaLookName, cintaDanada);
    for (const PixelFormatKind kind : kPremiereKinds) Render(premiere, kind, kCintaDanadaLookName, cintaDanada);
    CompareLayouts(cintaDanada, kCintaDanadaLookName);

    RenderMismatchedFormats(premiere);
    RenderAborted(afterEffects);
}

}  // namespace

// Joins look and layout, so "a" and "b" give "a-b.vframe". Both parts are needed, or renders would
// overwrite each other's files.
std::string FrameFileName(const std::string& look, const char* kindName) {
    return look + "-" + kindName + ".vframe";
}

// The object, and with it the active suite host, lives until Run returns. Results reach the caller
// through log alone.
void RunEffectCommands(PF_EffectMainFunc effectMain, const std::string& outputDirectory, CheckLog& log) {
    EffectCommands(effectMain, outputDirectory, log).Run();
}

}  // namespace winhost
