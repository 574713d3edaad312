// Declarations of the host records, callbacks and suites of the After Effects
// effect interface, under the host's own names.
//
// After Effects and Premiere Pro allocate, copy and read these records whole,
// so each one is declared at its full size with every field in its place as
// the hosts pass it to a 64-bit Windows plug-in: the fields the effect uses by
// name, the rest by name where their type is plain and as opaque blocks of the
// right size and alignment where it is not. Only fixed-width types are used,
// so the Linux build sees the same layout as the Windows build. The
// static_asserts at the end pin every record's size and the offset of every
// field the effect touches to the hosts' figures.
//
// Everything the plug-in takes from the host goes through this one header, so
// a build against the host's published headers replaces this include and
// nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VORNEL_EXPORT extern "C" __declspec(dllexport)
#else
#define VORNEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using A_long = std::int32_t;
using A_u_long = std::uint32_t;
using A_short = std::int16_t;
using A_u_short = std::uint16_t;
using A_char = char;
using A_u_char = unsigned char;
using A_Err = std::int32_t;
using PF_FpLong = double;
using PF_FpShort = float;
using PF_Fixed = std::int32_t;  // 16.16 fixed point
using PF_Boolean = A_char;

using PF_Err = A_long;
using PF_Cmd = A_long;
using PF_ParamIndex = A_long;
using PF_ParamType = A_long;
using PF_ParamFlags = A_long;
using PF_ParamUIFlags = A_long;
using PF_ParamValue = A_long;
using PF_ChangeFlags = A_long;
using PF_ValueDisplayFlags = A_short;
using PF_FSliderFlags = A_u_long;
using PF_OutFlags = A_long;
using PF_OutFlags2 = A_long;
using PF_InFlags = A_long;
using PF_WorldFlags = A_long;
using PF_NewWorldFlags = A_long;
using PF_Quality = A_long;
using PF_Field = A_long;

using PF_Handle = void**;
using PF_PixelPtr = void*;

// Opaque handle the host passes in every PF_InData and expects back in callbacks.
using PF_ProgPtr = struct PF_ProgressInfo*;

// Records the effect never looks into; it only carries pointers to them.
struct PF_UtilCallbacks;
struct PF_CustomUIInfo;

// A host callback the effect never calls, kept for its place in a table.
using PF_UnusedCallback = void (*)();

// Premiere's four-character pixel format code.
using PrPixelFormat = A_u_long;

// ---- Commands ------------------------------------------------------------
enum : PF_Cmd {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_RENDER = 11,
    PF_Cmd_USER_CHANGED_PARAM = 13,
};

// ---- Error codes ---------------------------------------------------------
enum : PF_Err {
    PF_Err_NONE = 0,
    PF_Err_OUT_OF_MEMORY = 4,
    PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
    PF_Err_INVALID_CALLBACK = 515,
    PF_Err_BAD_CALLBACK_PARAM = 516,
};

// ---- Flags ---------------------------------------------------------------
enum : PF_OutFlags {
    PF_OutFlag_NON_PARAM_VARY = 0x00000004,
    PF_OutFlag_FORCE_RERENDER = 0x00400000,
    PF_OutFlag_DEEP_COLOR_AWARE = 0x02000000,
};

enum : PF_ParamFlags {
    PF_ParamFlag_CANNOT_TIME_VARY = 0x02,
    PF_ParamFlag_SUPERVISE = 0x40,
};

enum : PF_ChangeFlags {
    PF_ChangeFlag_CHANGED_VALUE = 1,
};

enum : PF_ValueDisplayFlags {
    PF_ValueDisplayFlag_PERCENT = 1,
};

enum : PF_WorldFlags {
    PF_WorldFlag_DEEP = 1,
};

// ---- Parameter types -----------------------------------------------------
enum : PF_ParamType {
    PF_Param_LAYER = 0,
    PF_Param_POPUP = 7,
    PF_Param_FLOAT_SLIDER = 10,
    PF_Param_GROUP_START = 13,
    PF_Param_GROUP_END = 14,
};

