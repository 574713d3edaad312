// The parts of the OpenFX image effect interface (API version 1.4) that the
// plug-in uses, declared from the OpenFX programming reference: the plug-in
// record and the host record, the status codes, the four suites in their
// slot order, and the names of the actions and properties. The checks at the
// end hold the layouts to the reference's sizes and slot positions.
#pragma once

#include <cstddef>

extern "C" {

// A plain int, as the C interface needs. Zero is success, but not every other value is a failure:
// see the reply codes.
typedef int OfxStatus;
// Counted in frames and held as a double, so a time between two frames, such as 12.5, can be
// expressed.
typedef double OfxTime;

// Blind handles: the host owns what they point at.
typedef struct OfxPropertySetStruct* OfxPropertySetHandle;
// Each handle points at its own incomplete struct, so the compiler rejects a clip handle where an
// effect handle is due, although both are bare pointers at run time.
typedef struct OfxImageEffectStruct* OfxImageEffectHandle;
typedef struct OfxImageClipStruct* OfxImageClipHandle;
typedef struct OfxParamSetStruct* OfxParamSetHandle;
typedef struct OfxParamStruct* OfxParamHandle;
typedef struct OfxImageMemoryStruct* OfxImageMemoryHandle;
typedef struct OfxMutex* OfxMutexHandle;

// The upper edges are exclusive: x1 = 10 and x2 = 14 cover the four pixels 10 to 13. Used for
// pixel bounds.
struct OfxRectI {
    int x1, y1, x2, y2;
};
// The same edges in doubles, for regions that need not fall on whole pixels. The member order is
// also the order of the four values in a region property.
struct OfxRectD {
    double x1, y1, x2, y2;
};
struct OfxPointD {
    double x, y;
};
struct OfxRangeD {
    double min, max;
};

// The host's side of the connection. `host` is a property set describing the host and is also the
// first argument to pass to fetchSuite.
struct OfxHost {
    OfxPropertySetHandle host;
    // Returns an untyped pointer, or null where the host lacks the suite in that version. The
    // caller must cast it to the struct that matches both name and version.
    const void* (*fetchSuite)(OfxPropertySetHandle host, const char* suiteName, int suiteVersion);
};

// A function type and not a pointer type, which is why mainEntry is declared with a star. `handle`
// is untyped because what it refers to depends on the action.
typedef OfxStatus(OfxPluginEntryPoint)(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                        OfxPropertySetHandle outArgs);

// The record by which the host learns of the plug-in. The host reads it by offset, so the order
// and types of the fields are fixed. The host calls setHost before it sends the first action to
// mainEntry.
struct OfxPlugin {
    const char* pluginApi;
    // Four bytes of padding follow this int, which puts pluginIdentifier at offset 16 and not 12.
    int apiVersion;
    const char* pluginIdentifier;
    unsigned int pluginVersionMajor;
    unsigned int pluginVersionMinor;
    void (*setHost)(OfxHost* host);
    OfxPluginEntryPoint* mainEntry;
};

// A property is an array of values: the plain slots reach one value by index, the N slots take
// `count` values from index 0. Slots are found by position, so those the plug-in does not call
// must still stay in place, or every later call would reach the wrong function.
struct OfxPropertySuiteV1 {
    OfxStatus (*propSetPointer)(OfxPropertySetHandle properties, const char* property, int index, void* value);
    OfxStatus (*propSetString)(OfxPropertySetHandle properties, const char* property, int index, const char* value);
    OfxStatus (*propSetDouble)(OfxPropertySetHandle properties, const char* property, int index, double value);
    OfxStatus (*propSetInt)(OfxPropertySetHandle properties, const char* property, int index, int value);
    OfxStatus (*propSetPointerN)(OfxPropertySetHandle properties, const char* property, int count, void* const* value);
    OfxStatus (*propSetStringN)(OfxPropertySetHandle properties, const char* property, int count,
                                const char* const* value);
    OfxStatus (*propSetDoubleN)(OfxPropertySetHandle properties, const char* property, int count, const double* value);
    OfxStatus (*propSetIntN)(OfxPropertySetHandle properties, const char* property, int count, const int* value);
    OfxStatus (*propGetPointer)(OfxPropertySetHandle properties, const char* property, int index, void** value);
    // Hands out a pointer to the host's own string. The caller must not free it, and should copy
    // it if it is to be kept.
    OfxStatus (*propGetString)(OfxPropertySetHandle properties, const char* property, int index, char** value);
    OfxStatus (*propGetDouble)(OfxPropertySetHandle properties, const char* property, int index, double* value);
    OfxStatus (*propGetInt)(OfxPropertySetHandle properties, const char* property, int index, int* value);
    OfxStatus (*propGetPointerN)(OfxPropertySetHandle properties, const char* property, int count, void** value);
    OfxStatus (*propGetStringN)(OfxPropertySetHandle properties, const char* property, int count, char** value);
    OfxStatus (*propGetDoubleN)(OfxPropertySetHandle properties, const char* property, int count, double* value);
    OfxStatus (*propGetIntN)(OfxPropertySetHandle properties, const char* property, int count, int* value);
    OfxStatus (*propReset)(OfxPropertySetHandle properties, const char* property);
    // Gives the number of values, so the valid indexes run from 0 to count - 1.
    OfxStatus (*propGetDimension)(OfxPropertySetHandle properties, const char* property, int* count);
};

// Handles lead from one slot to the next: an effect gives its clips by name, a clip gives an image
// for a time, and that image goes back through clipReleaseImage.
struct OfxImageEffectSuiteV1 {
    OfxStatus (*getPropertySet)(OfxImageEffectHandle imageEffect, OfxPropertySetHandle* propHandle);
    OfxStatus (*getParamSet)(OfxImageEffectHandle imageEffect, OfxParamSetHandle* paramSet);
    OfxStatus (*clipDefine)(OfxImageEffectHandle imageEffect, const char* name, OfxPropertySetHandle* propertySet);
    // Gives the clip, its property set or both. A caller passes null for the one it does not need:
    // GetRegionsOfInterest does so for the property set, GetClipPreferences for the clip.
    OfxStatus (*clipGetHandle)(OfxImageEffectHandle imageEffect, const char* name, OfxImageClipHandle* clip,
                               OfxPropertySetHandle* propertySet);
    OfxStatus (*clipGetPropertySet)(OfxImageClipHandle clip, OfxPropertySetHandle* propHandle);
    // The image comes as a property set that holds the pixel pointer, bounds and row bytes. A null
    // `region` leaves the choice of area to the host. Every image obtained must be released once.
    OfxStatus (*clipGetImage)(OfxImageClipHandle clip, OfxTime time, const OfxRectD* region,
                              OfxPropertySetHandle* imageHandle);
    // After this call neither the handle nor the pixel pointer read from it may be used.
    OfxStatus (*clipReleaseImage)(OfxPropertySetHandle imageHandle);
    // The rectangle is in canonical coordinates, not pixels, so at a render scale of 0.5 an
    // image's pixel bounds are about half as large.
    OfxStatus (*clipGetRegionOfDefinition)(OfxImageClipHandle clip, OfxTime time, OfxRectD* bounds);
    // Returns a flag and not a status: nonzero asks the render to stop, so 0 here means carry on.
    int (*abort)(OfxImageEffectHandle imageEffect);
    // The handle gives no address by itself. The order is allocate, lock to get the pointer, use,
    // unlock, free.
    OfxStatus (*imageMemoryAlloc)(OfxImageEffectHandle instanceHandle, std::size_t nBytes,
                                  OfxImageMemoryHandle* memoryHandle);
    OfxStatus (*imageMemoryFree)(OfxImageMemoryHandle memoryHandle);
    OfxStatus (*imageMemoryLock)(OfxImageMemoryHandle memoryHandle, void** returnedPtr);
    OfxStatus (*imageMemoryUnlock)(OfxImageMemoryHandle memoryHandle);
};

// Parameters are defined on a parameter set while the effect is described; later a handle is
// looked up by name and its values are read or set through that handle.
struct OfxParameterSuiteV1 {
    // `paramType` is one of the kOfxParamType names below. The property set returned is where the
    // label, default and limits go, as DefineParams writes them.
    OfxStatus (*paramDefine)(OfxParamSetHandle paramSet, const char* paramType, const char* name,
                             OfxPropertySetHandle* propertySet);
    OfxStatus (*paramGetHandle)(OfxParamSetHandle paramSet, const char* name, OfxParamHandle* param,
                                OfxPropertySetHandle* propertySet);
    OfxStatus (*paramSetGetPropertySet)(OfxParamSetHandle paramSet, OfxPropertySetHandle* propHandle);
    OfxStatus (*paramGetPropertySet)(OfxParamHandle param, OfxPropertySetHandle* propHandle);
    // The compiler cannot check the variadic arguments. They must be pointers of the parameter's
    // type: int* for a choice or an integer, double* for a double.
    OfxStatus (*paramGetValue)(OfxParamHandle paramHandle, ...);
    // As paramGetValue, but for an animated parameter it gives the value at `time`, which a render
    // needs since it may be for a frame other than the current one.
    OfxStatus (*paramGetValueAtTime)(OfxParamHandle paramHandle, OfxTime time, ...);
    OfxStatus (*paramGetDerivative)(OfxParamHandle paramHandle, OfxTime time, ...);
    OfxStatus (*paramGetIntegral)(OfxParamHandle paramHandle, OfxTime time1, OfxTime time2, ...);
    // Here the values themselves are passed, not pointers. A double parameter needs 1.0 and not 1,
    // because a variadic call does not convert an int.
    OfxStatus (*paramSetValue)(OfxParamHandle paramHandle, ...);
    OfxStatus (*paramSetValueAtTime)(OfxParamHandle paramHandle, OfxTime time, ...);
    OfxStatus (*paramGetNumKeys)(OfxParamHandle paramHandle, unsigned int* numberOfKeys);
    OfxStatus (*paramGetKeyTime)(OfxParamHandle paramHandle, unsigned int nthKey, OfxTime* time);
    // A negative direction looks for a key before `time`, zero for one at it, and a positive one
    // for a key after it.
    OfxStatus (*paramGetKeyIndex)(OfxParamHandle paramHandle, OfxTime time, int direction, int* index);
    OfxStatus (*paramDeleteKey)(OfxParamHandle paramHandle, OfxTime time);
    OfxStatus (*paramDeleteAllKeys)(OfxParamHandle paramHandle);
    // The destination comes first, and both handles have the same type, so swapped arguments would
    // still compile.
    OfxStatus (*paramCopy)(OfxParamHandle paramTo, OfxParamHandle paramFrom, OfxTime dstOffset,
                           const OfxRangeD* frameRange);
    // Opens a group of changes that the host can treat as one undo step; each call needs its
    // paramEditEnd.
    OfxStatus (*paramEditBegin)(OfxParamSetHandle paramSet, const char* name);
    OfxStatus (*paramEditEnd)(OfxParamSetHandle paramSet);
};

// Run once for each index from 0 to threadMax - 1, and each run picks its share by index: with 100
// rows and a threadMax of 4, index 1 could take rows 25 to 49.
typedef void(OfxThreadFunctionV1)(unsigned int threadIndex, unsigned int threadMax, void* customArg);

// FetchHostSuites requires only the first two slots, so code that wants another one must test it
// for null first.
struct OfxMultiThreadSuiteV1 {
    // Returns only when every run of `func` has ended, so customArg may point at a local variable
    // of the caller.
    OfxStatus (*multiThread)(OfxThreadFunctionV1 func, unsigned int nThreads, void* customArg);
    OfxStatus (*multiThreadNumCPUs)(unsigned int* nCPUs);
    OfxStatus (*multiThreadIndex)(unsigned int* threadIndex);
    // A flag like abort, not a status: nonzero means the caller is on a thread started by
    // multiThread.
    int (*multiThreadIsSpawnedThread)(void);
    OfxStatus (*mutexCreate)(OfxMutexHandle* mutex, int lockCount);
    OfxStatus (*mutexDestroy)(const OfxMutexHandle mutex);
    OfxStatus (*mutexLock)(const OfxMutexHandle mutex);
    OfxStatus (*mutexUnLock)(const OfxMutexHandle mutex);
    // Does not wait: kOfxStatOK means the lock is now held and must be undone with mutexUnLock,
    // while kOfxStatFailed means another thread has it.
    OfxStatus (*mutexTryLock)(const OfxMutexHandle mutex);
};

}  // extern "C"

