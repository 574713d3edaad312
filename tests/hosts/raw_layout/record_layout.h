// The hosts' record layout on Windows x64, typed in by hand from the hosts'
// figures: byte offsets, record sizes, table slots and constant values. The
// raw layout host builds and reads every record through these numbers only,
// never through the plug-in's declarations, so a field the plug-in declares
// out of place shows up as a wrong result or a call into the wrong slot.
#pragma once

#include <cstddef>
#include <cstdint>

namespace raw_layout {

// ---- PF_InData: 408 bytes -----------------------------------------------------
namespace in_data {
inline constexpr std::size_t kSize = 408;
// inter, the interaction callbacks, 176 bytes at 0: one pointer per slot.
inline constexpr std::size_t kCheckoutParam = 0;
inline constexpr std::size_t kCheckinParam = 8;
inline constexpr std::size_t kAddParam = 16;
inline constexpr std::size_t kAbort = 24;
inline constexpr std::size_t kProgress = 32;
inline constexpr std::size_t kRegisterUi = 40;
inline constexpr std::size_t kCheckoutLayerAudio = 48;
inline constexpr std::size_t kCheckinLayerAudio = 56;
inline constexpr std::size_t kGetAudioData = 64;
inline constexpr std::size_t kInterReserved = 72;  // 13 pointers up to 176
inline constexpr std::size_t kUtils = 176;
inline constexpr std::size_t kEffectRef = 184;
inline constexpr std::size_t kQuality = 192;
inline constexpr std::size_t kVersionMajor = 196;  // 16-bit
inline constexpr std::size_t kVersionMinor = 198;  // 16-bit
inline constexpr std::size_t kSerialNum = 200;
inline constexpr std::size_t kApplId = 204;
inline constexpr std::size_t kNumParams = 208;
inline constexpr std::size_t kWhatCpu = 216;
inline constexpr std::size_t kWhatFpu = 220;
inline constexpr std::size_t kCurrentTime = 224;
inline constexpr std::size_t kTimeStep = 228;
inline constexpr std::size_t kTotalTime = 232;
inline constexpr std::size_t kLocalTimeStep = 236;
inline constexpr std::size_t kTimeScale = 240;
inline constexpr std::size_t kField = 244;
inline constexpr std::size_t kShutterAngle = 248;
inline constexpr std::size_t kWidth = 252;
inline constexpr std::size_t kHeight = 256;
inline constexpr std::size_t kExtentHint = 260;  // left, top, right, bottom
inline constexpr std::size_t kDownsampleX = 284;  // num, den
inline constexpr std::size_t kDownsampleY = 292;
inline constexpr std::size_t kPixelAspectRatio = 300;
inline constexpr std::size_t kInFlags = 308;
inline constexpr std::size_t kGlobalData = 312;
inline constexpr std::size_t kSequenceData = 320;
inline constexpr std::size_t kFrameData = 328;
inline constexpr std::size_t kPicaBasic = 384;
inline constexpr std::size_t kShutterPhase = 400;
}  // namespace in_data

// ---- PF_OutData: 408 bytes ----------------------------------------------------
namespace out_data {
inline constexpr std::size_t kSize = 408;
inline constexpr std::size_t kMyVersion = 0;
inline constexpr std::size_t kName = 4;  // 32 characters
inline constexpr std::size_t kGlobalData = 40;
inline constexpr std::size_t kNumParams = 48;
inline constexpr std::size_t kSequenceData = 56;
inline constexpr std::size_t kFrameData = 72;
inline constexpr std::size_t kOutFlags = 96;
inline constexpr std::size_t kReturnMsg = 100;
inline constexpr std::size_t kReturnMsgSize = 256;
inline constexpr std::size_t kOutFlags2 = 400;
}  // namespace out_data

// ---- PF_LayerDef: 120 bytes ---------------------------------------------------
namespace layer {
inline constexpr std::size_t kSize = 120;
inline constexpr std::size_t kReserved0 = 0;
inline constexpr std::size_t kReserved1 = 8;
inline constexpr std::size_t kWorldFlags = 16;
inline constexpr std::size_t kData = 24;
inline constexpr std::size_t kRowbytes = 32;
inline constexpr std::size_t kWidth = 36;
inline constexpr std::size_t kHeight = 40;
inline constexpr std::size_t kExtentHint = 44;
inline constexpr std::size_t kPlatformRef = 64;
inline constexpr std::size_t kReservedLong4 = 80;
inline constexpr std::size_t kPixAspectRatio = 88;
inline constexpr std::size_t kReservedLong2 = 96;
inline constexpr std::size_t kOriginX = 104;
inline constexpr std::size_t kOriginY = 108;
}  // namespace layer

// ---- PF_ParamDef: 176 bytes, the parameter's own record at 56 -------------------
namespace param {
inline constexpr std::size_t kSize = 176;
inline constexpr std::size_t kId = 0;  // also the change flags
inline constexpr std::size_t kUiFlags = 4;
inline constexpr std::size_t kUiWidth = 8;
inline constexpr std::size_t kUiHeight = 10;
inline constexpr std::size_t kParamType = 12;
inline constexpr std::size_t kName = 16;  // 32 characters
inline constexpr std::size_t kFlags = 48;
inline constexpr std::size_t kUnused = 52;
inline constexpr std::size_t kUnion = 56;
// PF_PopupDef, 16 bytes at kUnion.
inline constexpr std::size_t kPopupValue = 56 + 0;
inline constexpr std::size_t kPopupNumChoices = 56 + 4;  // 16-bit
inline constexpr std::size_t kPopupDefault = 56 + 6;     // 16-bit
inline constexpr std::size_t kPopupNames = 56 + 8;       // pointer
inline constexpr std::size_t kPopupSize = 16;
// PF_FloatSliderDef, 88 bytes at kUnion.
inline constexpr std::size_t kSliderValue = 56 + 0;  // double
inline constexpr std::size_t kSliderPhase = 56 + 8;  // double
inline constexpr std::size_t kSliderValueDesc = 56 + 16;
inline constexpr std::size_t kSliderValidMin = 56 + 48;  // float
inline constexpr std::size_t kSliderValidMax = 56 + 52;
inline constexpr std::size_t kSliderMin = 56 + 56;
inline constexpr std::size_t kSliderMax = 56 + 60;
inline constexpr std::size_t kSliderDefault = 56 + 64;
inline constexpr std::size_t kSliderPrecision = 56 + 68;     // 16-bit
inline constexpr std::size_t kSliderDisplayFlags = 56 + 70;  // 16-bit
inline constexpr std::size_t kSliderSize = 88;
// The input layer, a PF_LayerDef at kUnion.
inline constexpr std::size_t kLayer = 56;
}  // namespace param

// ---- Suites ---------------------------------------------------------------------
namespace basic_suite {
inline constexpr std::size_t kSlots = 7;  // 56 bytes
inline constexpr std::size_t kAcquireSuite = 0;
inline constexpr std::size_t kReleaseSuite = 1;
}  // namespace basic_suite

namespace pixel_format_suite {
inline constexpr std::size_t kSlots = 8;  // 64 bytes
inline constexpr std::size_t kAddSupportedPixelFormat = 0;
inline constexpr std::size_t kClearSupportedPixelFormats = 1;
inline constexpr std::size_t kGetPixelFormat = 4;
}  // namespace pixel_format_suite

// ---- Constants ------------------------------------------------------------------
inline constexpr std::int32_t kCmdAbout = 0;
inline constexpr std::int32_t kCmdGlobalSetup = 1;
inline constexpr std::int32_t kCmdParamsSetup = 4;
inline constexpr std::int32_t kCmdRender = 11;
inline constexpr std::int32_t kCmdUserChangedParam = 13;

inline constexpr std::int32_t kErrBadCallbackParam = 516;

inline constexpr std::int32_t kApplIdAfterEffects = 0x46585443;  // 'FXTC'
inline constexpr std::int32_t kApplIdPremierePro = 0x50724D72;   // 'PrMr'
inline constexpr std::uint32_t kFormatBgra8 = 0x61726762;         // 'b','g','r','a' from the low byte
inline constexpr std::uint32_t kFormatBgra32f = 0x61724742;       // 'B','G','r','a'
inline constexpr std::int32_t kSuiteNotFound = 0x53214664;        // 'S!Fd'

inline constexpr std::int32_t kParamLayer = 0;
inline constexpr std::int32_t kParamPopup = 7;
inline constexpr std::int32_t kParamFloatSlider = 10;
inline constexpr std::int32_t kParamGroupStart = 13;
inline constexpr std::int32_t kParamGroupEnd = 14;

inline constexpr std::int32_t kWorldFlagDeep = 1;
inline constexpr std::int32_t kOutFlagForceRerender = 0x00400000;
inline constexpr std::int32_t kChangedValue = 1;

}  // namespace raw_layout