// ---- Host application and pixel formats ----------------------------------
// The host's creator code in appl_id; anything but Premiere Pro's is After Effects.
constexpr A_long PF_ApplId_PREMIERE = 0x50724D72;       // 'PrMr'
constexpr A_long PF_ApplId_AFTER_EFFECTS = 0x46585443;  // 'FXTC'

constexpr PrPixelFormat PrPixelFormat_BGRA_4444_8u = 0x61726762;   // b g r a
constexpr PrPixelFormat PrPixelFormat_BGRA_4444_32f = 0x61724742;  // B G r a

constexpr int PF_MAX_EFFECT_MSG_LEN = 255;
constexpr int PF_MAX_EFFECT_NAME_LEN = 31;
constexpr int PF_MAX_EFFECT_PARAM_NAME_LEN = 31;
constexpr int PF_MAX_PARAM_DESCRIPTION_LEN = 31;

// ---- Small records -------------------------------------------------------
struct PF_Point {
    A_long h;
    A_long v;
};

struct PF_Rect {
    A_long left;
    A_long top;
    A_long right;
    A_long bottom;
};

struct PF_RationalScale {
    A_long num;
    A_u_long den;
};

struct PF_SpecVersion {
    A_short major;
    A_short minor;
};

// Audio records: never read by a video effect, so only their size matters.
struct PF_SoundWorld {
    alignas(8) A_u_char opaque[32];
};

// ---- Images --------------------------------------------------------------
struct PF_LayerDef {
    void* reserved0;  // the host's own
    void* reserved1;  // the host's own
    PF_WorldFlags world_flags;
    PF_PixelPtr data;   // first pixel of the top row
    A_long rowbytes;    // signed distance in bytes from one row to the next
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    void* platform_ref;
    A_long reserved_long1;
    void* reserved_long4;
    PF_RationalScale pix_aspect_ratio;
    void* reserved_long2;
    A_long origin_x;
    A_long origin_y;
    A_long reserved_long3;
    A_long dephault;
};
using PF_EffectWorld = PF_LayerDef;

// ---- Parameter records ---------------------------------------------------
struct PF_PopupDef {
    PF_ParamValue value;
    A_short num_choices;
    A_short dephault;
    union {
        const A_char* namesptr;  // the choices, separated by '|'
    } u;
};

struct PF_FloatSliderDef {
    PF_FpLong value;
    PF_FpLong phase;
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    PF_FpShort valid_min;
    PF_FpShort valid_max;
    PF_FpShort slider_min;
    PF_FpShort slider_max;
    PF_FpShort dephault;
    A_short precision;
    PF_ValueDisplayFlags display_flags;
    PF_FSliderFlags fs_flags;
    PF_FpShort curve_tolerance;
    PF_Boolean useExponent;
    PF_FpShort exponent;
};

// The kinds of parameter the effect registers. The host's union has further
// members (other parameter kinds), none larger than the layer, which sets the
// union's size.
union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_PopupDef pd;
    PF_FloatSliderDef fs_d;
};

union PF_ParamDefUU {
    A_long id;
    PF_ChangeFlags change_flags;
};

struct PF_ParamDef {
    PF_ParamDefUU uu;
    PF_ParamUIFlags ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    PF_ParamFlags flags;
    A_long unused;
    PF_ParamDefUnion u;
};
using PF_ParamDefPtr = PF_ParamDef*;
using PF_ParamList = PF_ParamDef**;

// Extra argument of PF_Cmd_USER_CHANGED_PARAM.
struct PF_UserChangedParamExtra {
    PF_ParamIndex param_index;
};

// ---- Suites --------------------------------------------------------------
using SPErr = std::int32_t;
using SPBoolean = std::int32_t;

constexpr SPErr kSPSuiteNotFoundError = 0x53214664;  // 'S!Fd'

// The basic suite through which every other suite is acquired and released.
struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, std::int32_t version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, std::int32_t version);
    SPBoolean (*IsEqual)(const char* token1, const char* token2);
    SPErr (*AllocateBlock)(std::size_t size, void** block);
    SPErr (*FreeBlock)(void* block);
    SPErr (*ReallocateBlock)(void* block, std::size_t newSize, void** newBlock);
    SPErr (*Undefined)();
};