// Status codes.
inline constexpr OfxStatus kOfxStatOK = 0;
inline constexpr OfxStatus kOfxStatFailed = 1;
inline constexpr OfxStatus kOfxStatErrFatal = 2;
inline constexpr OfxStatus kOfxStatErrUnknown = 3;
// For a host that lacks something the plug-in cannot work without, such as a required suite.
inline constexpr OfxStatus kOfxStatErrMissingHostFeature = 4;
inline constexpr OfxStatus kOfxStatErrUnsupported = 5;
inline constexpr OfxStatus kOfxStatErrExists = 6;
inline constexpr OfxStatus kOfxStatErrFormat = 7;
inline constexpr OfxStatus kOfxStatErrMemory = 8;
// The clip actions return this when an argument property set cannot be used.
inline constexpr OfxStatus kOfxStatErrBadHandle = 9;
inline constexpr OfxStatus kOfxStatErrBadIndex = 10;
inline constexpr OfxStatus kOfxStatErrValue = 11;
// The three reply codes are answers, not errors, though a test against kOfxStatOK would take them
// for failures. kOfxStatReplyDefault tells the host that the action was not handled and its
// default applies.
inline constexpr OfxStatus kOfxStatReplyYes = 12;
inline constexpr OfxStatus kOfxStatReplyNo = 13;
inline constexpr OfxStatus kOfxStatReplyDefault = 14;
// Belongs to the image effect interface and lies apart from the general codes. ReadHostImage gives
// it for components other than RGBA or an unknown depth.
inline constexpr OfxStatus kOfxStatErrImageFormat = 1000;

