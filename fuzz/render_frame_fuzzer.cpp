// Fuzz target: the render driver, RenderFrame, of every pixel format on one
// picture and one set of parameters per input. Each render must poll the
// abort callback once per row, read only its input, write only the pixels of
// its output, keep the input's alpha and stay in range; an aborted render
// must leave the rows it finished equal to those of the full render and the
// rest as they were; and the formats must agree where their inputs hold the
// same normalised values:
//   - ARGB8 and BGRA8 fed the same bytes give the same bytes;
//   - BGRA8 fed bytes k and BGRA32F fed the floats k / 255 (the 8-bit
//     formats' own normalisation) give bytes that are the floats stored the
//     8-bit way, trunc(v * 255 + 0.5);
//   - ARGB16 fed words w and BGRA32F fed w / 32768 give words that are the
//     floats stored the 16-bit way, trunc(v * 32768 + 0.5);
//   - a picture of only empty and full channels normalises to the same floats
//     in both families, so then the two float renders give the same bytes.
// There is no exact relation between 8-bit and 16-bit renders of other
// pictures: k / 255 is not a multiple of 1 / 32768, and the look amplifies
// small differences without bound at hostile parameters.
//
// Input layout (little-endian, every field always read; make_seeds.py writes
// the same layout):
//   i16 width, i16 height (-4 to 320 as they are, others folded into
//   [-4, 40]; at most 1024 pixels)
//   6 renders x (input layout, output layout), each u8 padding, u8 flags
//   i32 current_time, i32 time_step, u32 time_scale
//   28 sliders: u8 mode, u64 payload each
//   u8 render to interrupt and repeat, u8 abort planned, u16 abort row,
//   i32 abort code
//   u8 byte picture kind, u8 word picture kind, u8 float picture kind,
//   u32 picture seed, u8 output fill, then raw picture bytes
#include "fuzz/frame_checks.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/hostile_values.h"
#include "fuzz/registered_params.h"
#include "plugin/param_table.h"
#include "render/pixel_format_info.h"
#include "render/render_frame.h"
#include "tests/hosts/frame_buffer.h"
#include "tests/hosts/host_session.h"
#include "tools/host/parameter_records.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The six renders of one input, each with its own frame layouts.
enum Run : int { kArgb8, kBgra8, kFloatOfBytes, kArgb16, kFloatOfWords, kFreeFloat, kRunCount };
constexpr PixelFormatKind kRunKinds[kRunCount] = {PixelFormatKind::ARGB8,   PixelFormatKind::BGRA8,
                                                  PixelFormatKind::BGRA32F, PixelFormatKind::ARGB16,
                                                  PixelFormatKind::BGRA32F, PixelFormatKind::BGRA32F};

using Channels8 = std::array<std::uint8_t, 4>;    // red, green, blue, alpha
using Channels16 = std::array<std::uint16_t, 4>;
using ChannelsF = std::array<float, 4>;

struct Case {
    std::int32_t width = 0;   // may be negative
    std::int32_t height = 0;
    std::array<FrameSpec, kRunCount> inputs{};
    std::array<FrameSpec, kRunCount> outputs{};
    A_long currentTime = 0;
    A_long timeStep = 1;
    A_u_long timeScale = 24;
    std::array<double, PARAM_COUNT> sliders{};
    int checkedRun = 0;       // the render interrupted and repeated
    bool abortPlanned = false;
    int abortRow = 0;
    PF_Err abortCode = 1;
    std::uint8_t outputFill = 0;
    bool freeFloats = false;
    std::vector<Channels8> bytes;     // one entry per pixel, rows top to bottom
    std::vector<Channels16> words;
    std::vector<ChannelsF> floats;
};

