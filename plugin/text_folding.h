// Matching of names typed by people: "cinta DAÑADA" finds "Cinta danada".
#pragma once

#include <string>
#include <string_view>

namespace vornel {

// Lower case, with the accents and tildes of Latin letters (UTF-8) removed,
// precomposed or as combining marks.
std::string FoldForMatching(std::string_view text);

}  // namespace vornel
