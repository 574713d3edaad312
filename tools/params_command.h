// `vornel params` and `vornel about`: what the effect registers, as text.
#pragma once

#include <string>

namespace vornel {

class EffectCatalog;

// The 40 parameters (index, identifier, label, range, default) and the presets
// with the values each one writes.
std::string DescribeParameters(const EffectCatalog& catalog);

}  // namespace vornel
