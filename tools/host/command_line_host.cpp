/*
 * Plays the host's side of the effect's entry point. The constructor fills the callback tables
 * once; after that each command goes through Send, which marks this host as the thread's running
 * one while the effect calls back. AddParam finds its host through effect_ref, AcquireSuite and
 * GetPixelFormat through the thread's mark. Start must succeed before ChoosePreset or Render,
 * since both pass on the records it collects, and SetTime sets the clock that later commands
 * carry.
 */
#include "tools/host/command_line_host.h"

#include "plugin/param_index.h"

#include <cstring>
#include <stdexcept>

namespace host {

namespace {

// The suite functions carry no context: they reach the host whose command is
// running on the calling thread. Each worker of the command line has its own.
thread_local CommandLineHost* tRunning = nullptr;

// Marks a host as running for one scope. The destructor puts the earlier mark back even when the
// effect throws, so a command sent from inside another leaves the outer host marked again.
class Running {
public:
    explicit Running(CommandLineHost& host) : previous_(tRunning) { tRunning = &host; }
    ~Running() { tRunning = previous_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    CommandLineHost* previous_;
};

// What AcquireSuite answers for a suite it does not offer.
constexpr SPErr kSuiteNotFound = 0x21536E46;  // '!SnF'

bool IsPixelFormatSuite(const char* name, std::int32_t version) {
    return name != nullptr && std::strcmp(name, kPFPixelFormatSuite) == 0 && version == kPFPixelFormatSuiteVersion1;
}

}  // namespace

// Services without an implementation get a function that returns an error, so an effect that calls
// one receives a code instead of jumping through a null pointer. The tables hold addresses of this
// object and its members, so the host must stay where it was built.
CommandLineHost::CommandLineHost(HostApp app, PF_EffectMainFunc effectMain) : effectMain_(effectMain) {
    in_data_.inter.checkout_param = &NotOffered<PF_ProgPtr, PF_ParamIndex, A_long, A_long, A_u_long, PF_ParamDef*>;
    in_data_.inter.checkin_param = &NotOffered<PF_ProgPtr, PF_ParamDef*>;
    in_data_.inter.add_param = &CommandLineHost::AddParam;
    in_data_.inter.abort = &CommandLineHost::Abort;
    in_data_.inter.progress = &NotOffered<PF_ProgPtr, A_long, A_long>;
    in_data_.inter.register_ui = &NotOffered<PF_ProgPtr, PF_CustomUIInfo*>;
    // The effect hands effect_ref back in every callback; it leads to us.
    in_data_.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
    in_data_.appl_id = app == HostApp::PremierePro ? PF_ApplId_PREMIERE : PF_ApplId_AFTER_EFFECTS;
    in_data_.pica_basicP = &basic_;
    SetTime(0, 1, 24);

    basic_.AcquireSuite = &CommandLineHost::AcquireSuite;
    basic_.ReleaseSuite = &CommandLineHost::ReleaseSuite;
    basic_.IsEqual = [](const char* a, const char* b) -> SPBoolean { return a && b && std::strcmp(a, b) == 0; };
    basic_.AllocateBlock = &NotOffered<std::size_t, void**>;
    basic_.FreeBlock = &NotOffered<void*>;
    basic_.ReallocateBlock = &NotOffered<void*, std::size_t, void**>;
    basic_.Undefined = &NotOffered<>;
    pixelFormatSuite_.AddSupportedPixelFormat = &CommandLineHost::AddSupportedPixelFormat;
    pixelFormatSuite_.ClearSupportedPixelFormats = &CommandLineHost::ClearSupportedPixelFormats;
    pixelFormatSuite_.NewWorldOfPixelFormat =
        &NotOffered<PF_ProgPtr, A_u_long, A_u_long, PF_NewWorldFlags, PrPixelFormat, PF_EffectWorld*>;
    pixelFormatSuite_.DisposeWorld = &NotOffered<PF_ProgPtr, PF_EffectWorld*>;
    pixelFormatSuite_.GetPixelFormat = &CommandLineHost::GetPixelFormat;
    pixelFormatSuite_.GetBlackForPixelFormat = &NotOffered<PrPixelFormat, void*>;
    pixelFormatSuite_.GetWhiteForPixelFormat = &NotOffered<PrPixelFormat, void*>;
    pixelFormatSuite_.ConvertColorToPixelFormattedData = &NotOffered<PrPixelFormat, float, float, float, float, void*>;
}

PF_Err CommandLineHost::Send(PF_Cmd cmd, PF_ParamDef** params, PF_LayerDef* output, void* extra) {
    const Running running(*this);
    return effectMain_(cmd, &in_data_, &out_data_, params, output, extra);
}

PF_Err CommandLineHost::About() { return Send(PF_Cmd_ABOUT, nullptr, nullptr, nullptr); }

PF_Err CommandLineHost::Start() {
    if (const PF_Err err = Send(PF_Cmd_GLOBAL_SETUP, nullptr, nullptr, nullptr)) return err;
    // Reached only once global setup has succeeded. Dropping both here means that a failed
    // parameter setup leaves params() throwing, not answering with the records of an earlier
    // Start.
    added_.clear();
    params_.reset();
    // During this command the effect calls AddParam, which fills added_.
    if (const PF_Err err = Send(PF_Cmd_PARAMS_SETUP, nullptr, nullptr, nullptr)) return err;
    // A record count other than 39 throws std::invalid_argument.
    params_.emplace(added_);
    added_.clear();
    return PF_Err_NONE;
}

ParameterRecords& CommandLineHost::params() {
    if (!params_) throw std::logic_error("the effect's parameters are not set up");
    return *params_;
}

PF_Err CommandLineHost::ChoosePreset(A_long value) {
    // Stored before the command goes out, so the effect finds the new value in the list it
    // receives.
    params().SetPopup(value);
    PF_UserChangedParamExtra extra{PRESET};
    return Send(PF_Cmd_USER_CHANGED_PARAM, params().list(), nullptr, &extra);
}

void CommandLineHost::SetTime(A_long currentTime, A_long timeStep, A_u_long timeScale) {
    in_data_.current_time = currentTime;
    in_data_.time_step = timeStep;
    in_data_.time_scale = timeScale;
}

PF_Err CommandLineHost::Render(PixelFormatKind kind, const PF_LayerDef& input, PF_LayerDef& output) {
    ParameterRecords& records = params();
    records.SetInput(input);
    // GetPixelFormat recognises worlds by these addresses, so they are set before the command.
    // They stay in place afterwards, until the next Render.
    inputPixels_ = input.data;
    outputPixels_ = output.data;
    frameFormat_ = PremiereFormatOf(kind);
    return Send(PF_Cmd_RENDER, records.list(), &output, nullptr);
}

CommandLineHost& CommandLineHost::From(PF_ProgPtr effect_ref) { return *reinterpret_cast<CommandLineHost*>(effect_ref); }

PF_Err CommandLineHost::AddParam(PF_ProgPtr effect_ref, PF_ParamIndex /*index*/, PF_ParamDefPtr def) {
    // The record is copied, as the effect may reuse its own. The index is ignored, so the order of
    // calls decides the place: the first record added becomes parameter 1.
    From(effect_ref).added_.push_back(*def);
    return PF_Err_NONE;
}

// The command line renders every frame it starts.
PF_Err CommandLineHost::Abort(PF_ProgPtr /*effect_ref*/) { return PF_Err_NONE; }

// The table handed out is a member of the running host, so it must not be used after that host is
// gone. Outside a command no host is marked and the request is refused.
SPErr CommandLineHost::AcquireSuite(const char* name, std::int32_t version, const void** suite) {
    if (tRunning == nullptr || suite == nullptr || !IsPixelFormatSuite(name, version)) return kSuiteNotFound;
    *suite = &tRunning->pixelFormatSuite_;
    return PF_Err_NONE;
}

SPErr CommandLineHost::ReleaseSuite(const char* name, std::int32_t version) {
    return IsPixelFormatSuite(name, version) ? PF_Err_NONE : kSuiteNotFound;
}

// The formats the effect declares need no record: the command line hands it
// frames of the declared formats only.
PF_Err CommandLineHost::ClearSupportedPixelFormats(PF_ProgPtr /*effect_ref*/) { return PF_Err_NONE; }

PF_Err CommandLineHost::AddSupportedPixelFormat(PF_ProgPtr /*effect_ref*/, PrPixelFormat /*format*/) {
    return PF_Err_NONE;
}

// Compares pixel addresses, not world addresses, so a copy of a layer record still matches. For
// ARGB frames the answer is kUndeclaredFormat, without an error.
PF_Err CommandLineHost::GetPixelFormat(PF_EffectWorld* world, PrPixelFormat* format) {
    const CommandLineHost* self = tRunning;
    // A world the host never handed out has no format.
    if (self == nullptr || world == nullptr || format == nullptr || world->data == nullptr ||
        (world->data != self->inputPixels_ && world->data != self->outputPixels_)) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    *format = self->frameFormat_;
    return PF_Err_NONE;
}

}  // namespace host
