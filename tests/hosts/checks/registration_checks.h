// What a host checks when it finds the effect: the identity in the PiPL
// resource, and the arguments of the registration callback.
#pragma once

#include "plugin/host_api.h"
#include "tests/hosts/checks/check_log.h"
#include "tests/hosts/pipl_reader.h"

namespace host_checks {

void CheckPiplIdentity(const host::PiplIdentity& identity, CheckLog& log);

// Calls the registration function twice, with a callback that records and
// checks every argument and answers 0 and then a distinctive error, which the
// function must pass back unchanged.
void CheckRegistration(PF_PluginDataEntryFunc2 registration, CheckLog& log);

}  // namespace host_checks
