#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

Each seed is a packed sequence of the fields the target reads, in the order
and widths given in the target's input layout (fuzz/effect_scenario.h for
effect_main, fuzz/render_frame_fuzzer.cpp for render_frame). The seeds are
starting points that reach every command, both host applications, the four
pixel formats, the copy and kernel paths and the refusals; the fuzzer mutates
from there.

    python3 fuzz/make_seeds.py     # rewrites fuzz/corpus/
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent

# Slider field modes (fuzz/hostile_values.cpp).
DEFAULT, IN_RANGE, SPECIAL, RAW_BITS, OUTSIDE, WHOLE = range(6)
SLIDER_COUNT = 28
AMOUNT_SLIDER = 0          # sliders are in parameter order, AMOUNT first
SPECIAL_NAN, SPECIAL_INFINITY, SPECIAL_DENORMAL, SPECIAL_1E300 = 0, 3, 7, 18

# Layout flag bits (fuzz/fuzz_frame.cpp).
UP, TIGHT, NO_PIXELS, PADDED = 1, 2, 4, 8


def slider(mode=DEFAULT, payload=0):
    return struct.pack("<BQ", mode, payload)


def double_bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def sliders(overrides=None):
    """All 28 slider fields; overrides maps a slider position to a field."""
    overrides = overrides or {}
    return b"".join(overrides.get(i, slider()) for i in range(SLIDER_COUNT))


def layout(padding=0, flags=0):
    return struct.pack("<BB", padding, flags)


def frame(width, height, padding=0, flags=0):
    return struct.pack("<hh", width, height) + layout(padding, flags)


# ---- effect_main -------------------------------------------------------------
ABOUT, GLOBAL_SETUP, PARAMS_SETUP, RENDER, CHANGED = 0, 1, 2, 3, 6
AFTER_EFFECTS, PREMIERE = 0, 1
ARGB8, ARGB16, BGRA8, BGRA32F = range(4)
# Failure plans in their order, and their modes.
ACQUIRE, RELEASE, CLEAR, ADD, GET, ADD_PARAM, ABORT = range(7)
NONE, ANSWER, THROW_CODE, THROW_BAD_ALLOC, THROW_OTHER = range(5)
HOST_CODE = 0x2A2A


def effect_main(command, application=AFTER_EFFECTS, missing_records=0, missing_callbacks=0, null_params=(),
                plans=None, null_suite=False, changed_index=5, output=frame(8, 6), input_like_output=True,
                input_frame=frame(8, 6), output_kind=ARGB8, input_kind=ARGB8, undeclared_format=None,
                time=(0, 1, 24), popup=(0, 0), slider_fields=None, content=0, seed=1, raw=b""):
    plans = plans or {}
    data = struct.pack("<Bi", command, 0)
    data += struct.pack("<Bi", application, 0)
    data += struct.pack("<BB", missing_records, missing_callbacks)
    indices = list(null_params) + [0] * (3 - len(null_params))
    data += struct.pack("<BBBB", len(null_params), *indices)
    for plan in range(7):
        mode, call = plans.get(plan, (NONE, 0))
        data += struct.pack("<BHi", mode, call, HOST_CODE)
    # The changed parameter's index as it is (mode 2).
    data += struct.pack("<BBiB", 1 if null_suite else 0, 2, changed_index, 0x5A)
    data += struct.pack("<BBBIi", output_kind, input_kind, 0 if undeclared_format is None else 1,
                        undeclared_format or 0, 0x7F00)
    data += output
    data += struct.pack("<B", 0 if input_like_output else 1) + input_frame
    data += struct.pack("<iiI", *time)
    data += struct.pack("<Bi", *popup)
    data += sliders(slider_fields)
    data += struct.pack("<BIB", content, seed, 0x66)
    return data + raw


