// The Windows test host: does with VornelPlugin.aex what After Effects and
// Premiere Pro do. It loads the library, finds and decodes the PiPL resource,
// registers the effect through PluginDataEntryFunction2, looks up the entry
// point the resource names, and then sends the effect its commands, writing
// the rendered frames into the output directory.
//
//   vornel_windows_host <VornelPlugin.aex> <output directory>
//
// Every failed check is printed; the exit code is 0 only if none failed.
#include "plugin/host_api.h"
#include "tests/hosts/checks/check_log.h"
#include "tests/hosts/checks/effect_commands.h"
#include "tests/hosts/checks/registration_checks.h"
#include "tests/hosts/pipl_reader.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kPiplType = "PIPL";
constexpr WORD kPiplId = 16000;
constexpr WORD kPiplLanguage = 1033;  // English, United States
// The size is compared exactly, so a change to the resource's contents that alters its length
// needs a new number here.
constexpr DWORD kPiplBytes = 286;

// Reads the calling thread's last error, so it has to run before another API call can replace the
// code. The checks below build their message before they know the outcome, so this also runs when
// nothing failed.
std::string LastErrorText() {
    const DWORD code = GetLastError();
    char text[256] = {};
    // System messages may hold placeholders such as %1. No arguments are passed, so the inserts
    // must be ignored. If no text is found, the zeroed buffer stays an empty string and only the
    // number is reported.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof text, nullptr);
    std::string message = text;
    // System messages end in a line break, which would split the printed line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return "Windows error " + std::to_string(code) + (message.empty() ? std::string() : ": " + message);
}

// A library's export as the function type the host expects.
template <typename Function>
Function Lookup(HMODULE module, const char* name) {
    const FARPROC address = GetProcAddress(module, name);
    // The step through void (*)() lets compilers that warn about casts between unlike function
    // types accept this one. A missing export stays null, and the callers check for that before
    // calling.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// Windows hands the last argument of EnumResourceNamesA through unchanged; here it carries the
// address of the caller's vector. Returning TRUE keeps the enumeration going, so a second resource
// of the type is noticed too.
BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
    auto* list = reinterpret_cast<std::vector<std::string>*>(names);
    // A resource named by number has the number in the pointer itself, so reading it as text would
    // access address 16000. Id 16000 becomes "#16000", the form the check compares with.
    list->push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name);
    return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
    reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
    return TRUE;
}

// The separator is added only once there is text before it: "#1" and "#2" give "#1, #2", and an
// empty list gives an empty string.
std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// One PiPL, id 16000, in English (United States) only, of 286 bytes, and the
// identity it describes.
void CheckPiplResource(HMODULE module, host_checks::CheckLog& log) {
    log.Step("PiPL resource");
    std::vector<std::string> names;
    // The result is not looked at: without a PIPL resource the list stays empty and the next check
    // fails, printing "[]".
    EnumResourceNamesA(module, kPiplType, &CollectName, reinterpret_cast<LONG_PTR>(&names));
    log.Check(names.size() == 1 && names[0] == "#16000",
              "PiPL resource: resources of type PIPL are [" + Join(names) + "], expected [#16000]");
    std::vector<WORD> languages;
    EnumResourceLanguagesA(module, kPiplType, MAKEINTRESOURCEA(kPiplId), &CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    log.Check(languages.size() == 1 && languages[0] == kPiplLanguage,
              "PiPL resource: expected exactly one language, 1033 (found " + std::to_string(languages.size()) +
                  (languages.empty() ? std::string() : ", the first " + std::to_string(languages[0])) + ")");

    const HRSRC found = FindResourceExA(module, kPiplType, MAKEINTRESOURCEA(kPiplId), kPiplLanguage);
    // Each early return guards the steps after it, which need the handle or the bytes.
    if (!log.Check(found != nullptr, "PiPL resource: FindResourceEx(PIPL, 16000, 1033): " + LastErrorText())) return;
    const DWORD size = SizeofResource(module, found);
    const HGLOBAL loaded = LoadResource(module, found);
    // The bytes belong to the loaded module and are not freed here; they can be read until the
    // library is unloaded.
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!log.Check(bytes != nullptr, "PiPL resource: LoadResource: " + LastErrorText())) return;
    // A wrong size is logged but does not end the function: decoding goes on with the real size,
    // so the identity is reported as well.
    log.Equal(static_cast<unsigned long>(size), static_cast<unsigned long>(kPiplBytes), "PiPL resource: size in bytes");

    const auto identity = host::DecodePiplIdentity(static_cast<const std::uint8_t*>(bytes), size);
    if (!log.Check(static_cast<bool>(identity), "PiPL resource: " + identity.error)) return;
    host_checks::CheckPiplIdentity(*identity.value, log);
}

// Returns 2 when the output directory can't be made, 1 when a check failed and 0 otherwise. Only a
// library that doesn't load ends the checks early; after other failures the run goes on, so that
// one run reports as much as it can.
int Run(const std::string& pluginPath, const std::string& outputDirectory) {
    host_checks::CheckLog log;
    std::error_code error;
    std::filesystem::create_directories(outputDirectory, error);
    // A directory that already exists is no error here, so the host can be run again with the same
    // path.
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", outputDirectory.c_str(), error.message().c_str());
        return 2;
    }

    log.Step("LoadLibrary " + pluginPath);
    const HMODULE module = LoadLibraryA(pluginPath.c_str());
    if (!log.Check(module != nullptr, "LoadLibrary(" + pluginPath + "): " + LastErrorText())) return 1;

    CheckPiplResource(module, log);

    log.Step("PluginDataEntryFunction2");
    const auto registration = Lookup<PF_PluginDataEntryFunc2>(module, "PluginDataEntryFunction2");
    // A missing export skips only its own checks; EffectMain is still looked up and run.
    if (log.Check(registration != nullptr, "GetProcAddress(PluginDataEntryFunction2): " + LastErrorText())) {
        host_checks::CheckRegistration(registration, log);
    }

    log.Step("EffectMain");
    const auto effectMain = Lookup<PF_EffectMainFunc>(module, "EffectMain");
    if (log.Check(effectMain != nullptr, "GetProcAddress(EffectMain): " + LastErrorText())) {
        host_checks::RunEffectCommands(effectMain, outputDirectory, log);
    }

    log.Check(FreeLibrary(module) != 0, "FreeLibrary: " + LastErrorText());
    if (log.failures() != 0) {
        std::fprintf(stderr, "%d check(s) failed\n", log.failures());
        return 1;
    }
    std::printf("all checks passed; frames written to %s\n", outputDirectory.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <VornelPlugin.aex> <output directory>\n", argc > 0 ? argv[0] : "vornel_windows_host");
        return 2;
    }
    // An exception from a check or from the file system becomes a printed failure and exit code 1,
    // instead of ending the process through std::terminate.
    try {
        return Run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAIL unexpected exception: %s\n", e.what());
        return 1;
    }
}