// Suites and the plug-in kind.
inline constexpr const char* kOfxImageEffectPluginApi = "OfxImageEffectPluginAPI";
// The number of the plug-in interface that goes into OfxPlugin::apiVersion, which is separate from
// the 1.4 of the standard.
inline constexpr int kOfxImageEffectPluginApiVersion = 1;
// The host looks suites up by these exact strings, and a changed letter makes fetchSuite return
// null.
inline constexpr const char* kOfxPropertySuite = "OfxPropertySuite";
inline constexpr const char* kOfxImageEffectSuite = "OfxImageEffectSuite";
inline constexpr const char* kOfxParameterSuite = "OfxParameterSuite";
inline constexpr const char* kOfxMultiThreadSuite = "OfxMultiThreadSuite";

// Actions.
inline constexpr const char* kOfxActionLoad = "OfxActionLoad";
// Action names arrive as C strings, so they must be compared by content; the host's copy has a
// different address.
inline constexpr const char* kOfxActionUnload = "OfxActionUnload";
inline constexpr const char* kOfxActionDescribe = "OfxActionDescribe";
inline constexpr const char* kOfxActionCreateInstance = "OfxActionCreateInstance";
inline constexpr const char* kOfxActionDestroyInstance = "OfxActionDestroyInstance";
inline constexpr const char* kOfxActionInstanceChanged = "OfxActionInstanceChanged";
inline constexpr const char* kOfxImageEffectActionDescribeInContext = "OfxImageEffectActionDescribeInContext";
inline constexpr const char* kOfxImageEffectActionGetRegionsOfInterest = "OfxImageEffectActionGetRegionsOfInterest";
inline constexpr const char* kOfxImageEffectActionGetClipPreferences = "OfxImageEffectActionGetClipPreferences";
inline constexpr const char* kOfxImageEffectActionRender = "OfxImageEffectActionRender";

