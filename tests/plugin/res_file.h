// Finds one resource in a compiled resource file (.res), the output of the
// resource compiler, so tests can check the bytes that go into the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_res {

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// The data of the resource whose type is the name `type` (not an ordinal),
// whose id is `id` and whose language is `language`; empty with `error` set
// when the file is malformed or holds no such resource.
std::optional<std::vector<std::uint8_t>> ExtractResource(const std::vector<std::uint8_t>& file,
                                                         const std::string& type, std::uint16_t id,
                                                         std::uint16_t language, std::string& error);

}  // namespace testing_res
