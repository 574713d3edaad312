// Who the effect is to an OpenFX host: the identifier hosts store projects
// by (never changes), the version, the name and the menu it appears in.
#pragma once

#include "plugin/effect_identity.h"

inline constexpr const char* kOfxPluginIdentifier = "com.pelmar.VornelPlugin";
inline constexpr unsigned int kOfxPluginVersionMajor = 0;
inline constexpr unsigned int kOfxPluginVersionMinor = 1;
inline constexpr const char* kOfxPluginLabel = kEffectName;
inline constexpr const char* kOfxPluginGrouping = kEffectCategory;