// Generic properties.
inline constexpr const char* kOfxPropLabel = "OfxPropLabel";
inline constexpr const char* kOfxPropType = "OfxPropType";
inline constexpr const char* kOfxPropName = "OfxPropName";
inline constexpr const char* kOfxPropTime = "OfxPropTime";
inline constexpr const char* kOfxPropChangeReason = "OfxPropChangeReason";
inline constexpr const char* kOfxPropVersion = "OfxPropVersion";
inline constexpr const char* kOfxPropVersionLabel = "OfxPropVersionLabel";
inline constexpr const char* kOfxPropPluginDescription = "OfxPropPluginDescription";
inline constexpr const char* kOfxTypeParameter = "OfxTypeParameter";
inline constexpr const char* kOfxChangeUserEdited = "OfxChangeUserEdited";

// The effect.
inline constexpr const char* kOfxImageEffectPluginPropGrouping = "OfxImageEffectPluginPropGrouping";
// Holds one context per index, as does the list of pixel depths.
inline constexpr const char* kOfxImageEffectPropSupportedContexts = "OfxImageEffectPropSupportedContexts";
inline constexpr const char* kOfxImageEffectContextFilter = "OfxImageEffectContextFilter";
inline constexpr const char* kOfxImageEffectContextGeneral = "OfxImageEffectContextGeneral";
inline constexpr const char* kOfxImageEffectPropSupportedPixelDepths = "OfxImageEffectPropSupportedPixelDepths";
inline constexpr const char* kOfxBitDepthByte = "OfxBitDepthByte";
// Unsigned 16-bit channels with full scale at 65535, unlike After Effects' 16-bit depth, where it
// is 32768.
inline constexpr const char* kOfxBitDepthShort = "OfxBitDepthShort";
inline constexpr const char* kOfxBitDepthFloat = "OfxBitDepthFloat";
inline constexpr const char* kOfxImageEffectPluginPropSingleInstance = "OfxImageEffectPluginPropSingleInstance";
inline constexpr const char* kOfxImageEffectPluginRenderThreadSafety = "OfxImageEffectPluginRenderThreadSafety";
inline constexpr const char* kOfxImageEffectRenderFullySafe = "OfxImageEffectRenderFullySafe";
inline constexpr const char* kOfxImageEffectPluginPropHostFrameThreading = "OfxImageEffectPluginPropHostFrameThreading";
inline constexpr const char* kOfxImageEffectPropSupportsMultiResolution = "OfxImageEffectPropSupportsMultiResolution";
inline constexpr const char* kOfxImageEffectPropSupportsTiles = "OfxImageEffectPropSupportsTiles";
inline constexpr const char* kOfxImageEffectPropTemporalClipAccess = "OfxImageEffectPropTemporalClipAccess";
inline constexpr const char* kOfxImageEffectPropSupportsMultipleClipDepths = "OfxImageEffectPropSupportsMultipleClipDepths";
inline constexpr const char* kOfxImageEffectPropSupportsMultipleClipPARs = "OfxImageEffectPropSupportsMultipleClipPARs";
inline constexpr const char* kOfxImageEffectPluginPropFieldRenderTwiceAlways = "OfxImageEffectPluginPropFieldRenderTwiceAlways";
inline constexpr const char* kOfxImageEffectPropContext = "OfxImageEffectPropContext";
inline constexpr const char* kOfxImageEffectPropFrameRate = "OfxImageEffectPropFrameRate";
inline constexpr const char* kOfxImageEffectPropRenderWindow = "OfxImageEffectPropRenderWindow";
inline constexpr const char* kOfxImageEffectPropRenderScale = "OfxImageEffectPropRenderScale";
// A property like the others, although its name has no "Prop" in it.
inline constexpr const char* kOfxImageEffectFrameVarying = "OfxImageEffectFrameVarying";

