/*
 * Plays the host side of OpenFX inside the test process, so a plug-in can be driven action by
 * action and its use of the host observed. A plug-in comes in through Open or Use, which hand it
 * the host record; through that record it fetches tables of C functions whose handles are plain
 * pointers to the property sets, parameters, clips and effects kept here. Start then loads,
 * describes and creates one instance, the other calls send it actions, and Finish takes it down
 * again, which has to happen before the Host is destroyed. The thread functions receive no host,
 * so they go through one global pointer to the Host constructed last.
 */
#include "ofx_test_host.h"

#include <cstdarg>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace ofx_host {

// Counts only the list that belongs to the current type; values left in another list are not seen.
// SetOne treats a size of 0 as a property still free to take a type.
int Property::Size() const {
    switch (type) {
        case Type::Int: return static_cast<int>(ints.size());
        case Type::Double: return static_cast<int>(doubles.size());
        case Type::String: return static_cast<int>(strings.size());
        case Type::Pointer: return static_cast<int>(pointers.size());
    }
    return 0;
}

// An absent name or an index past the end gives -999, which a test can tell from an ordinary
// value. The type is not looked at: a property that never held ints has an empty list and gives
// -999 too. The index must not be negative.
int PropertySet::Int(const std::string& name, int index) const {
    auto it = values.find(name);
    return it == values.end() || index >= static_cast<int>(it->second.ints.size()) ? -999 : it->second.ints[index];
}
double PropertySet::Double(const std::string& name, int index) const {
    auto it = values.find(name);
    return it == values.end() || index >= static_cast<int>(it->second.doubles.size()) ? -999 : it->second.doubles[index];
}
// Missing values come back as an empty string, so the result alone does not tell an absent
// property from one set to "".
std::string PropertySet::String(const std::string& name, int index) const {
    auto it = values.find(name);
    return it == values.end() || index >= static_cast<int>(it->second.strings.size()) ? "" : it->second.strings[index];
}
std::vector<std::string> PropertySet::Strings(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? std::vector<std::string>{} : it->second.strings;
}
// The host-side setters replace the whole list and may change the type of an existing property.
// The suite's setters write single elements and refuse a change of type.
void PropertySet::SetInt(const std::string& name, std::vector<int> v) {
    Property& p = values[name];
    p.type = Property::Type::Int;
    p.ints = std::move(v);
}
void PropertySet::SetDouble(const std::string& name, std::vector<double> v) {
    Property& p = values[name];
    p.type = Property::Type::Double;
    p.doubles = std::move(v);
}
void PropertySet::SetString(const std::string& name, std::vector<std::string> v) {
    Property& p = values[name];
    p.type = Property::Type::String;
    p.strings = std::move(v);
}
void PropertySet::SetPointer(const std::string& name, void* v) {
    Property& p = values[name];
    p.type = Property::Type::Pointer;
    p.pointers = {v};
}

// The set keeps ownership. Each parameter is a heap object of its own, so the returned pointer
// stays good when later definitions make the list grow.
Param* ParamSet::Find(const std::string& name) const {
    for (const auto& p : params) {
        if (p->name == name) return p.get();
    }
    return nullptr;
}

