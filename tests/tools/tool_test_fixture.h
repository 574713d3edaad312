// A private working folder per test, removed afterwards, with small helpers
// to put files in it and look at what the tool left there.
#pragma once

#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tool_test {

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> ReadFile(const std::string& name) const;
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
    std::vector<std::string> FileNames() const;  // sorted, hidden files included
    // Names of temporary files the tool leaves below the folder: none, always.
    std::vector<std::string> Leftovers() const;
    // The folder and what is in it open to every user, for runs as another user.
    void OpenToEveryone() const;

    // vornel with `args`, run inside the test's folder.
    RunResult Vornel(const std::vector<std::string>& args, RunOptions options = {}) const;

    std::filesystem::path dir_;
};

}  // namespace tool_test