// Clips and images.
inline constexpr const char* kOfxImageEffectOutputClipName = "Output";
// OpenFX fixes this name and "Output" for the filter context, so a host would not find a clip
// under another name.
inline constexpr const char* kOfxImageEffectSimpleSourceClipName = "Source";
inline constexpr const char* kOfxImageEffectPropSupportedComponents = "OfxImageEffectPropSupportedComponents";
inline constexpr const char* kOfxImageComponentRGBA = "OfxImageComponentRGBA";
inline constexpr const char* kOfxImageEffectPropComponents = "OfxImageEffectPropComponents";
inline constexpr const char* kOfxImageEffectPropPixelDepth = "OfxImageEffectPropPixelDepth";
inline constexpr const char* kOfxImageEffectPropPreMultiplication = "OfxImageEffectPropPreMultiplication";
inline constexpr const char* kOfxImageOpaque = "OfxImageOpaque";
// The string says "AlphaPremultiplied" where the constant says "PreMultiplied", so code should use
// the constant and not retype the string.
inline constexpr const char* kOfxImagePreMultiplied = "OfxImageAlphaPremultiplied";
inline constexpr const char* kOfxImageUnPreMultiplied = "OfxImageAlphaUnPremultiplied";
inline constexpr const char* kOfxImagePropData = "OfxImagePropData";
// Four ints in the order x1, y1, x2, y2, which ReadHostImage unpacks by position.
inline constexpr const char* kOfxImagePropBounds = "OfxImagePropBounds";
inline constexpr const char* kOfxImagePropRowBytes = "OfxImagePropRowBytes";
// Not a complete property name: the clip's name must be appended.
inline constexpr const char* kOfxImageClipPropRoIPrefix = "OfxImageClipPropRoI_";