namespace {

// ---- The property suite: eighteen functions in the reference's order ----

struct PropertyFunctions {
    // The plug-in finds these functions by their position in the table, so the order and the
    // signatures are a binary contract. Moving an entry would make the plug-in call another
    // function with the wrong arguments.
    int (*setPointer)(void*, const char*, int, void*);
    int (*setString)(void*, const char*, int, const char*);
    int (*setDouble)(void*, const char*, int, double);
    int (*setInt)(void*, const char*, int, int);
    int (*setPointerN)(void*, const char*, int, void* const*);
    int (*setStringN)(void*, const char*, int, const char* const*);
    int (*setDoubleN)(void*, const char*, int, const double*);
    int (*setIntN)(void*, const char*, int, const int*);
    int (*getPointer)(void*, const char*, int, void**);
    int (*getString)(void*, const char*, int, char**);
    int (*getDouble)(void*, const char*, int, double*);
    int (*getInt)(void*, const char*, int, int*);
    int (*getPointerN)(void*, const char*, int, void**);
    int (*getStringN)(void*, const char*, int, char**);
    int (*getDoubleN)(void*, const char*, int, double*);
    int (*getIntN)(void*, const char*, int, int*);
    int (*reset)(void*, const char*);
    int (*getDimension)(void*, const char*, int*);
};

// Property handles are PropertySet pointers with the type taken off. Nothing in the pointer can be
// checked, so an effect or clip handle must not be passed here.
PropertySet* SetOf(void* handle) { return static_cast<PropertySet*>(handle); }

// Writes value `index` of a property of `type`, growing it; a property keeps
// the type it was first set with.
template <typename T, typename Field>
int SetOne(void* handle, const char* name, int index, T value, Property::Type type, Field field) {
    if (handle == nullptr || name == nullptr) return kErrBadHandle;
    if (index < 0) return kErrBadIndex;
    Property& p = SetOf(handle)->values[name];
    // A new or empty property takes the type of this write; from then on a write of another type
    // returns kErrValue and changes nothing.
    if (p.Size() == 0) p.type = type;
    if (p.type != type) return kErrValue;
    // The field argument is a pointer to member that selects the list for T, so one template
    // serves all four types. It has to agree with the type argument.
    auto& v = p.*field;
    // Writing index 2 of an empty property makes three elements; 0 and 1 are filled with zero,
    // null or an empty string.
    if (static_cast<int>(v.size()) <= index) v.resize(static_cast<std::size_t>(index) + 1);
    v[static_cast<std::size_t>(index)] = value;
    return kOK;
}

template <typename T, typename Field>
int GetOne(void* handle, const char* name, int index, T* value, Property::Type type, Field field) {
    // Reading never creates a property. An unknown name, a wrong type and an index out of range
    // each give their own status, and the caller's variable is written only on success.
    if (handle == nullptr || name == nullptr || value == nullptr) return kErrBadHandle;
    auto it = SetOf(handle)->values.find(name);
    if (it == SetOf(handle)->values.end()) return kErrUnknown;
    if (it->second.type != type) return kErrValue;
    const auto& v = it->second.*field;
    if (index < 0 || index >= static_cast<int>(v.size())) return kErrBadIndex;
    *value = v[static_cast<std::size_t>(index)];
    return kOK;
}

// The entries are matched to the struct by position. Returns are cast to int so that each lambda's
// deduced type is the one its table field expects.
const PropertyFunctions kPropertyFunctions = {
    [](void* h, const char* n, int i, void* v) { return SetOne(h, n, i, v, Property::Type::Pointer, &Property::pointers); },
    [](void* h, const char* n, int i, const char* v) {
        // A std::string cannot be built from null, so a null text is refused before the copy is
        // made.
        return v == nullptr ? kErrValue : SetOne(h, n, i, std::string(v), Property::Type::String, &Property::strings);
    },
    [](void* h, const char* n, int i, double v) { return SetOne(h, n, i, v, Property::Type::Double, &Property::doubles); },
    [](void* h, const char* n, int i, int v) { return SetOne(h, n, i, v, Property::Type::Int, &Property::ints); },
    [](void* h, const char* n, int c, void* const* v) {
        // Elements are written from index 0 up and the first failure ends the loop, leaving the
        // earlier ones in place. A count of 0 does nothing, does not create the property and
        // returns kOK.
        for (int i = 0; i < c; ++i) {
            if (const int s = SetOne(h, n, i, v[i], Property::Type::Pointer, &Property::pointers)) return s;
        }
        return static_cast<int>(kOK);
    },
    [](void* h, const char* n, int c, const char* const* v) {
        for (int i = 0; i < c; ++i) {
            // The text is copied, so the caller may free its strings after the call. The array
            // elements must not be null.
            if (const int s = SetOne(h, n, i, std::string(v[i]), Property::Type::String, &Property::strings)) return s;
        }
        return static_cast<int>(kOK);
    },
    [](void* h, const char* n, int c, const double* v) {
        for (int i = 0; i < c; ++i) {
            if (const int s = SetOne(h, n, i, v[i], Property::Type::Double, &Property::doubles)) return s;
        }
        return static_cast<int>(kOK);
    },
    [](void* h, const char* n, int c, const int* v) {
        for (int i = 0; i < c; ++i) {
            if (const int s = SetOne(h, n, i, v[i], Property::Type::Int, &Property::ints)) return s;
        }
        return static_cast<int>(kOK);
    },
    [](void* h, const char* n, int i, void** v) { return GetOne(h, n, i, v, Property::Type::Pointer, &Property::pointers); },
    [](void* h, const char* n, int i, char** v) {
        // This repeats GetOne's checks because the stored std::string has to go out as a char
        // pointer, which the template's plain assignment cannot do.
        if (h == nullptr || n == nullptr || v == nullptr) return static_cast<int>(kErrBadHandle);
        auto it = SetOf(h)->values.find(n);
        if (it == SetOf(h)->values.end()) return static_cast<int>(kErrUnknown);
        if (it->second.type != Property::Type::String) return static_cast<int>(kErrValue);
        if (i < 0 || i >= it->second.Size()) return static_cast<int>(kErrBadIndex);
        // The answer stays valid while the property keeps its value.
        *v = it->second.strings[static_cast<std::size_t>(i)].data();
        return static_cast<int>(kOK);
    },
    [](void* h, const char* n, int i, double* v) { return GetOne(h, n, i, v, Property::Type::Double, &Property::doubles); },
    [](void* h, const char* n, int i, int* v) { return GetOne(h, n, i, v, Property::Type::Int, &Property::ints); },
    [](void* h, const char* n, int c, void** v) {
        // Asking for more than there is fails part way: three elements from a property of two
        // fills v[0] and v[1], then returns kErrBadIndex.
        for (int i = 0; i < c; ++i) {
            if (const int s = GetOne(h, n, i, &v[i], Property::Type::Pointer, &Property::pointers)) return s;
        }
        return static_cast<int>(kOK);
    },
    [](void*, const char*, int, char**) { return static_cast<int>(kErrUnsupported); },
    [](void* h, const char* n, int c, double* v) {
        for (int i = 0; i < c; ++i) {
            if (const int s = GetOne(h, n, i, &v[i], Property::Type::Double, &Property::doubles)) return s;
        }
        return static_cast<int>(kOK);
    },
    [](void* h, const char* n, int c, int* v) {
        for (int i = 0; i < c; ++i) {
            if (const int s = GetOne(h, n, i, &v[i], Property::Type::Int, &Property::ints)) return s;
        }
        return static_cast<int>(kOK);
    },
    [](void* h, const char* n) {
        if (h == nullptr || n == nullptr) return static_cast<int>(kErrBadHandle);
        // Reset removes the property, its type included. Later reads get kErrUnknown, the next
        // write may choose another type, and resetting an absent name still returns kOK.
        SetOf(h)->values.erase(n);
        return static_cast<int>(kOK);
    },
    [](void* h, const char* n, int* count) {
        if (h == nullptr || n == nullptr || count == nullptr) return static_cast<int>(kErrBadHandle);
        auto it = SetOf(h)->values.find(n);
        // An absent property is an error here and not a count of 0.
        if (it == SetOf(h)->values.end()) return static_cast<int>(kErrUnknown);
        *count = it->second.Size();
        return static_cast<int>(kOK);
    },
};

// ---- The image effect suite: thirteen functions ----

struct EffectFunctions {
    // As with the property table, position decides which function is called. Descriptors and
    // instances are both Effect objects, so the same functions serve the describe actions and the
    // render.
    int (*getPropertySet)(void* effect, void** props);
    int (*getParamSet)(void* effect, void** params);
    int (*clipDefine)(void* effect, const char* name, void** props);
    int (*clipGetHandle)(void* effect, const char* name, void** clip, void** props);
    int (*clipGetPropertySet)(void* clip, void** props);
    int (*clipGetImage)(void* clip, double time, const double* region, void** image);
    int (*clipReleaseImage)(void* image);
    int (*clipGetRegionOfDefinition)(void* clip, double time, double* rect);
    // Unlike its neighbours this returns an answer and not a status: 1 to stop, 0 to go on.
    int (*abort)(void* effect);
    // Allocation always fails with kErrMemory, so the plug-in never gets a memory handle and the
    // three calls after it answer kErrBadHandle.
    int (*imageMemoryAlloc)(void*, std::size_t, void**);
    int (*imageMemoryFree)(void*);
    int (*imageMemoryLock)(void*, void**);
    int (*imageMemoryUnlock)(void*);
};

Effect* EffectOf(void* handle) { return static_cast<Effect*>(handle); }

const EffectFunctions kEffectFunctions = {
    [](void* e, void** props) {
        if (e == nullptr || props == nullptr) return static_cast<int>(kErrBadHandle);
        *props = &EffectOf(e)->props;
        return static_cast<int>(kOK);
    },
    [](void* e, void** params) {
        if (e == nullptr || params == nullptr) return static_cast<int>(kErrBadHandle);
        *params = &EffectOf(e)->params;
        return static_cast<int>(kOK);
    },
    [](void* e, const char* name, void** props) {
        if (e == nullptr || name == nullptr) return static_cast<int>(kErrBadHandle);
        // The lookup makes an empty slot for a new name, which is filled below. Defining the same
        // name again returns the existing clip with its properties, where the parameter suite
        // reports an error.
        auto& clip = EffectOf(e)->clips[name];
        if (!clip) {
            clip = std::make_unique<Clip>();
            clip->name = name;
        }
        if (props != nullptr) *props = &clip->props;
        return static_cast<int>(kOK);
    },
    [](void* e, const char* name, void** clip, void** props) {
        if (e == nullptr || name == nullptr) return static_cast<int>(kErrBadHandle);
        // Uses find, so asking for an undefined clip gives kErrUnknown and does not create one.
        // Either output may be null when the caller wants only the other.
        auto it = EffectOf(e)->clips.find(name);
        if (it == EffectOf(e)->clips.end()) return static_cast<int>(kErrUnknown);
        if (clip != nullptr) *clip = it->second.get();
        if (props != nullptr) *props = &it->second->props;
        return static_cast<int>(kOK);
    },
    [](void* c, void** props) {
        if (c == nullptr || props == nullptr) return static_cast<int>(kErrBadHandle);
        *props = &static_cast<Clip*>(c)->props;
        return static_cast<int>(kOK);
    },
    [](void* c, double, const double*, void** image) {
        if (c == nullptr || image == nullptr) return static_cast<int>(kErrBadHandle);
        auto* clip = static_cast<Clip*>(c);
        // The image comes from the callback the test put on the clip; the time and region asked
        // for are ignored. With no callback, or a null result, the fetch fails and is not counted.
        PropertySet* set = clip->fetch ? clip->fetch() : nullptr;
        if (set == nullptr) return static_cast<int>(kFailed);
        ++clip->fetched;
        // A release is given only the image, so the image carries a pointer to its clip. Without
        // it the release could not find which counter to raise.
        set->SetPointer("vornelTestClip", clip);
        *image = set;
        return static_cast<int>(kOK);
    },
    [](void* image) {
        if (image == nullptr) return static_cast<int>(kErrBadHandle);
        void* clip = nullptr;
        auto* set = static_cast<PropertySet*>(image);
        // An image that did not come out of clipGetImage lacks this property and is refused.
        auto it = set->values.find("vornelTestClip");
        if (it == set->values.end()) return static_cast<int>(kErrBadHandle);
        clip = it->second.pointers[0];
        // Releasing only counts and frees nothing. The property stays on the image, so releasing
        // it twice raises the count twice and shows up as more releases than fetches.
        ++static_cast<Clip*>(clip)->released;
        return static_cast<int>(kOK);
    },
    [](void* c, double, double* rect) {
        if (c == nullptr || rect == nullptr) return static_cast<int>(kErrBadHandle);
        // Copies x1, y1, x2 and y2 as the test set them, whatever time is asked for.
        std::memcpy(rect, static_cast<Clip*>(c)->rod, sizeof(double) * 4);
        return static_cast<int>(kOK);
    },
    [](void* e) {
        if (e == nullptr) return 0;
        Effect& effect = *EffectOf(e);
        // The counter is atomic, so threads polling at once each get a number of their own.
        const long poll = ++effect.polls;
        const long at = effect.abortAtPoll.load();
        // With abortAtPoll at 4, polls 1 to 3 return 0 and poll 4 and later ones return 1. A value
        // of 0 means no abort at all.
        return at != 0 && poll >= at ? 1 : 0;
    },
    [](void*, std::size_t, void**) { return static_cast<int>(kErrMemory); },
    [](void*) { return static_cast<int>(kErrBadHandle); },
    [](void*, void**) { return static_cast<int>(kErrBadHandle); },
    [](void*) { return static_cast<int>(kErrBadHandle); },
};

// ---- The parameter suite: eighteen functions ----

struct ParamFunctions {
    int (*define)(void* set, const char* type, const char* name, void** props);
    int (*getHandle)(void* set, const char* name, void** param, void** props);
    int (*setGetPropertySet)(void* set, void** props);
    int (*getPropertySet)(void* param, void** props);
    // The value calls are variadic because the type of the remaining argument depends on the
    // parameter: a pointer to int or to double when reading, the plain value when writing.
    int (*getValue)(void* param, ...);
    int (*getValueAtTime)(void* param, double time, ...);
    int (*getDerivative)(void* param, double time, ...);
    int (*getIntegral)(void* param, double t1, double t2, ...);
    int (*setValue)(void* param, ...);
    int (*setValueAtTime)(void* param, double time, ...);
    // Parameters here hold one value and no keys, so the key calls and copy answer
    // kErrUnsupported.
    int (*getNumKeys)(void*, unsigned int*);
    int (*getKeyTime)(void*, unsigned int, double*);
    int (*getKeyIndex)(void*, double, int, int*);
    int (*deleteKey)(void*, double);
    int (*deleteAllKeys)(void*);
    int (*copy)(void*, void*, double, const void*);
    int (*editBegin)(void* set, const char* name);
    int (*editEnd)(void* set);
};

// Decides whether intValue or doubleValue is the live member. A type not named here, other than a
// group, is read and written as a single double.
bool IsIntegral(const Param& p) {
    return p.type == "OfxParamTypeInteger" || p.type == "OfxParamTypeChoice" || p.type == "OfxParamTypeBoolean";
}

// Takes one pointer from the argument list, with the pointer's type chosen by the parameter's
// type. The caller has to pass the matching pointer, since variadic arguments carry no type
// information.
int ReadValue(void* handle, va_list args) {
    if (handle == nullptr) return kErrBadHandle;
    auto& p = *static_cast<Param*>(handle);
    // A group only holds other parameters together and has no value, so the argument list is left
    // unread.
    if (p.type == "OfxParamTypeGroup") return kErrUnsupported;
    if (IsIntegral(p)) {
        int* out = va_arg(args, int*);
        if (out == nullptr) return kErrBadHandle;
        *out = p.intValue;
    } else {
        double* out = va_arg(args, double*);
        if (out == nullptr) return kErrBadHandle;
        *out = p.doubleValue;
    }
    return kOK;
}

int WriteValue(void* handle, va_list args) {
    if (handle == nullptr) return kErrBadHandle;
    auto& p = *static_cast<Param*>(handle);
    if (p.type == "OfxParamTypeGroup") return kErrUnsupported;
    if (IsIntegral(p)) {
        p.intValue = va_arg(args, int);
    } else {
        // A float passed through a variadic call arrives as a double, so reading a double covers
        // both.
        p.doubleValue = va_arg(args, double);
    }
    // Counts the writes made through the suite, starting at 1. The UserSets methods store the
    // value directly and do not pass here, so the count shows what the plug-in itself wrote.
    p.props.SetInt("vornelTestWrites", {p.props.Has("vornelTestWrites") ? p.props.Int("vornelTestWrites") + 1 : 1});
    return kOK;
}

int GetValue(void* param, ...) {
    va_list args;
    va_start(args, param);
    const int s = ReadValue(param, args);
    va_end(args);
    return s;
}
// The time is ignored because a parameter has the same value throughout. It still has to be the
// name given to va_start, so that reading begins at the argument after it.
int GetValueAtTime(void* param, double time, ...) {
    va_list args;
    va_start(args, time);
    const int s = ReadValue(param, args);
    va_end(args);
    return s;
}
int SetValue(void* param, ...) {
    va_list args;
    va_start(args, param);
    const int s = WriteValue(param, args);
    va_end(args);
    return s;
}
// Replaces the parameter's only value and adds no key, so the new value holds for every time.
int SetValueAtTime(void* param, double time, ...) {
    va_list args;
    va_start(args, time);
    const int s = WriteValue(param, args);
    va_end(args);
    return s;
}
// Two versions are needed because the table's signatures differ: a derivative takes one time, an
// integral takes two.
int Unsupported(void*, double, ...) { return kErrUnsupported; }
int UnsupportedIntegral(void*, double, double, ...) { return kErrUnsupported; }

const ParamFunctions kParamFunctions = {
    [](void* set, const char* type, const char* name, void** props) {
        if (set == nullptr || type == nullptr || name == nullptr) return static_cast<int>(kErrBadHandle);
        auto& params = *static_cast<ParamSet*>(set);
        // A second definition of a name is refused and the first stays as it was, so Find has at
        // most one match.
        if (params.Find(name) != nullptr) return 6;  // exists
        auto p = std::make_unique<Param>();
        p->name = name;
        p->type = type;
        // The address is taken before the parameter is moved into the list and stays right
        // afterwards, because moving a unique_ptr does not move the object it owns.
        if (props != nullptr) *props = &p->props;
        params.params.push_back(std::move(p));
        return static_cast<int>(kOK);
    },
    [](void* set, const char* name, void** param, void** props) {
        if (set == nullptr || name == nullptr) return static_cast<int>(kErrBadHandle);
        Param* p = static_cast<ParamSet*>(set)->Find(name);
        if (p == nullptr) return static_cast<int>(kErrUnknown);
        if (param != nullptr) *param = p;
        if (props != nullptr) *props = &p->props;
        return static_cast<int>(kOK);
    },
    [](void*, void**) { return static_cast<int>(kErrUnsupported); },
    [](void* param, void** props) {
        if (param == nullptr || props == nullptr) return static_cast<int>(kErrBadHandle);
        *props = &static_cast<Param*>(param)->props;
        return static_cast<int>(kOK);
    },
    &GetValue,
    &GetValueAtTime,
    &Unsupported,
    &UnsupportedIntegral,
    &SetValue,
    &SetValueAtTime,
    [](void*, unsigned int*) { return static_cast<int>(kErrUnsupported); },
    [](void*, unsigned int, double*) { return static_cast<int>(kErrUnsupported); },
    [](void*, double, int, int*) { return static_cast<int>(kErrUnsupported); },
    [](void*, double) { return static_cast<int>(kErrUnsupported); },
    [](void*) { return static_cast<int>(kErrUnsupported); },
    [](void*, void*, double, const void*) { return static_cast<int>(kErrUnsupported); },
    [](void* set, const char*) {
        auto& params = *static_cast<ParamSet*>(set);
        // The depth goes up here and down in editEnd, so a plug-in that closes each edit leaves it
        // where it was. editsBegun only grows and shows that an edit took place even after it was
        // closed.
        ++params.editDepth;
        ++params.editsBegun;
        return static_cast<int>(kOK);
    },
    [](void* set) {
        --static_cast<ParamSet*>(set)->editDepth;
        return static_cast<int>(kOK);
    },
};

// ---- The multithread suite: nine functions ----

struct ThreadFunctions {
    // Only the first four functions do any work; the five mutex entries answer kErrUnsupported.
    int (*multiThread)(void (*func)(unsigned int, unsigned int, void*), unsigned int n, void* arg);
    int (*numCPUs)(unsigned int* n);
    int (*index)(unsigned int* i);
    int (*isSpawned)();
    int (*mutexCreate)(void**, int);
    int (*mutexDestroy)(void*);
    int (*mutexLock)(void*);
    int (*mutexUnLock)(void*);
    int (*mutexTryLock)(void*);
};

Host* g_threadHost = nullptr;  // the one Host whose thread suite is in use
// Each thread has its own copy. The calling thread keeps index 0 and is not marked as spawned; the
// threads started below set both before they run the work.
thread_local unsigned int g_threadIndex = 0;
thread_local bool g_spawned = false;

const ThreadFunctions kThreadFunctions = {
    [](void (*func)(unsigned int, unsigned int, void*), unsigned int n, void* arg) {
        if (func == nullptr) return static_cast<int>(kErrBadHandle);
        // Fails before any slice has run, so the plug-in can do the whole frame itself without
        // repeating work.
        if (g_threadHost->options.failMultiThread) return static_cast<int>(kFailed);
        std::vector<std::thread> threads;
        // Starts n - 1 threads and leaves slice 0 to the caller. With n = 4, slices 1 to 3 get new
        // threads; with n = 1 none is started.
        for (unsigned int i = 1; i < n; ++i) {
            // The capture is by value because i moves on while the new thread is starting; a
            // reference could make two threads run the same slice.
            threads.emplace_back([=] {
                g_threadIndex = i;
                g_spawned = true;
                func(i, n, arg);
            });
        }
        func(0, n, arg);
        // The call returns only after the threads have ended, so the plug-in may keep what arg
        // points to on its own stack.
        for (auto& t : threads) t.join();
        // Adds the number of slices, the caller's own included. A call that failed above adds
        // nothing.
        g_threadHost->threadsRun += static_cast<int>(n);
        return static_cast<int>(kOK);
    },
    [](unsigned int* n) {
        if (n == nullptr) return static_cast<int>(kErrBadHandle);
        *n = g_threadHost->options.cpus;
        return static_cast<int>(kOK);
    },
    [](unsigned int* i) {
        *i = g_threadIndex;
        return static_cast<int>(kOK);
    },
    [] { return g_spawned ? 1 : 0; },
    [](void**, int) { return static_cast<int>(kErrUnsupported); },
    [](void*) { return static_cast<int>(kErrUnsupported); },
    [](void*) { return static_cast<int>(kErrUnsupported); },
    [](void*) { return static_cast<int>(kErrUnsupported); },
    [](void*) { return static_cast<int>(kErrUnsupported); },
};

// The plug-in record as the reference lays it out.
struct PluginRecord {
    // This is read straight from the plug-in's memory, so the order and types of the fields must
    // not change. The strings belong to the plug-in and are gone once its library is unloaded.
    const char* pluginApi;
    int apiVersion;
    const char* pluginIdentifier;
    unsigned int versionMajor;
    unsigned int versionMinor;
    void (*setHost)(void* host);
    int (*mainEntry)(const char* action, const void* handle, void* inArgs, void* outArgs);
};

const PluginRecord& RecordOf(const void* plugin) { return *static_cast<const PluginRecord*>(plugin); }

// Builds an instance from the described effect. Clips are made anew with only name and properties,
// so fetch callbacks and counters are not carried over; parameters are copied whole and then set
// to their defaults.
void CopyDescriptor(const Effect& from, Effect& to) {
    to.props = from.props;
    for (const auto& [name, clip] : from.clips) {
        auto copy = std::make_unique<Clip>();
        copy->name = name;
        copy->props = clip->props;
        to.clips[name] = std::move(copy);
    }
    for (const auto& p : from.params.params) {
        auto copy = std::make_unique<Param>(*p);
        if (IsIntegral(*copy)) {
            // Int returns -999 for a missing property, so an integral parameter described without
            // a default starts at -999.
            copy->intValue = copy->props.Int("OfxParamPropDefault");
        } else if (copy->props.Has("OfxParamPropDefault")) {
            // Without a default, as with a group, the copied doubleValue is kept.
            copy->doubleValue = copy->props.Double("OfxParamPropDefault");
        }
        to.params.params.push_back(std::move(copy));
    }
}

}  // namespace

