// The built vornel.so, loaded with dlopen and called through the frei0r
// entry points as a frei0r host calls them.
#pragma once

extern "C" {
#include <frei0r.h>
}

#include <functional>
#include <string>

namespace frei0r_test {

class Frei0rLibrary {
public:
    Frei0rLibrary();  // loads the filter the build made; see loaded() and error()
    ~Frei0rLibrary();
    Frei0rLibrary(const Frei0rLibrary&) = delete;
    Frei0rLibrary& operator=(const Frei0rLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr && update != nullptr; }
    const std::string& error() const { return error_; }

    int (*init)() = nullptr;
    void (*deinit)() = nullptr;
    void (*get_plugin_info)(f0r_plugin_info_t*) = nullptr;
    void (*get_param_info)(f0r_param_info_t*, int) = nullptr;
    f0r_instance_t (*construct)(unsigned, unsigned) = nullptr;
    void (*destruct)(f0r_instance_t) = nullptr;
    void (*set_param_value)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*get_param_value)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*update)(f0r_instance_t, double, const uint32_t*, uint32_t*) = nullptr;

private:
    void* handle_ = nullptr;
    std::string error_;
};

// Everything `body` writes to standard error, taken from file descriptor 2.
std::string CaptureStderr(const std::function<void()>& body);

}  // namespace frei0r_test