// Parameters.
inline constexpr const char* kOfxParamTypeDouble = "OfxParamTypeDouble";
inline constexpr const char* kOfxParamTypeInteger = "OfxParamTypeInteger";
inline constexpr const char* kOfxParamTypeChoice = "OfxParamTypeChoice";
inline constexpr const char* kOfxParamTypeGroup = "OfxParamTypeGroup";
inline constexpr const char* kOfxParamPropDefault = "OfxParamPropDefault";
// Min and Max limit the value itself, while DisplayMin and DisplayMax only set the range of the
// slider.
inline constexpr const char* kOfxParamPropMin = "OfxParamPropMin";
inline constexpr const char* kOfxParamPropMax = "OfxParamPropMax";
inline constexpr const char* kOfxParamPropDisplayMin = "OfxParamPropDisplayMin";
inline constexpr const char* kOfxParamPropDisplayMax = "OfxParamPropDisplayMax";
inline constexpr const char* kOfxParamPropDigits = "OfxParamPropDigits";
inline constexpr const char* kOfxParamPropIncrement = "OfxParamPropIncrement";
// One label per index, and the index is the value the choice parameter then holds.
inline constexpr const char* kOfxParamPropChoiceOption = "OfxParamPropChoiceOption";
inline constexpr const char* kOfxParamPropAnimates = "OfxParamPropAnimates";
// Holds the name of a group parameter, not its label.
inline constexpr const char* kOfxParamPropParent = "OfxParamPropParent";
inline constexpr const char* kOfxParamPropScriptName = "OfxParamPropScriptName";
inline constexpr const char* kOfxParamPropHint = "OfxParamPropHint";

// Layouts of the 64-bit hosts (Linux x86-64 and Win64 alike: pointers and
// size_t 8 bytes, int 4): the plug-in record, the host record, the
// rectangles, and every suite's size and the positions of the slots used.
static_assert(sizeof(void*) == 8, "the 64-bit OpenFX layouts");
// Four ints make 16 bytes, four doubles 32, and two doubles 16.
static_assert(sizeof(OfxRectI) == 16 && sizeof(OfxRectD) == 32 && sizeof(OfxPointD) == 16 && sizeof(OfxRangeD) == 16);
static_assert(sizeof(OfxHost) == 16 && offsetof(OfxHost, fetchSuite) == 8);
// Six units of 8 bytes: three string and function pointers would not fill it, but pointer, int
// with padding, pointer, two ints, and two pointers do.
static_assert(sizeof(OfxPlugin) == 48);
static_assert(offsetof(OfxPlugin, apiVersion) == 8 && offsetof(OfxPlugin, pluginIdentifier) == 16 &&
              offsetof(OfxPlugin, pluginVersionMajor) == 24 && offsetof(OfxPlugin, pluginVersionMinor) == 28 &&
              offsetof(OfxPlugin, setHost) == 32 && offsetof(OfxPlugin, mainEntry) == 40);
