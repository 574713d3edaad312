// Writes the look chosen in the PRESET popup into the sliders it covers.
#pragma once

#include "plugin/host_api.h"

// Reads the popup from params[PRESET], writes its PresetTable column (values
// outside 2 to 8 choose column 1) into the 27 sliders, flags each as changed
// and asks the host to render again.
void ApplyPreset(PF_ParamDef* params[], PF_OutData* out_data);

// True when the popup and every slider a preset writes have a record.
bool PresetRecordsPresent(PF_ParamDef* const params[]);
