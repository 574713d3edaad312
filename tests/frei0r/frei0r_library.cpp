/*
 * Loads the built filter and resolves its entry points into function pointers, and captures what a
 * piece of code writes to standard error. The constructor opens the library, looks up the symbols
 * and calls init; the destructor undoes this in reverse. A failed load leaves a message in error_
 * and update null, which loaded() reports, so callers must check it before using the pointers.
 */
#include "frei0r_library.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace frei0r_test {

namespace {

template <typename Function>
void Resolve(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    // Keeps the first missing name; later ones do not replace it.
    if (function == nullptr && error.empty()) error = std::string("no ") + name + " in the filter";
}

}  // namespace

Frei0rLibrary::Frei0rLibrary() {
    handle_ = dlopen(VORNEL_FREI0R_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        error_ = dlerror();
        return;
    }
    Resolve(handle_, "f0r_init", init, error_);
    Resolve(handle_, "f0r_deinit", deinit, error_);
    Resolve(handle_, "f0r_get_plugin_info", get_plugin_info, error_);
    Resolve(handle_, "f0r_get_param_info", get_param_info, error_);
    Resolve(handle_, "f0r_construct", construct, error_);
    Resolve(handle_, "f0r_destruct", destruct, error_);
    Resolve(handle_, "f0r_set_param_value", set_param_value, error_);
    Resolve(handle_, "f0r_get_param_value", get_param_value, error_);
    Resolve(handle_, "f0r_update", update, error_);
    // Clearing update marks a partly resolved library as not loaded, so neither init nor, later,
    // deinit is called.
    if (!error_.empty()) update = nullptr;
    if (update != nullptr) init();
}

Frei0rLibrary::~Frei0rLibrary() {
    if (handle_ == nullptr) return;
    if (update != nullptr) deinit();
    dlclose(handle_);
}

std::string CaptureStderr(const std::function<void()>& body) {
    std::fflush(stderr);
    char path[] = "/tmp/vornel-frei0r-stderr-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0) return "(cannot capture standard error)";
    // The open descriptor keeps the file alive without its name, so nothing is left behind in
    // /tmp.
    unlink(path);
    const int saved = dup(2);
    dup2(file, 2);
    body();
    // Text still buffered must reach the file before descriptor 2 is put back.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    lseek(file, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    close(file);
    return text;
}

}  // namespace frei0r_test
