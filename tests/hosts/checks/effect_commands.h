// The commands a host sends to the effect, in the order a host sends them, each
// checked for what the host relies on: about; global setup as After Effects
// and as Premiere Pro; parameter setup; renders of the test frame; a change of
// the preset popup; a few failures the host must get back as error codes.
//
// The same sequence drives the Windows DLL under the Windows test host and the
// natively linked effect, so both render the same frames.
#pragma once

#include "plugin/host_api.h"
#include "tests/hosts/checks/check_log.h"

#include <string>

namespace host_checks {

// The looks rendered: the parameters as set up, and the "Cinta danada" preset.
inline constexpr const char* kDefaultLookName = "default";
inline constexpr const char* kCintaDanadaLookName = "cinta-danada";

// Frame time of every render: frame 37 at 24 frames per second.
inline constexpr A_long kRenderTime = 37;
inline constexpr A_long kRenderTimeStep = 1;
inline constexpr A_u_long kRenderTimeScale = 24;

// File name of one rendered frame: "<look>-<layout>.vframe".
std::string FrameFileName(const std::string& look, const char* kindName);

// Runs the whole sequence; rendered frames go into `outputDirectory`, which
// must exist. Every failed check is reported through `log`.
void RunEffectCommands(PF_EffectMainFunc effectMain, const std::string& outputDirectory, CheckLog& log);

}  // namespace host_checks
