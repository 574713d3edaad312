// `vornel params`: the effect's parameters and presets as text.
#pragma once

#include <string>

namespace vornel {

// The 40 parameters (index, identifier, label, range, default), the presets
// with the values each one writes and the frei0r filter's parameters, from the
// parameter and preset tables.
std::string DescribeParameters();

}  // namespace vornel