// A small generator for picture content.
std::uint32_t Next(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

std::uint8_t RawByte(const std::vector<std::uint8_t>& raw, std::size_t& next, std::uint32_t& state) {
    return raw.empty() ? static_cast<std::uint8_t>(Next(state)) : raw[next++ % raw.size()];
}

void MakePictures(Case& c, std::uint8_t byteKind, std::uint8_t wordKind, std::uint8_t floatKind, std::uint32_t seed,
                  const std::vector<std::uint8_t>& raw) {
    const std::size_t pixels =
        c.width > 0 && c.height > 0 ? static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) : 0;
    std::uint32_t state = seed;
    std::size_t next = 0;
    c.bytes.resize(pixels);
    for (Channels8& p : c.bytes) {
        switch (byteKind % 4) {
            case 0: {  // premultiplied, mostly opaque
                const std::uint32_t h = Next(state);
                p[3] = h % 4 != 0 ? 255 : static_cast<std::uint8_t>(h >> 8);
                for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<std::uint8_t>(Next(state) % (p[3] + 1u));
                break;
            }
            case 1:
                for (std::uint8_t& v : p) v = RawByte(raw, next, state);
                break;
            case 2:
                p.fill(static_cast<std::uint8_t>(seed));
                break;
            default:  // empty or full channels only
                for (std::uint8_t& v : p) v = (RawByte(raw, next, state) & 1) ? 255 : 0;
                break;
        }
    }
    c.words.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        Channels16& p = c.words[i];
        switch (wordKind % 3) {
            case 0: {  // premultiplied, full scale 32768
                const std::uint32_t h = Next(state);
                p[3] = h % 4 != 0 ? 32768 : static_cast<std::uint16_t>(h % 32769);
                for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<std::uint16_t>(Next(state) % (p[3] + 1u));
                break;
            }
            case 1:  // any word, above full scale too
                for (std::uint16_t& v : p) {
                    v = static_cast<std::uint16_t>(RawByte(raw, next, state) | (RawByte(raw, next, state) << 8));
                }
                break;
            default:  // the byte picture, scaled: equal where its channels are empty or full
                for (int ch = 0; ch < 4; ++ch) {
                    p[ch] = static_cast<std::uint16_t>((c.bytes[i][ch] * 32768u + 127u) / 255u);
                }
                break;
        }
    }
    c.freeFloats = (floatKind & 1) != 0;
    c.floats.resize(c.freeFloats ? pixels : 0);
    static constexpr float kSpecial[] = {
        std::bit_cast<float>(0x7FC00000u), std::bit_cast<float>(0xFFC00001u), std::bit_cast<float>(0x7F800000u),
        std::bit_cast<float>(0xFF800000u), -0.0f, 1e-45f, 5e-7f, 1e-6f, -0.25f, 2.5f, 1e30f, 1.0f, 0.0f, 0.5f};
    for (ChannelsF& p : c.floats) {
        for (float& v : p) {
            if (floatKind & 2) {
                std::uint32_t bits = 0;
                for (int b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(RawByte(raw, next, state)) << (8 * b);
                v = std::bit_cast<float>(bits);
            } else {
                v = kSpecial[Next(state) % std::size(kSpecial)];
            }
        }
    }
}

Case ReadCase(FuzzInput& input) {
    Case c;
    const std::int16_t rawWidth = input.I16();
    const std::int16_t rawHeight = input.I16();
    FoldSizes(rawWidth, rawHeight, SizeLimits{-4, 320, 40, 1024}, c.width, c.height);
    for (int r = 0; r < kRunCount; ++r) {
        for (FrameSpec* spec : {&c.inputs[static_cast<std::size_t>(r)], &c.outputs[static_cast<std::size_t>(r)]}) {
            ReadFrameLayout(input, *spec);
            spec->kind = kRunKinds[r];
            spec->width = c.width;
            spec->height = c.height;
            spec->noPixels = false;  // refusals are the EffectMain target's
        }
    }
    c.currentTime = input.I32();
    c.timeStep = input.I32();
    c.timeScale = input.U32();
    for (const ParamRow& definition : kParamTable) {
        if (definition.type == PF_Param_FLOAT_SLIDER) {
            c.sliders[static_cast<std::size_t>(definition.index)] = HostileSliderValue(input, definition);
        }
    }
    c.checkedRun = input.U8() % kRunCount;
    c.abortPlanned = (input.U8() & 1) != 0;
    c.abortRow = input.U16() % 330;
    c.abortCode = HostErrorCode(input.I32());
    const std::uint8_t byteKind = input.U8();
    const std::uint8_t wordKind = input.U8();
    const std::uint8_t floatKind = input.U8();
    const std::uint32_t seed = input.U32();
    c.outputFill = input.U8();
    MakePictures(c, byteKind, wordKind, floatKind, seed, input.Rest());
    if (!c.freeFloats && c.checkedRun == kFreeFloat) c.checkedRun = kFloatOfBytes;
    return c;
}

