// A small OpenFX host that loads a built plug-in binary by path (dlopen, or
// LoadLibrary on Windows) and drives it as Resolve or Natron would: load,
// describe, describe in context, create an instance, clip preferences,
// parameter changes, renders, destroy, unload.
//
// Its property sets and suites are its own, written from the interface's
// rules (names spelled out here, suite slots in the reference's order), and
// share nothing with the plug-in's declarations, so a wrong name or slot in
// either shows as a failure.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ofx_host {

// Status codes of the interface, as numbers.
enum Status : int {
    kOK = 0,
    kFailed = 1,
    kErrUnknown = 3,
    kErrMissingHostFeature = 4,
    kErrUnsupported = 5,
    kErrMemory = 8,
    kErrBadHandle = 9,
    kErrBadIndex = 10,
    kErrValue = 11,
    kReplyDefault = 14,
    kErrImageFormat = 1000,
};

// One property: a name and its values, all of one type.
struct Property {
    enum class Type { Int, Double, String, Pointer } type = Type::Int;
    std::vector<int> ints;
    std::vector<double> doubles;
    std::vector<std::string> strings;
    std::vector<void*> pointers;
    int Size() const;
};

class PropertySet {
public:
    std::map<std::string, Property> values;

    bool Has(const std::string& name) const { return values.count(name) != 0; }
    int Int(const std::string& name, int index = 0) const;
    double Double(const std::string& name, int index = 0) const;
    std::string String(const std::string& name, int index = 0) const;
    std::vector<std::string> Strings(const std::string& name) const;
    void SetInt(const std::string& name, std::vector<int> v);
    void SetDouble(const std::string& name, std::vector<double> v);
    void SetString(const std::string& name, std::vector<std::string> v);
    void SetPointer(const std::string& name, void* v);
};

struct Param {
    std::string name;
    std::string type;  // "OfxParamTypeDouble", ...
    PropertySet props;
    double doubleValue = 0;
    int intValue = 0;
};

struct ParamSet {
    std::vector<std::unique_ptr<Param>> params;  // in definition order
    int editDepth = 0;
    int editsBegun = 0;
    Param* Find(const std::string& name) const;
};

// An image the host holds for a clip: pixels in host memory, described by a
// property set. `data` is the pixel at (bounds x1, y1), the bottom-left.
struct Image {
    PropertySet props;
};

struct Clip {
    std::string name;
    PropertySet props;
    // What clipGetImage hands out; null: it fails.
    std::function<PropertySet*()> fetch;
    double rod[4] = {0, 0, 0, 0};
    int fetched = 0;
    int released = 0;
};

struct Effect {
    PropertySet props;
    ParamSet params;
    std::map<std::string, std::unique_ptr<Clip>> clips;
    // The abort poll answers 1 from its n-th call on (0: never).
    std::atomic<long> abortAtPoll{0};
    std::atomic<long> polls{0};
};

// What the host offers and how its thread suite behaves.
struct HostOptions {
    bool offerThreads = true;
    unsigned int cpus = 4;
    bool failMultiThread = false;  // multiThread answers kFailed without running
    bool offerParams = true;
};

class Host {
public:
    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Loads the binary and finds the first plug-in; false and error() on failure.
    bool Open(const std::string& path);
    // Or the plug-in linked into this program (the fuzz target).
    void Use(int (*numberOfPlugins)(), const void* pluginRecord);
    const std::string& error() const { return error_; }

    // The plug-in record's fields.
    std::string PluginApi() const;
    int ApiVersion() const;
    std::string Identifier() const;
    unsigned int VersionMajor() const;
    unsigned int VersionMinor() const;
    int NumberOfPlugins() const;

    int Action(const char* action, const void* handle, PropertySet* inArgs, PropertySet* outArgs);

    // Load, describe, describe in `context`, create an instance of that context.
    int Start(const std::string& context = "OfxImageEffectContextFilter");
    Effect& descriptor() { return descriptor_; }
    Effect& contextDescriptor() { return contextDescriptor_; }
    Effect& instance() { return *instance_; }

    // Sets a parameter as the user would, then sends instance changed with
    // reason "OfxChangeUserEdited".
    int UserSetsDouble(const std::string& name, double value);
    int UserSetsInt(const std::string& name, int value);
    int UserSetsChoice(const std::string& name, int choice);
    int ClipPreferences(PropertySet& out);
    int RegionsOfInterest(double time, PropertySet& out);
    int Render(double time, const int window[4], double renderScale = 1.0);
    int Finish();  // destroy the instance, unload

    HostOptions options;
    std::atomic<int> threadsRun{0};

private:
    void* library_ = nullptr;
    const void* plugin_ = nullptr;
    int (*numberOfPlugins_)() = nullptr;
    std::string error_;
    PropertySet hostProps_;
    struct HostRecord {
        void* host;
        const void* (*fetchSuite)(void* host, const char* name, int version);
    } record_{};
    Effect descriptor_;
    Effect contextDescriptor_;
    std::unique_ptr<Effect> instance_;
    bool instanceCreated_ = false;
    bool loaded_ = false;

    static const void* FetchSuite(void* host, const char* name, int version);
};

}  // namespace ofx_host
