// How the effect's parameters are named to an OpenFX host: each by its
// identifier in the parameter table ("COLOR_BLEED"), which hosts store in
// projects, and which kind of OpenFX parameter each becomes.
#pragma once

#include "plugin/param_table.h"

#include <string>

enum class OfxParamKind { Choice, Double, Integer, Group, None };

// The preset popup is a choice; SEED counts whole patterns and so is an
// integer; the other sliders are doubles; a group start is a group and a
// group end (and the host's own input) has no parameter.
constexpr OfxParamKind OfxKindOf(const ParamRow& row) {
    switch (row.type) {
        case PF_Param_POPUP: return OfxParamKind::Choice;
        case PF_Param_FLOAT_SLIDER: return row.index == SEED ? OfxParamKind::Integer : OfxParamKind::Double;
        case PF_Param_GROUP_START: return OfxParamKind::Group;
        default: return OfxParamKind::None;
    }
}

inline std::string OfxParamName(const ParamRow& row) { return std::string(row.identifier); }
