// What must not outlive an interrupted run: temporary output files and the
// ffmpeg processes writing them. On SIGINT, SIGTERM or SIGHUP the handler
// kills the registered children, waits for them, removes the registered
// files and ends the process as the signal would have.
#pragma once

#include <string>
#include <sys/types.h>

namespace vornel {

void InstallCleanupOnSignals();  // once, at start-up; also ignores SIGPIPE and SIGXFSZ

void RegisterPendingFile(const std::string& path);
void UnregisterPendingFile(const std::string& path);
void RegisterChild(pid_t pid);
void UnregisterChild(pid_t pid);

}  // namespace vornel