// 18 function pointers, 144 bytes. The size catches a slot added or lost, but not two slots
// swapped, which is what the offset checks are for.
static_assert(sizeof(OfxPropertySuiteV1) == 18 * 8);
// The factor before each 8 is the slot's position counted from 0. A slot newly put to use deserves
// its own line here.
static_assert(offsetof(OfxPropertySuiteV1, propSetString) == 1 * 8 && offsetof(OfxPropertySuiteV1, propSetDouble) == 2 * 8 &&
              offsetof(OfxPropertySuiteV1, propSetInt) == 3 * 8 && offsetof(OfxPropertySuiteV1, propSetStringN) == 5 * 8 &&
              offsetof(OfxPropertySuiteV1, propSetDoubleN) == 6 * 8 && offsetof(OfxPropertySuiteV1, propSetIntN) == 7 * 8 &&
              offsetof(OfxPropertySuiteV1, propGetPointer) == 8 * 8 && offsetof(OfxPropertySuiteV1, propGetString) == 9 * 8 &&
              offsetof(OfxPropertySuiteV1, propGetDouble) == 10 * 8 && offsetof(OfxPropertySuiteV1, propGetInt) == 11 * 8 &&
              offsetof(OfxPropertySuiteV1, propGetDoubleN) == 14 * 8 && offsetof(OfxPropertySuiteV1, propGetIntN) == 15 * 8 &&
              offsetof(OfxPropertySuiteV1, propGetDimension) == 17 * 8);
// 13 slots, 104 bytes, including the four memory slots after abort.
static_assert(sizeof(OfxImageEffectSuiteV1) == 13 * 8);
static_assert(offsetof(OfxImageEffectSuiteV1, getParamSet) == 1 * 8 && offsetof(OfxImageEffectSuiteV1, clipDefine) == 2 * 8 &&
              offsetof(OfxImageEffectSuiteV1, clipGetHandle) == 3 * 8 &&
              offsetof(OfxImageEffectSuiteV1, clipGetPropertySet) == 4 * 8 &&
              offsetof(OfxImageEffectSuiteV1, clipGetImage) == 5 * 8 &&
              offsetof(OfxImageEffectSuiteV1, clipReleaseImage) == 6 * 8 &&
              offsetof(OfxImageEffectSuiteV1, clipGetRegionOfDefinition) == 7 * 8 &&
              offsetof(OfxImageEffectSuiteV1, abort) == 8 * 8);
static_assert(sizeof(OfxParameterSuiteV1) == 18 * 8);
// paramDefine needs no check of its own, being the first member and so at offset 0.
static_assert(offsetof(OfxParameterSuiteV1, paramGetHandle) == 1 * 8 &&
              offsetof(OfxParameterSuiteV1, paramGetPropertySet) == 3 * 8 &&
              offsetof(OfxParameterSuiteV1, paramGetValue) == 4 * 8 &&
              offsetof(OfxParameterSuiteV1, paramGetValueAtTime) == 5 * 8 &&
              offsetof(OfxParameterSuiteV1, paramSetValue) == 8 * 8 &&
              offsetof(OfxParameterSuiteV1, paramEditBegin) == 16 * 8 &&
              offsetof(OfxParameterSuiteV1, paramEditEnd) == 17 * 8);
// Nine slots, 72 bytes; mutexTryLock at position 8 is the last.
static_assert(sizeof(OfxMultiThreadSuiteV1) == 9 * 8);
static_assert(offsetof(OfxMultiThreadSuiteV1, multiThreadNumCPUs) == 1 * 8 &&
              offsetof(OfxMultiThreadSuiteV1, multiThreadIsSpawnedThread) == 3 * 8 &&
              offsetof(OfxMultiThreadSuiteV1, mutexTryLock) == 8 * 8);