Host::Host(HostOptions hostOptions) : options(hostOptions) {
    // The newest Host takes over the thread suite, so the thread options in force are those of the
    // Host constructed last.
    g_threadHost = this;
    hostProps_.SetString("OfxPropName", {"org.vornel.testhost"});
    hostProps_.SetString("OfxPropLabel", {"Vornel test host"});
    hostProps_.SetInt("OfxImageEffectHostPropIsBackground", {0});
    hostProps_.SetInt("OfxImageEffectPropSupportsMultipleClipDepths", {0});
    hostProps_.SetString("OfxImageEffectPropSupportedPixelDepths", {"OfxBitDepthByte", "OfxBitDepthShort", "OfxBitDepthFloat"});
    // The record points into this object and the plug-in keeps the record's address, so the Host
    // has to stay where it is for as long as the plug-in is in use.
    record_.host = &hostProps_;
    record_.fetchSuite = &Host::FetchSuite;
}

// Sends no actions: Finish must already have run, because after the unload the plug-in's entry
// point no longer exists. With a plug-in given through Use there is no library to unload.
Host::~Host() {
    if (library_ != nullptr) {
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(library_));
#else
        dlclose(library_);
#endif
    }
    // A newer Host may have taken the pointer already, when a replacement is built before the old
    // one goes. Clearing it only if it is still this one keeps the newer Host working.
    if (g_threadHost == this) g_threadHost = nullptr;
}

