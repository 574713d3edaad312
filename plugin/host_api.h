// Declarations of the host records, callbacks and suites that the effect uses.
//
// These are the After Effects effect interface as this plug-in sees it: only the
// fields the plug-in reads or writes, under the host's own names. Everything the
// plug-in includes from the host goes through this one header, so a build against
// the host's published headers replaces this include and nothing else.
#pragma once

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
using PF_FpLong = double;
using PF_FpShort = float;

using PF_Err = A_long;
using PF_Cmd = A_long;
using PF_ParamIndex = A_long;
using PF_ParamType = A_long;
using PF_ParamFlags = A_long;
using PF_ChangeFlags = A_long;
using PF_ValueDisplayFlags = A_short;
using PF_FSliderFlags = A_long;

// Opaque handle the host passes in every PF_InData and expects back in callbacks.
using PF_ProgPtr = struct PF_ProgressInfo*;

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
enum : A_long {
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

enum : A_long {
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
constexpr A_long PF_ApplId_PREMIERE = 0x50724D72;  // 'PrMr'

constexpr PrPixelFormat PrPixelFormat_BGRA_4444_8u = 0x61726762;   // b g r a
constexpr PrPixelFormat PrPixelFormat_BGRA_4444_32f = 0x61724742;  // B G r a

constexpr int PF_MAX_EFFECT_MSG_LEN = 255;
constexpr int PF_MAX_EFFECT_PARAM_NAME_LEN = 31;

// ---- Images --------------------------------------------------------------
struct PF_LayerDef {
    void* data;         // first pixel of the top row
    A_long rowbytes;    // signed distance in bytes from one row to the next
    A_long width;
    A_long height;
    A_long world_flags;
};
using PF_EffectWorld = PF_LayerDef;

// ---- Parameter records ---------------------------------------------------
struct PF_PopupDef {
    A_long value;
    A_short num_choices;
    A_short dephault;
    const A_char* namesptr;
};

constexpr int PF_MAX_FLOAT_DESC_LEN = 32;

struct PF_FloatSliderDef {
    PF_FpLong value;
    PF_FpLong phase;
    A_char value_desc[PF_MAX_FLOAT_DESC_LEN];
    PF_FpShort valid_min;
    PF_FpShort valid_max;
    PF_FpShort slider_min;
    PF_FpShort slider_max;
    PF_FpShort dephault;
    A_short precision;
    PF_ValueDisplayFlags display_flags;
    PF_FSliderFlags fs_flags;
    PF_FpShort curve_tolerance;
    A_u_char useExponent;
    PF_FpShort exponent;
};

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
    A_long ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    PF_ParamFlags flags;
    PF_ParamDefUnion u;
};
using PF_ParamDefPtr = PF_ParamDef*;
using PF_ParamList = PF_ParamDef**;

// Extra argument of PF_Cmd_USER_CHANGED_PARAM.
struct PF_UserChangedParamExtra {
    PF_ParamIndex param_index;
};

// ---- Suites --------------------------------------------------------------
// The basic suite through which every other suite is acquired and released.
struct SPBasicSuite {
    A_long (*AcquireSuite)(const char* name, A_long version, const void** suite);
    A_long (*ReleaseSuite)(const char* name, A_long version);
};

constexpr const char* kPFPixelFormatSuite = "PF Pixel Format Suite";
constexpr A_long kPFPixelFormatSuiteVersion1 = 1;

struct PF_PixelFormatSuite1 {
    PF_Err (*ClearSupportedPixelFormats)(PF_ProgPtr effect_ref);
    PF_Err (*AddSupportedPixelFormat)(PF_ProgPtr effect_ref, PrPixelFormat pixelFormat);
    PF_Err (*GetPixelFormat)(PF_EffectWorld* inWorld, PrPixelFormat* outPixelFormat);
};

// ---- Per-command records -------------------------------------------------
struct PF_InteractCallbacks {
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    PF_Err (*abort)(PF_ProgPtr effect_ref);
};

struct PF_InData {
    PF_InteractCallbacks inter;
    PF_ProgPtr effect_ref;
    A_long appl_id;
    A_long current_time;
    A_long time_step;
    A_u_long time_scale;
    SPBasicSuite* pica_basicP;
};

struct PF_OutData {
    A_u_long my_version;
    A_long num_params;
    A_long out_flags;
    A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
    A_long out_flags2;
};

// ---- Registration ----------------------------------------------------------
using PF_PluginDataPtr = void*;

using PF_PluginDataCB2 = PF_Err (*)(PF_PluginDataPtr inPtr, const A_u_char* inNodeName,
                                    const A_u_char* inMatchName, const A_u_char* inCategoryName,
                                    const A_u_char* inEntryPointName, A_long inKind,
                                    A_long inAEMajorVersion, A_long inAEMinorVersion,
                                    A_long inReservedInfo, const A_u_char* inSupportURL);

// Entry points the host looks up in the library.
using PF_EffectMainFunc = PF_Err (*)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamDef* params[], PF_LayerDef* output, void* extra);
using PF_PluginDataEntryFunc2 = PF_Err (*)(PF_PluginDataPtr inPtr,
                                           PF_PluginDataCB2 inPluginDataCallBackPtr,
                                           SPBasicSuite* inSPBasicSuitePtr,
                                           const char* inHostName, const char* inHostVersion);
