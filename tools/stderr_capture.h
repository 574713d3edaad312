// Keeps what libraries print straight to standard error (libpng's "libpng
// error: ..." lines, for one) off the user's terminal while it lives: the
// tool reports the failure itself, on one line. Standard error is shared by
// the whole process, so this is only for stretches without other threads.
#pragma once

namespace vornel {

class StderrCapture {
public:
    StderrCapture();   // standard error now goes to an unnamed temporary file
    ~StderrCapture();  // and back where it went before; the file goes
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

private:
    int saved_ = -1;    // the standard error to restore
    int captured_ = -1;  // the file that takes it meanwhile
};

}  // namespace vornel
