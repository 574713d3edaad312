/*
 * Plays two host applications and drives an effect's entry point through its commands, with
 * records written at byte offsets. RunRawLayoutHost creates a RawHost, whose Run publishes it in
 * gHost, fills the callback tables and sends about, setup, render and parameter-change commands to
 * an After Effects and a Premiere Pro set of records. The effect's callbacks return through free
 * functions to gHost, which logs, counts and checks them. The steps compare records and pixels
 * with copies made before the call. A mismatch is printed and counted without stopping the run,
 * and the count is the return value.
 */
#include "tests/hosts/raw_layout/raw_layout_host.h"

#include "tests/hosts/raw_layout/raw_record.h"
#include "tests/hosts/raw_layout/record_layout.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <type_traits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace raw_layout {

namespace {

// Byte patterns: what the host leaves in fields the effect must not touch.
constexpr std::uint8_t kInDataPattern = 0x6B;
constexpr std::uint8_t kOutDataPattern = 0x5A;
constexpr std::uint8_t kLayerPattern = 0x77;
// Put into the output pixels before a render; bytes that still hold it afterwards count as not
// written.
constexpr std::uint8_t kOutputPixelPattern = 0x3C;
// Fills the guard areas and the row padding of a frame, which OutsidePixelsUntouched looks for
// after the call.
constexpr std::uint8_t kGuardPattern = 0xA5;

// What the effect gets back from a callback it should not have called; the call is also recorded
// as a failure.
constexpr std::int32_t kWrongCallCode = 512;
// The abort callback returns this to stop a render, and the effect has to hand the same code back
// as its result.
constexpr std::int32_t kAbortCode = 0x0111;
// Counted from 0: polls 0 to 4 let the render go on and poll 5 stops it, so five rows are finished
// after six polls.
constexpr int kAbortRow = 5;
// Counts the input layer at index 0, so the effect itself adds 39 parameters.
constexpr int kParamCount = 40;
constexpr int kFrameWidth = 61;
constexpr int kFrameHeight = 23;

// Parameter indices the checks name.
constexpr int kPreset = 1;
// Indices into the full list, where 0 is the input layer; subtract 1 to index kParamTypes.
constexpr int kAmount = 2;
constexpr int kColorBleed = 4;
constexpr int kLineCount = 30;

// The type of each parameter from index 1 on, in the order the effect adds them.
constexpr std::int32_t P = kParamPopup, S = kParamFloatSlider, G = kParamGroupStart, E = kParamGroupEnd;
// Entry i is the type of parameter i + 1. The layout is a popup, a slider, then five groups, the
// first four with six sliders and the last with three.
constexpr std::array<std::int32_t, kParamCount - 1> kParamTypes{
    P, S, G, S, S, S, S, S, S, E, G, S, S, S, S, S, S, E, G, S,
    S, S, S, S, S, E, G, S, S, S, S, S, S, E, G, S, S, S, E};

// The "Cinta danada" preset (popup value 4): the value it writes into each slider.
constexpr std::int32_t kCintaDanada = 4;
// Pairs of parameter index and value. The 27 entries cover every slider except index 2, the effect
// amount, which the preset has to leave alone. The values are whole numbers, so ChangePreset can
// compare them exactly as doubles.
constexpr std::array<std::pair<int, double>, 27> kCintaDanadaValues{{
    {4, 65}, {5, 18}, {6, 12},  {7, 85},  {8, 4},   {9, 0},   {12, 48}, {13, 8},  {14, 80},
    {15, 7}, {16, 72}, {17, 42}, {20, 40}, {21, 6},  {22, 65}, {23, 20}, {24, 12}, {25, 8},
    {28, 12}, {29, 18}, {30, 480}, {31, 12}, {32, 20}, {33, 3},  {36, 0},  {37, 100}, {38, 0},
}};

// The order is part of the frame file: WriteFrame stores the enumerator's number, so new layouts
// belong at the end.
enum class Layout { Argb8, Argb16, Bgra8, Bgra32f };

// `name` is more than a label: StorePixel picks the pixel packing by it and WriteFrame puts it
// into the file name. `format` is 0 for the two After Effects layouts, where no suite is asked for
// it.
struct LayoutInfo {
    const char* name;
    int bytesPerPixel;
    bool premiere;
    std::uint32_t format;  // Premiere's code
};

LayoutInfo InfoOf(Layout layout) {
    switch (layout) {
        case Layout::Argb8: return {"argb8", 4, false, 0};
        case Layout::Argb16: return {"argb16", 8, false, 0};
        case Layout::Bgra8: return {"bgra8", 4, true, kFormatBgra8};
        case Layout::Bgra32f: return {"bgra32f", 16, true, kFormatBgra32f};
    }
    // Reached only with a value that is none of the four enumerators.
    return {"?", 4, false, 0};
}

// Without leading zeros; 32 characters leave room for "0x", 16 digits and the zero. Pixel format
// codes in the event log and in the expected events both go through here, so their texts match.
std::string Hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Length of a zero-terminated text in a field of `size` characters.
std::size_t TextLength(const char* text, std::size_t size) {
    // Never reads past the field: without a zero byte the result is `size`.
    std::size_t length = 0;
    while (length < size && text[length] != '\0') ++length;
    return length;
}

// Byte ranges [offset, offset + size) a command may write in a record.
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// The end is exclusive: a range {8, 4} covers bytes 8 to 11. An empty list allows nothing.
bool Within(std::size_t offset, const Ranges& ranges) {
    for (const auto& [start, size] : ranges) {
        if (offset >= start && offset < start + size) return true;
    }
    return false;
}

// The first byte written outside `allowed`, as text, or empty.
std::string WrittenOutside(const std::vector<std::uint8_t>& before, const RawRecord& after, const Ranges& allowed) {
    // Only a byte whose value differs is noticed, which is why records are filled with patterns
    // before a call. `before` has to be a copy of the same record, since its size bounds the reads
    // from `after`.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after.bytes()[i] && !Within(i, allowed)) {
            return "byte " + std::to_string(i) + " changed from " + Hex(before[i]) + " to " + Hex(after.bytes()[i]);
        }
    }
    return {};
}