EFFECT_MAIN_SEEDS = {
    "about": effect_main(ABOUT),
    "global_setup_after_effects": effect_main(GLOBAL_SETUP),
    "global_setup_premiere": effect_main(GLOBAL_SETUP, PREMIERE),
    "global_setup_premiere_null_suite": effect_main(GLOBAL_SETUP, PREMIERE, null_suite=True),
    "params_setup_add_param_fails_at_20": effect_main(PARAMS_SETUP, plans={ADD_PARAM: (ANSWER, 20)}),
    "render_after_effects_8bit": effect_main(RENDER, output=frame(24, 16, 7, PADDED)),
    "render_after_effects_16bit_abort_at_row_3": effect_main(
        RENDER, output=frame(20, 9, 0, UP), output_kind=ARGB16, plans={ABORT: (ANSWER, 3)}),
    "render_premiere_float_hostile": effect_main(
        RENDER, PREMIERE, output=frame(16, 10, 5, PADDED | UP), output_kind=BGRA32F, input_kind=BGRA32F,
        slider_fields={1: slider(SPECIAL, SPECIAL_NAN), 13: slider(SPECIAL, SPECIAL_INFINITY),
                       19: slider(SPECIAL, SPECIAL_1E300), 21: slider(SPECIAL, SPECIAL_DENORMAL)},
        content=3, time=(-7, 2, 0)),
    "render_premiere_8bit_copy": effect_main(
        RENDER, PREMIERE, output=frame(31, 7, 0, TIGHT), output_kind=BGRA8, input_kind=BGRA8,
        slider_fields={AMOUNT_SLIDER: slider(IN_RANGE, 0)}),
    "render_premiere_formats_differ": effect_main(RENDER, PREMIERE, output_kind=BGRA8, input_kind=BGRA32F),
    "render_negative_width": effect_main(RENDER, output=frame(-3, 4)),
    "render_null_amount_record": effect_main(RENDER, null_params=(2,)),
    "render_without_abort": effect_main(RENDER, missing_callbacks=2),
    "preset_change_to_4": effect_main(CHANGED, changed_index=1, popup=(0, 3)),
}

# ---- render_frame ------------------------------------------------------------
RUNS = 6


def render_frame(width, height, layouts=None, time=(0, 1, 24), slider_fields=None, checked_run=0, abort_row=None,
                 byte_kind=0, word_kind=0, float_kind=0, seed=1, raw=b""):
    layouts = layouts or [layout()] * (2 * RUNS)
    data = struct.pack("<hh", width, height) + b"".join(layouts)
    data += struct.pack("<iiI", *time)
    data += sliders(slider_fields)
    data += struct.pack("<BBHi", checked_run, 0 if abort_row is None else 1, abort_row or 0, HOST_CODE)
    data += struct.pack("<BBBIB", byte_kind, word_kind, float_kind, seed, 0x66)
    return data + raw


RENDER_FRAME_SEEDS = {
    "defaults_16x12": render_frame(16, 12),
    "amount_zero_copy": render_frame(9, 7, slider_fields={AMOUNT_SLIDER: slider(IN_RANGE, 0)}, float_kind=1),
    "empty_and_full_channels": render_frame(
        13, 11, layouts=[layout(3, PADDED), layout(0, UP), layout(0, TIGHT), layout(17, PADDED | UP)] * 3,
        byte_kind=3, word_kind=2, raw=bytes(range(256))),
    "hostile_parameters": render_frame(
        12, 8, slider_fields={4: slider(SPECIAL, SPECIAL_NAN), 12: slider(RAW_BITS, double_bits(-1e30)),
                              19: slider(SPECIAL, SPECIAL_INFINITY), 25: slider(OUTSIDE, 0x1FFFF)},
        time=(2**31 - 1, -1, 0), float_kind=1),
    "raw_floats_and_words": render_frame(10, 6, byte_kind=1, word_kind=1, float_kind=3, raw=bytes(range(7, 250, 3))),
    "abort_at_row_4": render_frame(15, 10, checked_run=3, abort_row=4),
    "long_and_thin": render_frame(320, 2, layouts=[layout(1, PADDED)] * (2 * RUNS)),
    "one_column": render_frame(1, 40, checked_run=2, abort_row=39),
    "negative_width": render_frame(-2, 5, slider_fields={AMOUNT_SLIDER: slider(IN_RANGE, 0)}),
}


def write(target, seeds):
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    # Inputs named found_* are findings of earlier runs, kept as regression
    # inputs; only the written seeds are replaced.
    for old in folder.glob("*.bin"):
        if not old.name.startswith("found_"):
            old.unlink()
    for name, data in seeds.items():
        (folder / f"{name}.bin").write_bytes(data)


write("effect_main", EFFECT_MAIN_SEEDS)
write("render_frame", RENDER_FRAME_SEEDS)
