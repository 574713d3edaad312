// Who the effect is to the host. The same values appear in the PiPL resource
// (vornel_pipl.rc), in the registration call and in global setup.
#pragma once

#include "plugin/host_api.h"

inline constexpr char kEffectName[] = "Vornel Plugin";
inline constexpr char kEffectCategory[] = "Pelmar";
inline constexpr char kEffectMatchName[] = "Local.Velkarune";
inline constexpr char kEffectEntryPointName[] = "EffectMain";

inline constexpr A_long kEffectKind = 0x65464B54;  // 'eFKT': an effect

// Version of the effect interface the effect is written against.
inline constexpr A_long kInterfaceMajorVersion = 13;
inline constexpr A_long kInterfaceMinorVersion = 29;

// Version 0.1.0, development stage, build 1, in the host's version encoding.
inline constexpr A_u_long kEffectVersion = 0x8001;

inline constexpr A_long kGlobalOutFlags = PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_NON_PARAM_VARY;
inline constexpr A_long kGlobalOutFlags2 = 0;

// Reserved info: 8 in the registration call, 0 in the resource.
inline constexpr A_long kRegistrationReservedInfo = 8;