// A frame as a host allocates it: padded rows, guard bytes around them, and
// for the output rows addressed upwards (negative rowbytes). Its PF_LayerDef
// is a raw record too.
class RawFrame {
public:
    // The stride is the pixel bytes plus 12 bytes of padding: 61 * 4 + 12 = 256 for argb8. The
    // storage is 23 such rows between two guards of 64 bytes, 6016 bytes in all, and starts out as
    // guard pattern everywhere.
    RawFrame(Layout layout, bool bottomUp)
        : info_(InfoOf(layout)),
          stride_(kFrameWidth * info_.bytesPerPixel + 12),
          storage_(kGuard * 2 + static_cast<std::size_t>(stride_) * kFrameHeight, kGuardPattern),
          record_(layer::kSize, kLayerPattern),
          bottomUp_(bottomUp) {
        // Address of the picture's top row. Stored bottom-up, that is the last row in memory: for
        // argb8 64 + 256 * 22 = byte 5696.
        std::uint8_t* top = storage_.data() + kGuard + (bottomUp ? static_cast<std::size_t>(stride_) * (kFrameHeight - 1) : 0);
        // Recognisable non-null values. They are not real addresses, and this host never follows
        // them.
        record_.Put(layer::kReserved0, reinterpret_cast<void*>(std::uintptr_t{0x1111222233334444}));
        record_.Put(layer::kReserved1, reinterpret_cast<void*>(std::uintptr_t{0x5555666677778888}));
        // Only the 16-bit layout is marked deep. The float layout is told apart through
        // GetPixelFormat instead.
        record_.Put(layer::kWorldFlags, std::int32_t{layout == Layout::Argb16 ? kWorldFlagDeep : 0});
        // A raw pointer into storage_, so storage_ must not be resized afterwards, and a copied
        // frame's record would still point at the original's pixels.
        record_.Put(layer::kData, static_cast<void*>(top));
        // Row y lies at data + y * rowbytes in both directions; with a negative value each step
        // down the picture goes back in memory.
        record_.Put(layer::kRowbytes, std::int32_t{bottomUp ? -stride_ : stride_});
        record_.Put(layer::kWidth, std::int32_t{kFrameWidth});
        record_.Put(layer::kHeight, std::int32_t{kFrameHeight});
        record_.Put(layer::kExtentHint, std::array<std::int32_t, 4>{0, 0, kFrameWidth, kFrameHeight});
        record_.Put(layer::kPixAspectRatio, std::array<std::int32_t, 2>{1, 1});
        record_.Put(layer::kOriginX, std::int32_t{0});
        record_.Put(layer::kOriginY, std::int32_t{0});
    }

    RawRecord& record() { return record_; }
    const LayoutInfo& info() const { return info_; }
    // Pixel bytes of one row, without the 12 bytes of padding that the stride includes.
    std::size_t rowSpan() const { return static_cast<std::size_t>(kFrameWidth * info_.bytesPerPixel); }

    // y counts from the top of the picture whichever way it is stored: bottom-up, row 0 is stored
    // row 22, the address the record's data field holds.
    std::uint8_t* Row(int y) {
        const int storedRow = bottomUp_ ? kFrameHeight - 1 - y : y;
        return storage_.data() + kGuard + static_cast<std::size_t>(stride_) * static_cast<std::size_t>(storedRow);
    }

    // Leaves guards and padding alone, so OutsidePixelsUntouched still works after a fill.
    void FillPixels(std::uint8_t value) {
        for (int y = 0; y < kFrameHeight; ++y) std::memset(Row(y), value, rowSpan());
    }

    // A fixed premultiplied picture: ramps, with a quarter of the pixels at half alpha.
    void DrawPicture() {
        for (int y = 0; y < kFrameHeight; ++y) {
            for (int x = 0; x < kFrameWidth; ++x) {
                // Half alpha falls on every fourth pixel of a row and moves by two columns from
                // one row to the next.
                const int a = (x + 2 * y) % 4 == 0 ? 128 : 255;
                // The mask wraps the ramp to 0..255, and scaling by alpha keeps the colour from
                // exceeding it. At x = 4, y = 0 alpha is 128 and red is 148 * 128 / 255 = 74.
                const int r = ((x * 37 + y * 11) & 255) * a / 255;
                const int g = ((x * 5 + y * 23) & 255) * a / 255;
                const int b = ((255 - x * 4) & 255) * a / 255;
                StorePixel(x, y, r, g, b, a);
            }
        }
    }

    // Rows come top to bottom with padding left out, so a top-down input and a bottom-up output
    // can be compared byte for byte. `toRow` is exclusive.
    std::vector<std::uint8_t> Pixels(int fromRow = 0, int toRow = kFrameHeight) {
        std::vector<std::uint8_t> bytes;
        for (int y = fromRow; y < toRow; ++y) bytes.insert(bytes.end(), Row(y), Row(y) + rowSpan());
        return bytes;
    }

    // Guards and row padding still hold the guard pattern.
    bool OutsidePixelsUntouched() {
        // Marks the bytes that belong to pixels, then demands the guard pattern in all others.
        // This catches writes into the padding after a row and up to 64 bytes before the first or
        // after the last one.
        std::vector<bool> pixel(storage_.size(), false);
        for (int y = 0; y < kFrameHeight; ++y) {
            const std::size_t start = static_cast<std::size_t>(Row(y) - storage_.data());
            for (std::size_t i = 0; i < rowSpan(); ++i) pixel[start + i] = true;
        }
        for (std::size_t i = 0; i < storage_.size(); ++i) {
            if (!pixel[i] && storage_[i] != kGuardPattern) return false;
        }
        return true;
    }

private:
    static constexpr std::size_t kGuard = 64;

    void StorePixel(int x, int y, int r, int g, int b, int a) {
        std::uint8_t* p = Row(y) + static_cast<std::size_t>(x * info_.bytesPerPixel);
        // The packing is chosen by name, so these strings must match those in InfoOf. A name not
        // listed here falls into the float branch, which writes 16 bytes per pixel.
        const std::string name = info_.name;
        if (name == "argb8") {
            const std::uint8_t v[4] = {std::uint8_t(a), std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
            std::memcpy(p, v, 4);
        } else if (name == "argb16") {
            const std::uint16_t v[4] = {Deep(a), Deep(r), Deep(g), Deep(b)};
            std::memcpy(p, v, 8);
        } else if (name == "bgra8") {
            const std::uint8_t v[4] = {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(a)};
            std::memcpy(p, v, 4);
        } else {
            // Float channels run from 0 to 1 and, like bgra8, are stored blue first.
            const float v[4] = {float(b) / 255.0f, float(g) / 255.0f, float(r) / 255.0f, float(a) / 255.0f};
            std::memcpy(p, v, 16);
        }
    }
    // Full scale of a 16-bit channel is 32768 here, not 65535: 255 gives 32768 and 128 gives
    // 16448. The product stays within a 32-bit int.
    static std::uint16_t Deep(int v) { return static_cast<std::uint16_t>(v * 32768 / 255); }

    // The declaration order matters, because members are initialised in it: stride_ needs info_,
    // and storage_ needs stride_.
    LayoutInfo info_;
    std::int32_t stride_;
    std::vector<std::uint8_t> storage_;
    RawRecord record_;
    bool bottomUp_;
};

// Declared early so that gHost can point to it. gHost is set only while Run is active, so the slot
// functions below must not be called outside it.
class RawHost;
// The callbacks carry no context of their own beyond effect_ref, and the
// suite functions none at all: they reach the host that is running.
RawHost* gHost = nullptr;

// Holds the state that callbacks and steps share. The public functions are the bodies of the
// callbacks and run inside Send, while the effect is working; the private steps set up what they
// answer with beforehand and check what they recorded afterwards.
class RawHost {
public:
    RawHost(RawEffectMain effectMain, std::string outputDirectory)
        : effectMain_(effectMain), outputDirectory_(std::move(outputDirectory)) {}