constexpr const char* kPFPixelFormatSuite = "PF Pixel Format Suite";
constexpr std::int32_t kPFPixelFormatSuiteVersion1 = 1;

// Premiere Pro's version 1 of the pixel-format suite (After Effects has a
// shorter suite of the same name at version 2, which the effect never asks for).
struct PF_PixelFormatSuite1 {
    PF_Err (*AddSupportedPixelFormat)(PF_ProgPtr effect_ref, PrPixelFormat pixelFormat);
    PF_Err (*ClearSupportedPixelFormats)(PF_ProgPtr effect_ref);
    PF_Err (*NewWorldOfPixelFormat)(PF_ProgPtr effect_ref, A_u_long width, A_u_long height,
                                    PF_NewWorldFlags flags, PrPixelFormat pixelFormat, PF_EffectWorld* world);
    PF_Err (*DisposeWorld)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
    PF_Err (*GetPixelFormat)(PF_EffectWorld* inWorld, PrPixelFormat* outPixelFormat);
    PF_Err (*GetBlackForPixelFormat)(PrPixelFormat pixelFormat, void* outPixelData);
    PF_Err (*GetWhiteForPixelFormat)(PrPixelFormat pixelFormat, void* outPixelData);
    PF_Err (*ConvertColorToPixelFormattedData)(PrPixelFormat pixelFormat, float alpha, float red, float green,
                                               float blue, void* outPixelData);
};

// ---- Per-command records -------------------------------------------------
struct PF_InteractCallbacks {
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    PF_Err (*abort)(PF_ProgPtr effect_ref);
    PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
    PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* info);
    PF_UnusedCallback checkout_layer_audio;
    PF_UnusedCallback checkin_layer_audio;
    PF_UnusedCallback get_audio_data;
    void* reserved_str[3];
    void* reserved[10];
};

struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    PF_Quality quality;
    PF_SpecVersion version;
    A_long serial_num;
    A_long appl_id;
    A_long num_params;
    A_long reserved;
    A_long what_cpu;
    A_long what_fpu;
    A_long current_time;
    A_long time_step;
    A_long total_time;
    A_long local_time_step;
    A_u_long time_scale;
    PF_Field field;
    PF_Fixed shutter_angle;
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    A_long output_origin_x;
    A_long output_origin_y;
    PF_RationalScale downsample_x;
    PF_RationalScale downsample_y;
    PF_RationalScale pixel_aspect_ratio;
    PF_InFlags in_flags;
    PF_Handle global_data;
    PF_Handle sequence_data;
    PF_Handle frame_data;
    A_long start_sampL;
    A_long dur_sampL;
    A_long total_sampL;
    PF_SoundWorld src_snd;
    SPBasicSuite* pica_basicP;
    A_long pre_effect_source_origin_x;
    A_long pre_effect_source_origin_y;
    PF_Fixed shutter_phase;
};

struct PF_OutData {
    A_u_long my_version;
    A_char name[PF_MAX_EFFECT_NAME_LEN + 1];
    PF_Handle global_data;
    A_long num_params;
    PF_Handle sequence_data;
    A_long flat_sdata_size;
    PF_Handle frame_data;
    A_long width;
    A_long height;
    PF_Point origin;
    PF_OutFlags out_flags;
    A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
    A_long start_sampL;
    A_long dur_sampL;
    PF_SoundWorld dest_snd;
    PF_OutFlags2 out_flags2;
};

// ---- Registration ----------------------------------------------------------
using PF_PluginDataPtr = void*;

using PF_PluginDataCB2 = A_Err (*)(PF_PluginDataPtr inPtr, const A_u_char* inNodeName,
                                   const A_u_char* inMatchName, const A_u_char* inCategoryName,
                                   const A_u_char* inEntryPointName, A_long inKind,
                                   A_long inAEMajorVersion, A_long inAEMinorVersion,
                                   A_long inReservedInfo, const A_u_char* inSupportURL);

// Entry points the host looks up in the library.
using PF_EffectMainFunc = PF_Err (*)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamDef* params[], PF_LayerDef* output, void* extra);
using PF_PluginDataEntryFunc2 = A_Err (*)(PF_PluginDataPtr inPtr,
                                          PF_PluginDataCB2 inPluginDataCallBackPtr,
                                          SPBasicSuite* inSPBasicSuitePtr,
                                          const char* inHostName, const char* inHostVersion);