// Only version 1 of each suite exists here; another version or an unknown name gives null, which
// is how a host says it lacks a suite.
const void* Host::FetchSuite(void* host, const char* name, int version) {
    if (host == nullptr || name == nullptr || version != 1) return nullptr;
    const std::string suite = name;
    if (suite == "OfxPropertySuite") return &kPropertyFunctions;
    if (suite == "OfxImageEffectSuite") return &kEffectFunctions;
    // The function is static, so the options come from the global Host. Turning one off makes the
    // suite look absent, which lets a test see how the plug-in copes.
    if (suite == "OfxParameterSuite") return g_threadHost->options.offerParams ? &kParamFunctions : nullptr;
    if (suite == "OfxMultiThreadSuite") return g_threadHost->options.offerThreads ? &kThreadFunctions : nullptr;
    return nullptr;
}

bool Host::Open(const std::string& path) {
#if defined(_WIN32)
    library_ = LoadLibraryA(path.c_str());
    if (library_ == nullptr) {
        error_ = "LoadLibrary failed for " + path;
        return false;
    }
    auto* getCount = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(library_), "OfxGetNumberOfPlugins")));
    auto* getPlugin = reinterpret_cast<const void* (*)(int)>(reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(library_), "OfxGetPlugin")));
#else
    // RTLD_NOW resolves the symbols during the load, so a missing one fails here with a message
    // and not in the middle of a test. RTLD_LOCAL keeps the plug-in's symbols from serving other
    // libraries.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        error_ = dlerror();
        return false;
    }
    auto* getCount = reinterpret_cast<int (*)()>(dlsym(library_, "OfxGetNumberOfPlugins"));
    auto* getPlugin = reinterpret_cast<const void* (*)(int)>(dlsym(library_, "OfxGetPlugin"));