    int Run();

    // ---- What the callbacks report ----------------------------------------------
    std::int32_t WrongCall(const std::string& what) {
        // The failure is recorded here, so it counts even if the effect ignores the returned
        // error.
        Fail("the effect called " + what);
        return kWrongCallCode;
    }
    // The effect has to pass back the very pointer it got in its input record.
    void CheckRef(void* ref, const char* callback) {
        if (ref != effectRef()) Fail(std::string(callback) + " got effect_ref " + Hex(reinterpret_cast<std::uintptr_t>(ref)));
    }
    // The log keeps call order, and ExpectEvents compares texts exactly, so changing the wording
    // of an event means changing the expected lists too.
    void Event(const std::string& what) { events_.push_back(what); }

    std::int32_t AddParam(void* ref, std::int32_t index, void* def) {
        CheckRef(ref, "add_param");
        // A wrong index is reported, yet the record is still appended, so the later checks go on.
        if (index != -1) Fail("add_param got index " + std::to_string(index) + ", expected -1 (append)");
        // The host copies the whole record during the call.
        added_.emplace_back(static_cast<const std::uint8_t*>(def), static_cast<const std::uint8_t*>(def) + param::kSize);
        return 0;
    }
    std::int32_t Abort(void* ref) {
        CheckRef(ref, "abort");
        // The number of this poll, from 0. With abortAtCall_ at 5, polls 0 to 4 return 0, and poll
        // 5 and later ones return the abort code; with -1 no poll stops the render.
        const int call = abortCalls_++;
        return abortAtCall_ >= 0 && call >= abortAtCall_ ? kAbortCode : 0;
    }
    std::int32_t AcquireSuite(const char* name, std::int32_t version, const void** suite) {
        // Logged before the request is judged, so a refused one shows up in the list as well.
        Event("AcquireSuite(\"" + std::string(name ? name : "(null)") + "\", " + std::to_string(version) + ")");
        // The null test has to come first, because a std::string cannot be built from a null
        // pointer.
        if (name == nullptr || std::string(name) != "PF Pixel Format Suite" || version != 1 || suite == nullptr) {
            return kSuiteNotFound;
        }
        *suite = pixelFormatSuite_.data();
        // Counts granted requests only. ExpectEvents wants the balance back at 0.
        ++held_;
        return 0;
    }
    // Name and version are not judged here: a wrong one shows as a difference in the event list.
    // One release too many makes held_ negative, which ExpectEvents reports too.
    std::int32_t ReleaseSuite(const char* name, std::int32_t version) {
        Event("ReleaseSuite(\"" + std::string(name ? name : "(null)") + "\", " + std::to_string(version) + ")");
        --held_;
        return 0;
    }
    std::int32_t AddFormat(void* ref, std::uint32_t format) {
        CheckRef(ref, "AddSupportedPixelFormat");
        Event("AddSupportedPixelFormat(" + Hex(format) + ")");
        return 0;
    }
    std::int32_t ClearFormats(void* ref) {
        CheckRef(ref, "ClearSupportedPixelFormats");
        Event("ClearSupportedPixelFormats");
        return 0;
    }
    std::int32_t GetFormat(void* world, std::uint32_t* format) {
        // Worlds are known by address. The effect has to pass the output record it was given or
        // the layer inside parameter 0; a copy of either is not found.
        const auto found = worldFormats_.find(world);
        if (found == worldFormats_.end() || format == nullptr) {
            Event("GetPixelFormat(a world the host never handed out)");
            return kErrBadCallbackParam;
        }
        // Logs the world's role, not its address, so that the expected events can be fixed texts.
        Event("GetPixelFormat(" + found->second.first + ")");
        *format = found->second.second;
        return 0;
    }

private:
    // One simulated application. Its input record and parameters live through the whole run, so
    // what one command changes is what the next one sees.
    struct Application {
        std::string name;
        bool premiere = false;
        RawRecord inData{in_data::kSize, kInDataPattern};
        std::vector<RawRecord> params;  // as the host stores them after parameter setup
    };

    // The address matters, not the content: CheckRef compares it with what the callbacks receive.
    void* effectRef() { return effectInstance_.data(); }
    // Counts and prints but does not stop, so one run can show several failures. The flush gets
    // the line out even if the effect crashes afterwards.
    void Fail(const std::string& what) {
        ++failures_;
        std::printf("FAIL %s%s\n", step_.empty() ? "" : (step_ + ": ").c_str(), what.c_str());
        std::fflush(stdout);
    }
    void Check(bool ok, const std::string& what) {
        if (!ok) Fail(what);
    }
    // Both values must have the same type, hence the explicit casts in the calls. The comparison
    // is exact, for floating point as well.
    template <typename T>
    void Equal(const T& actual, const T& expected, const std::string& what) {
        if (!(actual == expected)) Fail(what + ": got " + Text(actual) + ", expected " + Text(expected));
    }
    static std::string Text(const std::string& value) { return "\"" + value + "\""; }
    template <typename T>
    static std::string Text(const T& value) {
        // Integers are printed in hex, counts included: 38 instead of 39 calls reads "got 0x26,
        // expected 0x27". Negative numbers come out sign-extended to 64 bits.
        if constexpr (std::is_floating_point_v<T>) return std::to_string(value);
        else return Hex(static_cast<std::uint64_t>(value));
    }
    // The text is put before every failure until the next Step, so a step has to call this before
    // its first check.
    void Step(const std::string& what) {
        step_ = what;
        std::printf("-- %s\n", what.c_str());
        std::fflush(stdout);
    }
    // Order and number of the calls must match exactly. Log and balance are reset at the end, so a
    // mistake is reported in its own step and not again in the next.
    void ExpectEvents(const std::vector<std::string>& expected) {
        std::string got, want;
        for (const std::string& e : events_) got += (got.empty() ? "" : ", ") + e;
        for (const std::string& e : expected) want += (want.empty() ? "" : ", ") + e;
        if (events_ != expected) Fail("suite calls were [" + got + "], expected [" + want + "]");
        if (held_ != 0) Fail("suite acquisitions not released: " + std::to_string(held_));
        events_.clear();
        held_ = 0;
    }

    void BuildTables();
    void Start(Application& app, const std::string& name, bool premiere);
    std::int32_t Send(Application& app, std::int32_t cmd, RawRecord& out, void** params, void* output, void* extra);
    std::vector<void*> ParamPointers(Application& app);

    void About(Application& app);
    void GlobalSetup(Application& app);
    void ParamsSetup(Application& app);
    void CheckAddedRecord(const std::vector<std::uint8_t>& def, int index);
    void ChangePreset(Application& app);
    void ChangeSlider(Application& app);
    std::vector<std::uint8_t> Render(Application& app, Layout layout, const std::string& look);
    void RenderAtZeroAmount(Application& app, Layout layout);
    void RenderAborted(Application& app, const std::vector<std::uint8_t>& fullFrame);
    void RenderMismatchedFormats(Application& app);
    void WriteFrame(const std::string& look, Layout layout, const std::vector<std::uint8_t>& pixels);
    void HandOver(Application& app, RawFrame& input, RawFrame& output);

