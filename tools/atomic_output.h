// An output file that appears only when it is complete: everything is written
// to a temporary file beside the target (same folder, same extension, so
// writers that choose a format by extension still do), which is renamed onto
// the target on success and removed otherwise, including on Ctrl-C (see
// signal_cleanup.h).
#pragma once

#include <string>

namespace vornel {

class AtomicOutput {
public:
    explicit AtomicOutput(const std::string& target);  // creates the temporary file
    ~AtomicOutput();                                    // removes it unless committed
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    const std::string& temporaryPath() const { return temporary_; }
    const std::string& target() const { return target_; }

    // Renames the temporary file onto the target; throws ToolError on failure.
    void Commit();

private:
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

}  // namespace vornel