#endif
    if (getCount == nullptr || getPlugin == nullptr) {
        // The library stays open on this path and is closed by the destructor.
        error_ = "the binary lacks OfxGetNumberOfPlugins or OfxGetPlugin";
        return false;
    }
    numberOfPlugins_ = getCount;
    plugin_ = getPlugin(0);
    if (plugin_ == nullptr) {
        error_ = "OfxGetPlugin(0) is null";
        return false;
    }
    // The host record goes in before any action is sent, because the plug-in needs it to fetch its
    // suites.
    RecordOf(plugin_).setHost(&record_);
    return true;
}

// Takes a plug-in record that is already in memory, so tests can run without loading a binary.
// Both pointers must outlive the Host's use of them.
void Host::Use(int (*numberOfPlugins)(), const void* pluginRecord) {
    numberOfPlugins_ = numberOfPlugins;
    plugin_ = pluginRecord;
    RecordOf(plugin_).setHost(&record_);
}

// These accessors read the plug-in's record directly, so Open or Use must have succeeded first.
std::string Host::PluginApi() const { return RecordOf(plugin_).pluginApi; }
int Host::ApiVersion() const { return RecordOf(plugin_).apiVersion; }
std::string Host::Identifier() const { return RecordOf(plugin_).pluginIdentifier; }
unsigned int Host::VersionMajor() const { return RecordOf(plugin_).versionMajor; }
unsigned int Host::VersionMinor() const { return RecordOf(plugin_).versionMinor; }
int Host::NumberOfPlugins() const { return numberOfPlugins_(); }