    RawEffectMain effectMain_;
    std::string outputDirectory_;
    std::string step_;
    int failures_ = 0;

    RawRecord effectInstance_{64, 0xE1};  // what effect_ref points at: the host's own
    RawRecord utils_{256, 0xE2};          // the utility callbacks, never used by the effect
    // A slot is one 8-byte function pointer, so slot n starts at byte n * 8.
    RawRecord basicSuite_{basic_suite::kSlots * 8, 0};
    RawRecord pixelFormatSuite_{pixel_format_suite::kSlots * 8, 0};

    // The raw bytes of each add_param call of the latest parameter setup, in call order.
    std::vector<std::vector<std::uint8_t>> added_;
    std::vector<std::string> events_;
    // Name and pixel format of the two worlds of the current render, filled by HandOver and read
    // by GetFormat.
    std::map<const void*, std::pair<std::string, std::uint32_t>> worldFormats_;
    int held_ = 0;
    int abortCalls_ = 0;
    int abortAtCall_ = -1;
};

// ---- Callbacks in their slots --------------------------------------------------
std::int32_t AddParamSlot(void* ref, std::int32_t index, void* def) { return gHost->AddParam(ref, index, def); }
// Free functions, because a slot holds an ordinary function pointer and a member function would
// not fit in it.
std::int32_t AbortSlot(void* ref) { return gHost->Abort(ref); }
// The parameters have no names because the call itself is the mistake, whatever it passes. The
// slot number goes into the message to show which table entry was hit.
std::int32_t CheckoutParamSlot(void*, std::int32_t, std::int32_t, std::int32_t, std::uint32_t, void*) {
    return gHost->WrongCall("inter.checkout_param (slot 0)");
}
std::int32_t CheckinParamSlot(void*, void*) { return gHost->WrongCall("inter.checkin_param (slot 1)"); }
std::int32_t ProgressSlot(void*, std::int32_t, std::int32_t) { return gHost->WrongCall("inter.progress (slot 4)"); }
std::int32_t RegisterUiSlot(void*, void*) { return gHost->WrongCall("inter.register_ui (slot 5)"); }
std::int32_t CheckoutLayerAudioSlot() { return gHost->WrongCall("inter.checkout_layer_audio (slot 6)"); }
std::int32_t CheckinLayerAudioSlot() { return gHost->WrongCall("inter.checkin_layer_audio (slot 7)"); }
std::int32_t GetAudioDataSlot() { return gHost->WrongCall("inter.get_audio_data (slot 8)"); }

std::int32_t AcquireSuiteSlot(const char* name, std::int32_t version, const void** suite) {
    return gHost->AcquireSuite(name, version, suite);
}
std::int32_t ReleaseSuiteSlot(const char* name, std::int32_t version) { return gHost->ReleaseSuite(name, version); }
std::int32_t IsEqualSlot(const char*, const char*) { return gHost->WrongCall("SPBasicSuite.IsEqual (slot 2)"); }
std::int32_t AllocateBlockSlot(std::size_t, void**) { return gHost->WrongCall("SPBasicSuite.AllocateBlock (slot 3)"); }
std::int32_t FreeBlockSlot(void*) { return gHost->WrongCall("SPBasicSuite.FreeBlock (slot 4)"); }
std::int32_t ReallocateBlockSlot(void*, std::size_t, void**) {
    return gHost->WrongCall("SPBasicSuite.ReallocateBlock (slot 5)");
}
std::int32_t UndefinedSlot() { return gHost->WrongCall("SPBasicSuite.Undefined (slot 6)"); }

std::int32_t AddFormatSlot(void* ref, std::uint32_t format) { return gHost->AddFormat(ref, format); }
std::int32_t ClearFormatsSlot(void* ref) { return gHost->ClearFormats(ref); }
std::int32_t NewWorldSlot(void*, std::uint32_t, std::uint32_t, std::int32_t, std::uint32_t, void*) {
    return gHost->WrongCall("PF_PixelFormatSuite1.NewWorldOfPixelFormat (slot 2)");
}
std::int32_t DisposeWorldSlot(void*, void*) { return gHost->WrongCall("PF_PixelFormatSuite1.DisposeWorld (slot 3)"); }
// This function receives no effect_ref, so only the world's address can be checked.
std::int32_t GetFormatSlot(void* world, std::uint32_t* format) { return gHost->GetFormat(world, format); }
std::int32_t GetBlackSlot(std::uint32_t, void*) {
    return gHost->WrongCall("PF_PixelFormatSuite1.GetBlackForPixelFormat (slot 5)");
}
std::int32_t GetWhiteSlot(std::uint32_t, void*) {
    return gHost->WrongCall("PF_PixelFormatSuite1.GetWhiteForPixelFormat (slot 6)");
}
std::int32_t ConvertColorSlot(std::uint32_t, float, float, float, float, void*) {
    return gHost->WrongCall("PF_PixelFormatSuite1.ConvertColorToPixelFormattedData (slot 7)");
}

// Has to run before the first Send. Both tables start out zeroed, so a slot that gets no entry
// here would be a null pointer for the effect.
void RawHost::BuildTables() {
    basicSuite_.Put(0, &AcquireSuiteSlot);
    basicSuite_.Put(8, &ReleaseSuiteSlot);
    basicSuite_.Put(16, &IsEqualSlot);
    basicSuite_.Put(24, &AllocateBlockSlot);
    basicSuite_.Put(32, &FreeBlockSlot);
    basicSuite_.Put(40, &ReallocateBlockSlot);
    basicSuite_.Put(48, &UndefinedSlot);
    // The named constants are slot numbers, hence the factor 8; the plain numbers below are
    // already byte offsets.
    pixelFormatSuite_.Put(pixel_format_suite::kAddSupportedPixelFormat * 8, &AddFormatSlot);
    pixelFormatSuite_.Put(pixel_format_suite::kClearSupportedPixelFormats * 8, &ClearFormatsSlot);
    pixelFormatSuite_.Put(16, &NewWorldSlot);
    pixelFormatSuite_.Put(24, &DisposeWorldSlot);
    pixelFormatSuite_.Put(pixel_format_suite::kGetPixelFormat * 8, &GetFormatSlot);
    pixelFormatSuite_.Put(40, &GetBlackSlot);
    pixelFormatSuite_.Put(48, &GetWhiteSlot);
    pixelFormatSuite_.Put(56, &ConvertColorSlot);
}

// ---- The host's records ----------------------------------------------------------
void RawHost::Start(Application& app, const std::string& name, bool premiere) {
    // Fields not set below keep the fill pattern, so an effect that relies on one of them reads a
    // conspicuous value instead of a zero.
    app.name = name;
    app.premiere = premiere;
    RawRecord& in = app.inData;
    in.Put(in_data::kCheckoutParam, &CheckoutParamSlot);
    in.Put(in_data::kCheckinParam, &CheckinParamSlot);
    in.Put(in_data::kAddParam, &AddParamSlot);
    in.Put(in_data::kAbort, &AbortSlot);
    in.Put(in_data::kProgress, &ProgressSlot);
    in.Put(in_data::kRegisterUi, &RegisterUiSlot);
    in.Put(in_data::kCheckoutLayerAudio, &CheckoutLayerAudioSlot);
    in.Put(in_data::kCheckinLayerAudio, &CheckinLayerAudioSlot);
    in.Put(in_data::kGetAudioData, &GetAudioDataSlot);
    // The 256 bytes behind this pointer are a fill pattern and not function addresses, so a call
    // through them cannot work.
    in.Put(in_data::kUtils, utils_.data());
    in.Put(in_data::kEffectRef, effectRef());
    in.Put(in_data::kQuality, std::int32_t{1});
    in.Put(in_data::kVersionMajor, std::int16_t{13});
    in.Put(in_data::kVersionMinor, std::int16_t{28});
    in.Put(in_data::kSerialNum, std::int32_t{0x2468});
    // The one field that differs between the two applications; the rest of the record is set up
    // alike.
    in.Put(in_data::kApplId, premiere ? kApplIdPremierePro : kApplIdAfterEffects);
    in.Put(in_data::kNumParams, std::int32_t{kParamCount});
    in.Put(in_data::kWhatCpu, std::int32_t{0x7F});
    in.Put(in_data::kWhatFpu, std::int32_t{0x7E});
    // Frame 37 at 24 frames per second, of a 10-second layer.
    in.Put(in_data::kCurrentTime, std::int32_t{37});
    in.Put(in_data::kTimeStep, std::int32_t{1});
    in.Put(in_data::kTotalTime, std::int32_t{240});
    in.Put(in_data::kLocalTimeStep, std::int32_t{1});
    in.Put(in_data::kTimeScale, std::uint32_t{24});
    in.Put(in_data::kField, std::int32_t{0});
    // 180 degrees as 16.16 fixed point.
    in.Put(in_data::kShutterAngle, std::int32_t{180 << 16});
    in.Put(in_data::kWidth, std::int32_t{kFrameWidth});
    in.Put(in_data::kHeight, std::int32_t{kFrameHeight});
    in.Put(in_data::kExtentHint, std::array<std::int32_t, 4>{0, 0, kFrameWidth, kFrameHeight});
    in.Put(in_data::kDownsampleX, std::array<std::int32_t, 2>{1, 1});
    in.Put(in_data::kDownsampleY, std::array<std::int32_t, 2>{1, 1});
    in.Put(in_data::kPixelAspectRatio, std::array<std::int32_t, 2>{1, 1});
    in.Put(in_data::kInFlags, std::int32_t{0});
    // After Effects has a basic suite too; the effect must not use it there.
    in.Put(in_data::kPicaBasic, basicSuite_.data());
    in.Put(in_data::kShutterPhase, std::int32_t{0});
}

// The single way into the effect. Its input record is read-only for every command, so it is
// compared here with an empty list of allowed ranges, which leaves the steps to check only their
// own output, parameters and pixels.
std::int32_t RawHost::Send(Application& app, std::int32_t cmd, RawRecord& out, void** params, void* output,
                           void* extra) {
    const std::vector<std::uint8_t> inBefore = app.inData.Copy();
    const std::int32_t result = effectMain_(cmd, app.inData.data(), out.data(), params, output, extra);
    const std::string written = WrittenOutside(inBefore, app.inData, {});
    Check(written.empty(), "PF_InData was written: " + written);
    return result;
}

// In index order, input layer first. The pointers lead to the host's own records, so what the
// effect writes through them stays in app.params.
std::vector<void*> RawHost::ParamPointers(Application& app) {
    std::vector<void*> pointers;
    for (RawRecord& record : app.params) pointers.push_back(record.data());
    return pointers;
}

// ---- Commands ------------------------------------------------------------------
void RawHost::About(Application& app) {
    Step(app.name + ": about");
    RawRecord out(out_data::kSize, kOutDataPattern);
    const std::vector<std::uint8_t> before = out.Copy();
    Equal(Send(app, kCmdAbout, out, nullptr, nullptr, nullptr), 0, "result");
    const char* text = reinterpret_cast<const char*>(out.bytes() + out_data::kReturnMsg);
    // TextLength stops at the end of the field, so an unterminated text is reported as a wrong
    // length.
    Equal(std::string(text, TextLength(text, out_data::kReturnMsgSize)).size(), std::size_t{83}, "length of return_msg");
    Check(std::string(text).rfind("Vornel Plugin", 0) == 0, "return_msg does not name the effect");
    // 83 characters and the zero byte. The rest of the message field must keep its pattern too, so
    // clearing the whole field would fail.
    const std::string written = WrittenOutside(before, out, {{out_data::kReturnMsg, 84}});
    Check(written.empty(), "PF_OutData outside the text and its zero byte: " + written);
    ExpectEvents({});
}

void RawHost::GlobalSetup(Application& app) {
    Step(app.name + ": global setup");
    RawRecord out(out_data::kSize, kOutDataPattern);
    const std::vector<std::uint8_t> before = out.Copy();
    Equal(Send(app, kCmdGlobalSetup, out, nullptr, nullptr, nullptr), 0, "result");
    Equal(out.Get<std::uint32_t>(out_data::kMyVersion), std::uint32_t{0x8001}, "my_version");
    Equal(out.Get<std::int32_t>(out_data::kOutFlags), std::int32_t{0x02000004}, "out_flags");
    Equal(out.Get<std::int32_t>(out_data::kOutFlags2), std::int32_t{0}, "out_flags2");
    const std::string written =
        WrittenOutside(before, out, {{out_data::kMyVersion, 4}, {out_data::kOutFlags, 4}, {out_data::kOutFlags2, 4}});
    Check(written.empty(), "PF_OutData outside my_version, out_flags, out_flags2: " + written);
    // In Premiere Pro the formats have to be declared between acquiring and releasing the suite,
    // the old list cleared first and float added before 8-bit. In After Effects a suite call of
    // any kind is an error.
    if (app.premiere) {
        ExpectEvents({"AcquireSuite(\"PF Pixel Format Suite\", 1)", "ClearSupportedPixelFormats",
                      "AddSupportedPixelFormat(" + Hex(kFormatBgra32f) + ")",
                      "AddSupportedPixelFormat(" + Hex(kFormatBgra8) + ")", "ReleaseSuite(\"PF Pixel Format Suite\", 1)"});
    } else {
        ExpectEvents({});
    }
}

void RawHost::ParamsSetup(Application& app) {
    Step(app.name + ": parameter setup");
    // Both applications share this list; without clearing it, the second setup would be counted on
    // top of the first.
    added_.clear();
    RawRecord out(out_data::kSize, kOutDataPattern);
    const std::vector<std::uint8_t> before = out.Copy();
    Equal(Send(app, kCmdParamsSetup, out, nullptr, nullptr, nullptr), 0, "result");
    Equal(out.Get<std::int32_t>(out_data::kNumParams), std::int32_t{kParamCount}, "num_params");
    const std::string written = WrittenOutside(before, out, {{out_data::kNumParams, 4}});
    Check(written.empty(), "PF_OutData outside num_params: " + written);
    Equal(added_.size(), std::size_t{kParamCount - 1}, "add_param calls");
    ExpectEvents({});
    // Bounded by both sizes, so a wrong number of calls, already reported above, cannot index past
    // the table of types.
    for (std::size_t i = 0; i < added_.size() && i < kParamTypes.size(); ++i) {
        CheckAddedRecord(added_[i], static_cast<int>(i) + 1);
    }

    // The host keeps its own copies: the input layer first, then what was added.
    app.params.clear();
    // Index 0 is the host's own and is not announced by the effect. Only its type is set here;
    // HandOver puts the layer in before a render.
    RawRecord input(param::kSize, 0);
    input.Put(param::kParamType, kParamLayer);
    app.params.push_back(std::move(input));
    for (const std::vector<std::uint8_t>& def : added_) {
        RawRecord record(param::kSize, 0);
        // A byte copy, so the popup's pointer to its choices still leads to the effect's own text.
        std::memcpy(record.data(), def.data(), param::kSize);
        app.params.push_back(std::move(record));
    }
}

void RawHost::CheckAddedRecord(const std::vector<std::uint8_t>& def, int index) {
    RawRecord record(param::kSize, 0);
    std::memcpy(record.data(), def.data(), param::kSize);
    const std::string at = "parameter " + std::to_string(index);
    // The parameters added count from 1, the table from 0.
    const std::int32_t type = kParamTypes[static_cast<std::size_t>(index - 1)];
    Equal(record.Get<std::int32_t>(param::kId), std::int32_t{index}, at + " id");
    Equal(record.Get<std::int32_t>(param::kParamType), type, at + " param_type");
    const char* name = reinterpret_cast<const char*>(record.bytes() + param::kName);
    // The name field has 32 bytes, and the last one must be zero even for a name that fills it.
    Check(record.bytes()[param::kName + 31] == 0, at + " name not terminated");
    // Works in both directions: a group end must have no name, and any other type must have one.
    Check((type == kParamGroupEnd) == (name[0] == '\0'), at + " name \"" + std::string(name, TextLength(name, 32)) + "\"");
    Equal(record.Get<std::int32_t>(param::kFlags), std::int32_t{type == kParamPopup ? 0x42 : 0}, at + " flags");

    // The effect clears the whole record before filling it: every byte it
    // does not set is zero.
    Ranges set{{param::kId, 4}, {param::kParamType, 4}, {param::kName, 32}, {param::kFlags, 4}};
    // Each branch adds the ranges its type may fill. Group starts and ends add none, so beyond the
    // common fields their records must be zero.
    if (type == kParamPopup) {
        Equal(record.Get<std::int32_t>(param::kPopupValue), std::int32_t{1}, at + " popup value");
        Equal(record.Get<std::int16_t>(param::kPopupNumChoices), std::int16_t{8}, at + " num_choices");
        Equal(record.Get<std::int16_t>(param::kPopupDefault), std::int16_t{1}, at + " popup default");
        // An actual pointer read out of the record, so the null test comes before the text is
        // looked at. The choices are separated by '|', and only the first two are compared.
        const char* names = record.Get<const char*>(param::kPopupNames);
        Check(names != nullptr && std::string(names).rfind("VHS clasico|VHS limpio|", 0) == 0, at + " choices text");
        set.push_back({param::kUnion, param::kPopupSize});
    } else if (type == kParamFloatSlider) {
        const double value = record.Get<double>(param::kSliderValue);
        const float dephault = record.Get<float>(param::kSliderDefault);
        const float validMin = record.Get<float>(param::kSliderValidMin);
        const float validMax = record.Get<float>(param::kSliderValidMax);
        // The value is a double and the default a float, so the default is widened before the
        // exact comparison.
        Equal(value, static_cast<double>(dephault), at + " value and default");
        Equal(record.Get<float>(param::kSliderMin), validMin, at + " slider and valid minimum");
        Equal(record.Get<float>(param::kSliderMax), validMax, at + " slider and valid maximum");
        Check(validMin <= dephault && dephault <= validMax, at + " default outside its range");
        Equal(record.Get<std::int16_t>(param::kSliderPrecision), std::int16_t{1}, at + " precision");
        Equal(record.Get<std::int16_t>(param::kSliderDisplayFlags), static_cast<std::int16_t>(index == kAmount ? 1 : 0),
              at + " display flags");
        if (index == kAmount) {
            Equal(value, 100.0, at + " value");
            Equal(validMax, 100.0f, at + " maximum");
        }
        if (index == kLineCount) {
            Equal(value, 480.0, at + " value");
            Equal(validMin, 100.0f, at + " minimum");
            Equal(validMax, 1080.0f, at + " maximum");
        }
        set.push_back({param::kSliderValue, 8});
        // 20 bytes are the five floats read above, and the 4 bytes below are precision and display
        // flags at 16 bits each. Bytes between the three ranges still have to be zero.
        set.push_back({param::kSliderValidMin, 20});
        set.push_back({param::kSliderPrecision, 4});
    }
    for (std::size_t i = 0; i < param::kSize; ++i) {
        if (!Within(i, set) && record.bytes()[i] != 0) {
            Fail(at + " byte " + std::to_string(i) + " is " + Hex(record.bytes()[i]) + ", expected 0");
            // One stray byte per parameter is enough; a record that was never cleared would
            // otherwise fill the log.
            break;
        }
    }
}

// Acts as a user who picks popup entry 4: the new value is stored first, then the effect is told
// which parameter changed. The slider values it writes stay in app.params, so later renders of
// this application show the preset.
void RawHost::ChangePreset(Application& app) {
    Step(app.name + ": preset change to \"Cinta danada\"");
    app.params[kPreset].Put(param::kPopupValue, kCintaDanada);
    // After setup this field serves as the change flags, read back below. The ids left from setup
    // must go, or they would look like flags.
    for (RawRecord& record : app.params) record.Put(param::kId, std::int32_t{0});
    std::vector<std::vector<std::uint8_t>> before;
    for (const RawRecord& record : app.params) before.push_back(record.Copy());
    RawRecord out(out_data::kSize, kOutDataPattern);
    // Starts from the flags of global setup, so the check below sees whether the effect adds its
    // flag to them or overwrites them.
    out.Put(out_data::kOutFlags, std::int32_t{0x02000004});
    const std::vector<std::uint8_t> outBefore = out.Copy();
    // For this command the extra argument is a 4-byte record that holds the index of the changed
    // parameter.
    RawRecord extra(4, 0);
    extra.Put(0, std::int32_t{kPreset});
    std::vector<void*> pointers = ParamPointers(app);
    Equal(Send(app, kCmdUserChangedParam, out, pointers.data(), nullptr, extra.data()), 0, "result");
    Equal(out.Get<std::int32_t>(out_data::kOutFlags), std::int32_t{0x02000004 | kOutFlagForceRerender}, "out_flags");
    Check(WrittenOutside(outBefore, out, {{out_data::kOutFlags, 4}}).empty(), "PF_OutData written outside out_flags");

    std::array<bool, kParamCount> written{};
    for (const auto& [index, value] : kCintaDanadaValues) {
        written[static_cast<std::size_t>(index)] = true;
        const RawRecord& record = app.params[static_cast<std::size_t>(index)];
        Equal(record.Get<double>(param::kSliderValue), value, "value of parameter " + std::to_string(index));
        Equal(record.Get<std::int32_t>(param::kId), kChangedValue, "change flags of parameter " + std::to_string(index));
    }
    for (std::size_t i = 0; i < app.params.size(); ++i) {
        // A slider of the preset may change in its flags and its value only. Any other parameter,
        // including the popup itself and the effect amount, must stay the same byte for byte.
        const Ranges allowed = written[i] ? Ranges{{param::kId, 4}, {param::kSliderValue, 8}} : Ranges{};
        const std::string changed = WrittenOutside(before[i], app.params[i], allowed);
        Check(changed.empty(), "parameter " + std::to_string(i) + ": " + changed);
    }
    ExpectEvents({});
}

// The counterpart of ChangePreset: a change of an ordinary slider needs no answer, so neither the
// output record nor a parameter may change.
void RawHost::ChangeSlider(Application& app) {
    Step(app.name + ": change of a slider");
    std::vector<std::vector<std::uint8_t>> before;
    for (const RawRecord& record : app.params) before.push_back(record.Copy());
    RawRecord out(out_data::kSize, kOutDataPattern);
    const std::vector<std::uint8_t> outBefore = out.Copy();
    RawRecord extra(4, 0);
    extra.Put(0, std::int32_t{kColorBleed});
    std::vector<void*> pointers = ParamPointers(app);
    Equal(Send(app, kCmdUserChangedParam, out, pointers.data(), nullptr, extra.data()), 0, "result");
    Check(WrittenOutside(outBefore, out, {}).empty(), "PF_OutData was written");
    for (std::size_t i = 0; i < app.params.size(); ++i) {
        Check(WrittenOutside(before[i], app.params[i], {}).empty(), "parameter " + std::to_string(i) + " was written");
    }
}

// Draws the input picture, fills the output with its pattern, puts the input
// layer into the input parameter and tells the pixel-format suite each
// world's own format, as Premiere Pro knows it.
void RawHost::HandOver(Application& app, RawFrame& input, RawFrame& output) {
    input.DrawPicture();
    output.FillPixels(kOutputPixelPattern);
    // The copied layer record contains a pointer to the input's pixels, so `input` has to live
    // until the command has returned. After that the pointer is stale until the next hand-over.
    std::memcpy(app.params[0].bytes() + param::kLayer, input.record().data(), layer::kSize);
    // The addresses of an earlier render's frames no longer count.
    worldFormats_.clear();
    worldFormats_[output.record().data()] = {"output", output.info().format};
    // The key is the address inside parameter 0, not that of input.record(), because the copy is
    // what the effect gets to see.
    worldFormats_[app.params[0].bytes() + param::kLayer] = {"input", input.info().format};
}

// Returns the output pixels top to bottom without padding. The input is stored top-down and the
// output bottom-up, so an effect that takes the stride from the wrong frame, or ignores its sign,
// fails the checks.
std::vector<std::uint8_t> RawHost::Render(Application& app, Layout layout, const std::string& look) {
    RawFrame input(layout, false);
    RawFrame output(layout, true);
    Step(app.name + ": render of the " + look + " look in " + input.info().name);
    HandOver(app, input, output);

    // The copies have to be made after HandOver, which itself writes to parameter 0.
    std::vector<std::vector<std::uint8_t>> paramsBefore;
    for (const RawRecord& record : app.params) paramsBefore.push_back(record.Copy());
    const std::vector<std::uint8_t> inputPixels = input.Pixels();
    const std::vector<std::uint8_t> outputRecordBefore = output.record().Copy();
    RawRecord out(out_data::kSize, kOutDataPattern);
    const std::vector<std::uint8_t> outBefore = out.Copy();
    std::vector<void*> pointers = ParamPointers(app);
    abortCalls_ = 0;

    Equal(Send(app, kCmdRender, out, pointers.data(), output.record().data(), nullptr), 0, "result");
    // One poll per row: 23 for the whole frame, no matter which layout.
    Equal(abortCalls_, kFrameHeight, "abort polls");
    Check(output.OutsidePixelsUntouched(), "bytes outside the output pixels were written");
    Check(input.Pixels() == inputPixels && input.OutsidePixelsUntouched(), "the input frame was written");
    Check(WrittenOutside(outputRecordBefore, output.record(), {}).empty(), "the output PF_LayerDef was written");
    Check(WrittenOutside(outBefore, out, {}).empty(), "PF_OutData was written");
    for (std::size_t i = 0; i < app.params.size(); ++i) {
        Check(WrittenOutside(paramsBefore[i], app.params[i], {}).empty(), "parameter " + std::to_string(i) + " was written");
    }
    const std::vector<std::uint8_t> pixels = output.Pixels();
    bool allPattern = true;
    for (const std::uint8_t byte : pixels) allPattern = allPattern && byte == kOutputPixelPattern;
    // Fails only if every byte still has the value HandOver filled in.
    Check(!allPattern, "no output pixel was written");
    Check(pixels != inputPixels, "the output equals the input: no effect rendered");
    if (app.premiere) {
        // The output's format has to be asked for before the input's, and the suite released
        // within the same command. After Effects renders get by without a suite.
        ExpectEvents({"AcquireSuite(\"PF Pixel Format Suite\", 1)", "GetPixelFormat(output)", "GetPixelFormat(input)",
                      "ReleaseSuite(\"PF Pixel Format Suite\", 1)"});
    } else {
        ExpectEvents({});
    }

    // Written even when checks above have failed, so the frame can still be looked at.
    WriteFrame(look, layout, pixels);
    return pixels;
}

void RawHost::RenderAtZeroAmount(Application& app, Layout layout) {
    RawFrame input(layout, false);
    RawFrame output(layout, true);
    Step(app.name + ": render at an effect amount of 0 in " + std::string(input.info().name));
    HandOver(app, input, output);
    // Kept and put back after the call, because the parameters are shared with the renders that
    // follow.
    const double amount = app.params[kAmount].Get<double>(param::kSliderValue);
    app.params[kAmount].Put(param::kSliderValue, 0.0);
    RawRecord out(out_data::kSize, kOutDataPattern);
    std::vector<void*> pointers = ParamPointers(app);
    abortCalls_ = 0;
    Equal(Send(app, kCmdRender, out, pointers.data(), output.record().data(), nullptr), 0, "result");
    app.params[kAmount].Put(param::kSliderValue, amount);
    Equal(abortCalls_, kFrameHeight, "abort polls");
    // The frame passes through unchanged: rows found through data and rowbytes.
    Check(output.Pixels() == input.Pixels(), "the output differs from the input");
    Check(output.OutsidePixelsUntouched(), "bytes outside the output pixels were written");
    // The suite calls are not compared in this step, but the log must be empty before the next one
    // calls ExpectEvents.
    events_.clear();
}

// `fullFrame` has to come from an argb8 render with the same parameter values, since the finished
// rows are compared with it byte by byte. Run therefore calls this before it changes the preset.
void RawHost::RenderAborted(Application& app, const std::vector<std::uint8_t>& fullFrame) {
    RawFrame input(Layout::Argb8, false);
    RawFrame output(Layout::Argb8, true);
    Step(app.name + ": render stopped by the host at row " + std::to_string(kAbortRow));
    HandOver(app, input, output);
    RawRecord out(out_data::kSize, kOutDataPattern);
    std::vector<void*> pointers = ParamPointers(app);
    abortCalls_ = 0;
    abortAtCall_ = kAbortRow;
    Equal(Send(app, kCmdRender, out, pointers.data(), output.record().data(), nullptr), kAbortCode, "result");
    // Reset at once, or later renders would be stopped as well.
    abortAtCall_ = -1;
    // Six: one for each of the five finished rows and the one that stopped the render. More would
    // mean that the effect went on after the stop.
    Equal(abortCalls_, kAbortRow + 1, "abort polls");
    // 5 rows of 61 * 4 = 244 bytes, 1220 in all.
    const std::size_t done = static_cast<std::size_t>(kAbortRow) * output.rowSpan();
    const std::vector<std::uint8_t> rows = output.Pixels(0, kAbortRow);
    // The size test guards the comparison, which reads as many bytes from fullFrame as `rows` has.
    Check(fullFrame.size() >= done && std::equal(rows.begin(), rows.end(), fullFrame.begin()),
          "rows before the stopping row differ from the full render");
    // Rows 5 to 22 must still be filled with the pattern: the poll comes before the row is drawn,
    // not after it.
    bool untouched = true;
    for (const std::uint8_t byte : output.Pixels(kAbortRow, kFrameHeight)) untouched = untouched && byte == kOutputPixelPattern;
    Check(untouched, "rows from the stopping row on were written");
    ExpectEvents({});
}

// Two frames whose formats disagree have to be refused with an error and without a single byte
// written.
void RawHost::RenderMismatchedFormats(Application& app) {
    RawFrame input(Layout::Bgra32f, false);
    RawFrame output(Layout::Bgra8, true);
    Step(app.name + ": render with an 8-bit output and a 32-bit float input");
    HandOver(app, input, output);
    RawRecord out(out_data::kSize, kOutDataPattern);
    std::vector<void*> pointers = ParamPointers(app);
    Equal(Send(app, kCmdRender, out, pointers.data(), output.record().data(), nullptr), kErrBadCallbackParam, "result");
    bool untouched = output.OutsidePixelsUntouched();
    for (const std::uint8_t byte : output.Pixels()) untouched = untouched && byte == kOutputPixelPattern;
    Check(untouched, "the output was written");
    // The release is expected on the error path too, after both formats have been read.
    ExpectEvents({"AcquireSuite(\"PF Pixel Format Suite\", 1)", "GetPixelFormat(output)", "GetPixelFormat(input)",
                  "ReleaseSuite(\"PF Pixel Format Suite\", 1)"});
}

// The rendered frame in the test hosts' frame file: "VRNLFRM1", the layout
// (0 argb8, 1 argb16, 2 bgra8, 3 bgra32f), width and height as 32-bit
// little-endian values, then the pixels' bytes, rows top to bottom.
void RawHost::WriteFrame(const std::string& look, Layout layout, const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> bytes{'V', 'R', 'N', 'L', 'F', 'R', 'M', '1'};
    for (const std::uint32_t value : {static_cast<std::uint32_t>(layout), std::uint32_t{kFrameWidth},
                                      std::uint32_t{kFrameHeight}}) {
        // Lowest byte first, whatever the machine: width 61 becomes 3D 00 00 00. With the 8-byte
        // mark the head takes 20 bytes, so an argb8 file has 20 + 244 * 23 = 5632.
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    // Gives names such as "default-argb8.vframe". A file of that name is overwritten; the
    // directory must already exist, as opening the file does not create it.
    const std::string path = outputDirectory_ + "/" + look + "-" + InfoOf(layout).name + ".vframe";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test covers those as
    // well as the flush.
    Check(static_cast<bool>(file.flush()), "cannot write " + path);
}

// The order of the steps carries meaning: parameter setup fills the list that the renders index,
// and renders with default values come before the preset changes, which are not undone.
int RawHost::Run() {
    // Has to be set before the first command, because the effect may call back from within it.
    gHost = this;
    BuildTables();
    Application afterEffects;
    Start(afterEffects, "After Effects", false);
    Application premiere;
    Start(premiere, "Premiere Pro", true);

    About(afterEffects);
    About(premiere);
    GlobalSetup(afterEffects);
    GlobalSetup(premiere);
    ParamsSetup(afterEffects);
    ParamsSetup(premiere);
    // The steps below index the parameters directly, up to the last slider of the preset, so an
    // incomplete list ends the run here.
    if (afterEffects.params.size() != kParamCount || premiere.params.size() != kParamCount) {
        Fail("parameter setup did not register 39 parameters; nothing rendered");
        gHost = nullptr;
        return failures_;
    }

    // Kept as the reference for the aborted render.
    const std::vector<std::uint8_t> argb8 = Render(afterEffects, Layout::Argb8, "default");
    Render(afterEffects, Layout::Argb16, "default");
    Render(premiere, Layout::Bgra8, "default");
    Render(premiere, Layout::Bgra32f, "default");
    for (const Layout layout : {Layout::Argb8, Layout::Argb16}) RenderAtZeroAmount(afterEffects, layout);
    for (const Layout layout : {Layout::Bgra8, Layout::Bgra32f}) RenderAtZeroAmount(premiere, layout);
    RenderAborted(afterEffects, argb8);
    RenderMismatchedFormats(premiere);

    ChangeSlider(afterEffects);
    // From here on the sliders hold the preset's values, for each application in its own records.
    ChangePreset(afterEffects);
    ChangePreset(premiere);
    Render(afterEffects, Layout::Argb8, "cinta-danada");
    Render(afterEffects, Layout::Argb16, "cinta-danada");
    Render(premiere, Layout::Bgra8, "cinta-danada");
    Render(premiere, Layout::Bgra32f, "cinta-danada");
    gHost = nullptr;
    return failures_;
}

}  // namespace

// Returns the number of failed checks, 0 if there were none. The host is published in a global for
// the length of the run, so two runs must not overlap.
int RunRawLayoutHost(RawEffectMain effectMain, const std::string& outputDirectory) {
    return RawHost(effectMain, outputDirectory).Run();
}

}  // namespace raw_layout
