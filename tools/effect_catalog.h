// What the effect says about itself when a host asks: the about text, found
// by running the effect's own about command.
#pragma once

#include <string>

namespace vornel {

// Throws ToolError if the effect fails to describe itself.
std::string ReadAboutText();

}  // namespace vornel