void StoreChannel(host::FrameBuffer& frame, std::int32_t x, std::int32_t y, int channel, float value) {
    std::memcpy(frame.PixelAddress(x, y) + FormatInfo(frame.kind()).channelOffsets[static_cast<std::size_t>(channel)],
                &value, sizeof value);
}

// The run's input picture in the run's format.
void FillInput(const Case& c, int run, host::FrameBuffer& frame) {
    for (std::int32_t y = 0; y < frame.height(); ++y) {
        for (std::int32_t x = 0; x < frame.width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width()) +
                                  static_cast<std::size_t>(x);
            for (int ch = 0; ch < 4; ++ch) {
                const auto k = static_cast<std::size_t>(ch);
                switch (run) {
                    case kArgb8:
                    case kBgra8:
                        frame.PixelAddress(x, y)[FormatInfo(frame.kind()).channelOffsets[k]] = c.bytes[i][k];
                        break;
                    case kFloatOfBytes:
                        StoreChannel(frame, x, y, ch, static_cast<float>(c.bytes[i][k]) / 255.0f);
                        break;
                    case kArgb16: {
                        const std::uint16_t w = c.words[i][k];
                        std::uint8_t* place = frame.PixelAddress(x, y) + FormatInfo(frame.kind()).channelOffsets[k];
                        std::memcpy(place, &w, sizeof w);
                        break;
                    }
                    case kFloatOfWords:
                        StoreChannel(frame, x, y, ch, static_cast<float>(c.words[i][k]) * (1.0f / 32768.0f));
                        break;
                    default:
                        StoreChannel(frame, x, y, ch, c.floats[i][k]);
                        break;
                }
            }
        }
    }
}

bool CopyPath(const Case& c) { return static_cast<float>(c.sliders[AMOUNT]) == 0.0f; }

// Rows the driver polls for: the copy polls each row, the kernel nothing of
// a frame without pixels.
int PolledRows(const Case& c) { return c.height > 0 && (CopyPath(c) || c.width > 0) ? c.height : 0; }

struct Rendered {
    std::unique_ptr<host::FrameBuffer> input;
    std::unique_ptr<host::FrameBuffer> output;
    FrameRows outputBefore;
};

// One render of `run`, stopped from row `abortRow` on if asked, with every
// check one render can show.
Rendered RenderAndCheck(const Case& c, int run, bool abort) {
    const FailureContext context([&] {
        return "run " + std::to_string(run) + " size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
               (abort ? " abort at row " + std::to_string(c.abortRow) : "") + " amount " +
               std::to_string(c.sliders[AMOUNT]);
    });
    Rendered r;
    r.input = MakeFrame(c.inputs[static_cast<std::size_t>(run)]);
    FillInput(c, run, *r.input);
    r.output = MakeFrame(c.outputs[static_cast<std::size_t>(run)]);
    r.output->FillPixelBytes(c.outputFill);
    r.outputBefore = RowsOf(*r.output);
    const FrameRows inputBefore = RowsOf(*r.input);

    host::HostSession session;
    session.SetTime(c.currentTime, c.timeStep, c.timeScale);
    if (abort) session.AbortFromCall(c.abortRow, c.abortCode);
    host::ParameterRecords params(RegisteredParams());
    for (const ParamRow& definition : kParamTable) {
        if (definition.type == PF_Param_FLOAT_SLIDER) {
            params.SetSlider(definition.index, c.sliders[static_cast<std::size_t>(definition.index)]);
        }
    }
    params.SetInput(r.input->layer());
    const host::ParameterRecords paramsBefore = params;
    PF_InData inDataBefore;
    std::memcpy(&inDataBefore, &session.in_data(), sizeof inDataBefore);

    const PF_Err result = RenderFrameOfKind(kRunKinds[run], &session.in_data(), params.list(), &r.output->layer());

    const int rows = PolledRows(c);
    const bool stopped = abort && c.abortRow < rows;
    FUZZ_CHECK_EQ(result, stopped ? c.abortCode : PF_Err_NONE, "the driver's result");
    FUZZ_CHECK_EQ(session.abortCalls(), stopped ? c.abortRow + 1 : rows,
                  "abort polled once per row until it stops the render");
    FUZZ_CHECK(std::memcmp(&inDataBefore, &session.in_data(), sizeof inDataBefore) == 0, "in_data is only read");
    for (int i = 0; i < PARAM_COUNT; ++i) {
        FUZZ_CHECK(std::memcmp(&paramsBefore[i], &params[i], sizeof(PF_ParamDef)) == 0,
                   "parameter records are only read");
    }
    FUZZ_CHECK(r.input->OutsidePixelsUntouched(), "nothing written around the input's pixels");
    CheckRowsEqual(*r.input, inputBefore, 0, r.input->height(), "the input's pixels are only read");
    FUZZ_CHECK(r.output->OutsidePixelsUntouched(), "nothing written around the output's pixels");
    const int finished = stopped ? c.abortRow : rows;
    for (std::int32_t y = 0; y < finished; ++y) {
        if (CopyPath(c)) {
            FUZZ_CHECK(r.output->RowBytes(y) == r.input->RowBytes(y), "amount 0 copies the row unchanged");
        } else {
            CheckRenderedRow(*r.input, *r.output, y);
        }
    }
    CheckRowsEqual(*r.output, r.outputBefore, finished, r.output->height(), "rows not rendered keep the host's bytes");
    return r;
}