// The two property sets reach the plug-in as untyped handles, which SetOf turns back when the
// plug-in reads or writes them. Null means the action has no such arguments.
int Host::Action(const char* action, const void* handle, PropertySet* inArgs, PropertySet* outArgs) {
    return RecordOf(plugin_).mainEntry(action, handle, inArgs, outArgs);
}

// Runs the actions in the order a plug-in expects and returns the first status that is not kOK.
// The two flags record how far it got, so Finish undoes only what was done.
int Host::Start(const std::string& context) {
    if (const int s = Action("OfxActionLoad", nullptr, nullptr, nullptr)) return s;
    // Set directly after the load, so that a failure in a later step still leads to an unload in
    // Finish.
    loaded_ = true;
    if (const int s = Action("OfxActionDescribe", &descriptor_, nullptr, nullptr)) return s;
    PropertySet in;
    in.SetString("OfxImageEffectPropContext", {context});
    // The context descriptor begins with the general properties; its clips and parameters are the
    // ones the next action defines.
    contextDescriptor_.props = descriptor_.props;
    if (const int s = Action("OfxImageEffectActionDescribeInContext", &contextDescriptor_, &in, nullptr)) return s;
    instance_ = std::make_unique<Effect>();
    CopyDescriptor(contextDescriptor_, *instance_);
    // These follow the copy, which replaces the instance's whole property set and would wipe them
    // out.
    instance_->props.SetString("OfxImageEffectPropContext", {context});
    instance_->props.SetDouble("OfxImageEffectPropFrameRate", {24.0});
    if (const int s = Action("OfxActionCreateInstance", instance_.get(), nullptr, nullptr)) return s;
    instanceCreated_ = true;
    return kOK;
}