// ---- The hosts' Windows x64 layout ------------------------------------------
// The figures are the hosts', not derived from the declarations above: a
// field out of place stops the build here rather than corrupting a host.
static_assert(sizeof(void*) == 8, "the host records are laid out for 64-bit code");

static_assert(sizeof(PF_Point) == 8 && sizeof(PF_Rect) == 16 && sizeof(PF_RationalScale) == 8);
static_assert(sizeof(PF_SpecVersion) == 4 && sizeof(PF_SoundWorld) == 32 && alignof(PF_SoundWorld) == 8);

static_assert(sizeof(PF_InteractCallbacks) == 176 && alignof(PF_InteractCallbacks) == 8);
static_assert(offsetof(PF_InteractCallbacks, checkout_param) == 0);
static_assert(offsetof(PF_InteractCallbacks, checkin_param) == 8);
static_assert(offsetof(PF_InteractCallbacks, add_param) == 16);
static_assert(offsetof(PF_InteractCallbacks, abort) == 24);
static_assert(offsetof(PF_InteractCallbacks, progress) == 32);
static_assert(offsetof(PF_InteractCallbacks, get_audio_data) == 64);
static_assert(offsetof(PF_InteractCallbacks, reserved_str) == 72);
static_assert(offsetof(PF_InteractCallbacks, reserved) == 96);

static_assert(sizeof(PF_InData) == 408 && alignof(PF_InData) == 8);
static_assert(offsetof(PF_InData, inter) == 0);
static_assert(offsetof(PF_InData, utils) == 176);
static_assert(offsetof(PF_InData, effect_ref) == 184);
static_assert(offsetof(PF_InData, version) == 196);
static_assert(offsetof(PF_InData, appl_id) == 204);
static_assert(offsetof(PF_InData, current_time) == 224);
static_assert(offsetof(PF_InData, time_step) == 228);
static_assert(offsetof(PF_InData, time_scale) == 240);
static_assert(offsetof(PF_InData, extent_hint) == 260);
static_assert(offsetof(PF_InData, in_flags) == 308);
static_assert(offsetof(PF_InData, global_data) == 312);
static_assert(offsetof(PF_InData, total_sampL) == 344);
static_assert(offsetof(PF_InData, src_snd) == 352);
static_assert(offsetof(PF_InData, pica_basicP) == 384);
static_assert(offsetof(PF_InData, shutter_phase) == 400);

static_assert(sizeof(PF_OutData) == 408 && alignof(PF_OutData) == 8);
static_assert(offsetof(PF_OutData, my_version) == 0);
static_assert(offsetof(PF_OutData, name) == 4);
static_assert(offsetof(PF_OutData, global_data) == 40);
static_assert(offsetof(PF_OutData, num_params) == 48);
static_assert(offsetof(PF_OutData, sequence_data) == 56);
static_assert(offsetof(PF_OutData, frame_data) == 72);
static_assert(offsetof(PF_OutData, origin) == 88);
static_assert(offsetof(PF_OutData, out_flags) == 96);
static_assert(offsetof(PF_OutData, return_msg) == 100 && sizeof(PF_OutData::return_msg) == 256);
static_assert(offsetof(PF_OutData, start_sampL) == 356);
static_assert(offsetof(PF_OutData, dest_snd) == 368);
static_assert(offsetof(PF_OutData, out_flags2) == 400);

