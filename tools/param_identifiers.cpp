/*
 * Finds a parameter by scanning the identifier list, folding both sides alike; the position found
 * is the ParamIndex, and no match gives nullopt.
 */
#include "tools/param_identifiers.h"

#include "tools/text_folding.h"

namespace vornel {

std::optional<ParamIndex> FindParamIdentifier(std::string_view name) {
    const std::string wanted = FoldForMatching(name);
    for (std::size_t i = 0; i < kParamIdentifiers.size(); ++i) {
        if (FoldForMatching(kParamIdentifiers[i]) == wanted) return static_cast<ParamIndex>(i);
    }
    return std::nullopt;
}

}  // namespace vornel