namespace {
// Reports a change the way an edit by hand looks to a plug-in: a parameter by name, the reason
// "user edited", time 0 and full scale.
int ChangedAction(Host& host, Effect& effect, const std::string& name) {
    PropertySet in;
    in.SetString("OfxPropType", {"OfxTypeParameter"});
    in.SetString("OfxPropName", {name});
    in.SetString("OfxPropChangeReason", {"OfxChangeUserEdited"});
    in.SetDouble("OfxPropTime", {0.0});
    in.SetDouble("OfxImageEffectPropRenderScale", {1.0, 1.0});
    return host.Action("OfxActionInstanceChanged", &effect, &in, nullptr);
}
}  // namespace

int Host::UserSetsDouble(const std::string& name, double value) {
    Param* p = instance_->params.Find(name);
    if (p == nullptr) return kErrUnknown;
    // The value is stored before the action is sent, so the plug-in reads the new one when it
    // reacts. An unknown name sends no action.
    p->doubleValue = value;
    return ChangedAction(*this, *instance_, name);
}

int Host::UserSetsInt(const std::string& name, int value) {
    Param* p = instance_->params.Find(name);
    if (p == nullptr) return kErrUnknown;
    // The name must be that of an integer, choice or boolean parameter; for other types the suite
    // reads doubleValue and would not see this change.
    p->intValue = value;
    return ChangedAction(*this, *instance_, name);
}