static_assert(sizeof(PF_LayerDef) == 120 && alignof(PF_LayerDef) == 8);
static_assert(offsetof(PF_LayerDef, reserved0) == 0);
static_assert(offsetof(PF_LayerDef, reserved1) == 8);
static_assert(offsetof(PF_LayerDef, world_flags) == 16);
static_assert(offsetof(PF_LayerDef, data) == 24);
static_assert(offsetof(PF_LayerDef, rowbytes) == 32);
static_assert(offsetof(PF_LayerDef, width) == 36);
static_assert(offsetof(PF_LayerDef, height) == 40);
static_assert(offsetof(PF_LayerDef, extent_hint) == 44);
static_assert(offsetof(PF_LayerDef, platform_ref) == 64);
static_assert(offsetof(PF_LayerDef, reserved_long1) == 72);
static_assert(offsetof(PF_LayerDef, reserved_long4) == 80);
static_assert(offsetof(PF_LayerDef, pix_aspect_ratio) == 88);
static_assert(offsetof(PF_LayerDef, reserved_long2) == 96);
static_assert(offsetof(PF_LayerDef, origin_x) == 104);
static_assert(offsetof(PF_LayerDef, reserved_long3) == 112);
static_assert(offsetof(PF_LayerDef, dephault) == 116);

static_assert(sizeof(PF_PopupDef) == 16 && alignof(PF_PopupDef) == 8);
static_assert(offsetof(PF_PopupDef, value) == 0);
static_assert(offsetof(PF_PopupDef, num_choices) == 4);
static_assert(offsetof(PF_PopupDef, dephault) == 6);
static_assert(offsetof(PF_PopupDef, u) == 8);

static_assert(sizeof(PF_FloatSliderDef) == 88 && alignof(PF_FloatSliderDef) == 8);
static_assert(offsetof(PF_FloatSliderDef, value) == 0);
static_assert(offsetof(PF_FloatSliderDef, phase) == 8);
static_assert(offsetof(PF_FloatSliderDef, value_desc) == 16);
static_assert(offsetof(PF_FloatSliderDef, valid_min) == 48);
static_assert(offsetof(PF_FloatSliderDef, valid_max) == 52);
static_assert(offsetof(PF_FloatSliderDef, slider_min) == 56);
static_assert(offsetof(PF_FloatSliderDef, slider_max) == 60);
static_assert(offsetof(PF_FloatSliderDef, dephault) == 64);
static_assert(offsetof(PF_FloatSliderDef, precision) == 68);
static_assert(offsetof(PF_FloatSliderDef, display_flags) == 70);
static_assert(offsetof(PF_FloatSliderDef, fs_flags) == 72);
static_assert(offsetof(PF_FloatSliderDef, curve_tolerance) == 76);
static_assert(offsetof(PF_FloatSliderDef, useExponent) == 80);
static_assert(offsetof(PF_FloatSliderDef, exponent) == 84);

static_assert(sizeof(PF_ParamDefUnion) == 120 && alignof(PF_ParamDefUnion) == 8);
static_assert(sizeof(PF_ParamDef) == 176 && alignof(PF_ParamDef) == 8);
static_assert(offsetof(PF_ParamDef, uu) == 0);
static_assert(offsetof(PF_ParamDef, ui_flags) == 4);
static_assert(offsetof(PF_ParamDef, ui_width) == 8);
static_assert(offsetof(PF_ParamDef, ui_height) == 10);
static_assert(offsetof(PF_ParamDef, param_type) == 12);
static_assert(offsetof(PF_ParamDef, name) == 16);
static_assert(offsetof(PF_ParamDef, flags) == 48);
static_assert(offsetof(PF_ParamDef, unused) == 52);
static_assert(offsetof(PF_ParamDef, u) == 56);

static_assert(sizeof(PF_UserChangedParamExtra) == 4 && offsetof(PF_UserChangedParamExtra, param_index) == 0);

static_assert(sizeof(SPBasicSuite) == 56);
static_assert(offsetof(SPBasicSuite, AcquireSuite) == 0);
static_assert(offsetof(SPBasicSuite, ReleaseSuite) == 8);
static_assert(offsetof(SPBasicSuite, Undefined) == 48);

static_assert(sizeof(PF_PixelFormatSuite1) == 64);
static_assert(offsetof(PF_PixelFormatSuite1, AddSupportedPixelFormat) == 0);
static_assert(offsetof(PF_PixelFormatSuite1, ClearSupportedPixelFormats) == 8);
static_assert(offsetof(PF_PixelFormatSuite1, NewWorldOfPixelFormat) == 16);
static_assert(offsetof(PF_PixelFormatSuite1, GetPixelFormat) == 32);
static_assert(offsetof(PF_PixelFormatSuite1, ConvertColorToPixelFormattedData) == 56);
