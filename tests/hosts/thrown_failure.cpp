/*
 * Turns a planned callback failure into an exception of the chosen type, or into a plain returned
 * code.
 */
#include "tests/hosts/thrown_failure.h"

#include <new>

namespace host {

void ThrowFailure(ThrowKind kind, PF_Err code) {
    switch (kind) {
        case ThrowKind::ErrorCode: throw PF_Err{code};
        case ThrowKind::BadAlloc: throw std::bad_alloc();
        case ThrowKind::Other: throw UnexpectedHostFailure{};
    }
    // Reached only by a value outside the enumerators; a [[noreturn]] function must not run off
    // its end.
    throw UnexpectedHostFailure{};
}

PF_Err PlannedFailure::Strike() const {
    if (throws) ThrowFailure(kind, code);
    return code;
}

}  // namespace host
