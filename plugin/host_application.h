// Which host is calling: Premiere Pro names itself 'PrMr'; every other
// application is treated as After Effects.
#pragma once

#include "plugin/host_api.h"

inline bool IsPremierePro(const PF_InData& in_data) { return in_data.appl_id == PF_ApplId_PREMIERE; }