std::uint8_t StoredTheEightBitWay(float v) {
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(v * 255.0f + 0.5f));
}

std::uint16_t StoredTheSixteenBitWay(float v) {
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(v * 32768.0f + 0.5f));
}

// Every pixel of `integral` is the pixel of `floating` stored its way.
template <typename Store>
void CheckAgainstFloat(const host::FrameBuffer& integral, const host::FrameBuffer& floating, Store store,
                       const char* what) {
    for (std::int32_t y = 0; y < integral.height(); ++y) {
        for (std::int32_t x = 0; x < integral.width(); ++x) {
            const auto stored = integral.GetStored(x, y);
            const auto normalised = floating.GetStored(x, y);
            for (int ch = 0; ch < 4; ++ch) {
                const auto k = static_cast<std::size_t>(ch);
                FUZZ_CHECK_EQ(stored[k], store(static_cast<float>(normalised[k])), what);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const Case c = ReadCase(input);
    const FailureContext context([&] {
        return "size " + std::to_string(c.width) + "x" + std::to_string(c.height) + " amount " +
               std::to_string(c.sliders[AMOUNT]);
    });

    std::array<Rendered, kRunCount> runs;
    for (int run = 0; run < kRunCount; ++run) {
        if (run == kFreeFloat && !c.freeFloats) continue;
        runs[static_cast<std::size_t>(run)] = RenderAndCheck(c, run, false);
    }

    const host::FrameBuffer& argb8 = *runs[kArgb8].output;
    const host::FrameBuffer& bgra8 = *runs[kBgra8].output;
    for (std::int32_t y = 0; y < argb8.height(); ++y) {
        for (std::int32_t x = 0; x < argb8.width(); ++x) {
            FUZZ_CHECK(argb8.GetStored(x, y) == bgra8.GetStored(x, y), "ARGB8 and BGRA8 agree");
        }
    }
    CheckAgainstFloat(bgra8, *runs[kFloatOfBytes].output, StoredTheEightBitWay,
                      "BGRA8 is BGRA32F of the same normalised input, stored in 8 bits");
    CheckAgainstFloat(*runs[kArgb16].output, *runs[kFloatOfWords].output, StoredTheSixteenBitWay,
                      "ARGB16 is BGRA32F of the same normalised input, stored in 16 bits");
    if (RowsOf(*runs[kFloatOfBytes].input) == RowsOf(*runs[kFloatOfWords].input)) {
        FUZZ_CHECK(RowsOf(*runs[kFloatOfBytes].output) == RowsOf(*runs[kFloatOfWords].output),
                   "the 8-bit and 16-bit families agree where their normalised inputs are equal");
    }

    // The same render again gives the same bytes; stopped by an abort, it
    // keeps the rows it finished from the full render.
    const Rendered& full = runs[static_cast<std::size_t>(c.checkedRun)];
    const Rendered again = RenderAndCheck(c, c.checkedRun, false);
    FUZZ_CHECK(RowsOf(*again.output) == RowsOf(*full.output), "the same render twice gives the same bytes");
    if (c.abortPlanned) {
        const Rendered stopped = RenderAndCheck(c, c.checkedRun, true);
        const int finished = c.abortRow < PolledRows(c) ? c.abortRow : PolledRows(c);
        CheckRowsEqual(*stopped.output, RowsOf(*full.output), 0, finished,
                       "rows finished before an abort equal those of the full frame");
    }
    return 0;
}