int Host::UserSetsChoice(const std::string& name, int choice) { return UserSetsInt(name, choice); }

// The plug-in writes its answers into out, which the caller then reads; there are no input
// arguments.
int Host::ClipPreferences(PropertySet& out) { return Action("OfxImageEffectActionGetClipPreferences", instance_.get(), nullptr, &out); }

int Host::RegionsOfInterest(double time, PropertySet& out) {
    PropertySet in;
    in.SetDouble("OfxPropTime", {time});
    in.SetDouble("OfxImageEffectPropRenderScale", {1.0, 1.0});
    // The region is a fixed unit square, so a plug-in that needs the whole source has to ask for
    // more than it was given.
    in.SetDouble("OfxImageEffectPropRegionOfInterest", {0, 0, 1, 1});
    return Action("OfxImageEffectActionGetRegionsOfInterest", instance_.get(), &in, &out);
}

// Time is in frames and the window is x1, y1, x2, y2 in pixels. The images are not among the
// arguments: the plug-in fetches them from its clips during the action. One scale is used for both
// axes, and the plug-in's status is returned as it is.
int Host::Render(double time, const int window[4], double renderScale) {
    PropertySet in;
    in.SetDouble("OfxPropTime", {time});
    in.SetString("OfxImageEffectPropFieldToRender", {"OfxImageFieldNone"});
    in.SetInt("OfxImageEffectPropRenderWindow", {window[0], window[1], window[2], window[3]});
    in.SetDouble("OfxImageEffectPropRenderScale", {renderScale, renderScale});
    in.SetInt("OfxImageEffectPropSequentialRenderStatus", {0});
    in.SetInt("OfxImageEffectPropInteractiveRenderStatus", {0});
    return Action("OfxImageEffectActionRender", instance_.get(), &in, nullptr);
}

// The instance goes before the unload, the reverse of Start. Clearing the flags makes a second
// call send nothing and return kOK.
int Host::Finish() {
    int result = kOK;
    if (instanceCreated_) {
        result = Action("OfxActionDestroyInstance", instance_.get(), nullptr, nullptr);
        instanceCreated_ = false;
    }
    if (loaded_) {
        const int s = Action("OfxActionUnload", nullptr, nullptr, nullptr);
        // The unload is sent even if destroying the instance failed, and the earlier failure is
        // the one reported.
        if (result == kOK) result = s;
        loaded_ = false;
    }
    return result;
}

}  // namespace ofx_host
