// Exceptions a host callback of the stand-in can throw into the effect, to
// show that none of them gets back out of EffectMain.
#pragma once

#include "plugin/host_api.h"

namespace host {

enum class ThrowKind {
    ErrorCode,  // the plain 32-bit code, as the effect's own suite holder throws
    BadAlloc,   // std::bad_alloc
    Other,      // a type the effect knows nothing of
};

// The type thrown for ThrowKind::Other.
struct UnexpectedHostFailure {};

[[noreturn]] void ThrowFailure(ThrowKind kind, PF_Err code);

// A callback failure planned by a test: from the `call`-th call (0-based), or
// at that call only, the callback answers `code` or throws.
struct PlannedFailure {
    int call = -1;               // -1: never
    bool throws = false;
    ThrowKind kind = ThrowKind::ErrorCode;
    PF_Err code = PF_Err_NONE;   // returned, or thrown for ThrowKind::ErrorCode

    bool Hits(int callNumber) const { return call >= 0 && callNumber == call; }
    bool HitsFrom(int callNumber) const { return call >= 0 && callNumber >= call; }
    // Throws when planned to, otherwise returns the code to answer.
    PF_Err Strike() const;
};

}  // namespace host
