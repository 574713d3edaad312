// What a host must see of Vornel Plugin: its identity, the parameters it
// registers and the values of one preset. Written out here, independently of
// the plug-in's own tables, so the test host checks the plug-in against the
// documented interface rather than against itself.
#pragma once

#include "plugin/host_api.h"

#include <array>
#include <cstdint>

namespace host_checks {

// The expected values are the member defaults, and kIdentity simply takes them all. The version
// and flags serve global setup, and outFlags is also the base from which the preset change is
// judged.
struct ExpectedIdentity {
    const char* name = "Vornel Plugin";
    const char* category = "Pelmar";
    const char* matchName = "Local.Velkarune";
    const char* entryPoint = "EffectMain";
    std::uint32_t kind = 0x65464B54;  // 'eFKT'
    int interfaceMajor = 13;
    int interfaceMinor = 29;
    std::uint32_t effectVersion = 0x8001;
    std::uint32_t outFlags = 0x02000004;  // deep colour aware, non-param vary
    std::uint32_t outFlags2 = 0;
    int piplVersionMajor = 2;
    int piplVersionMinor = 0;
    int registrationReservedInfo = 8;
    int resourceReservedInfo = 0;
};

inline constexpr ExpectedIdentity kIdentity{};

// Counts the characters without the zero byte, which is therefore byte 83 of the field.
inline constexpr std::size_t kAboutTextLength = 83;
// One more than the parameters added: index 0 is the input layer, which the host supplies itself.
inline constexpr A_long kParameterCount = 40;
// Sizes kParameters. A surplus row there does not compile, but a missing one does and leaves an
// entry with a null name, so both must change together.
inline constexpr std::size_t kAddedParameters = 39;

// Range and default are compared for sliders only. Group rows leave them at 0, and the popup is
// compared with fixed numbers instead.
struct ExpectedParameter {
    PF_ParamType type;
    const char* name;
    float min = 0;
    float max = 0;
    float dephault = 0;
};

// Indices 1 to 39, in the order the plug-in adds them.
inline constexpr std::array<ExpectedParameter, kAddedParameters> kParameters{{
    {PF_Param_POPUP, "Preset", 1, 8, 1},
    {PF_Param_FLOAT_SLIDER, "Cantidad del efecto", 0, 100, 100},
    {PF_Param_GROUP_START, "Color y resplandor"},
    {PF_Param_FLOAT_SLIDER, "Sangrado de color", 0, 200, 65},
    {PF_Param_FLOAT_SLIDER, "Desenfoque horizontal", 0, 100, 18},
    {PF_Param_FLOAT_SLIDER, "Resplandor", 0, 100, 12},
    {PF_Param_FLOAT_SLIDER, "Saturacion", 0, 200, 85},
    {PF_Param_FLOAT_SLIDER, "Temperatura", -100, 100, 4},
    {PF_Param_FLOAT_SLIDER, "Tinte verde / magenta", -100, 100, 0},
    {PF_Param_GROUP_END, ""},
    {PF_Param_GROUP_START, "Ruido de cinta"},
    {PF_Param_FLOAT_SLIDER, "Ruido estatico", 0, 100, 18},
    {PF_Param_FLOAT_SLIDER, "Ruido de color", 0, 100, 8},
    {PF_Param_FLOAT_SLIDER, "Ruido inferior", 0, 100, 25},
    {PF_Param_FLOAT_SLIDER, "Altura banda inferior", 0, 30, 3},
    {PF_Param_FLOAT_SLIDER, "Deterioro de cinta", 0, 100, 12},
    {PF_Param_FLOAT_SLIDER, "Semilla aleatoria", 0, 10000, 42},
    {PF_Param_GROUP_END, ""},
    {PF_Param_GROUP_START, "Distorsion"},
    {PF_Param_FLOAT_SLIDER, "Temblor horizontal", 0, 100, 8},
    {PF_Param_FLOAT_SLIDER, "Ondulacion", 0, 100, 6},
    {PF_Param_FLOAT_SLIDER, "Deformacion superior", 0, 100, 10},
    {PF_Param_FLOAT_SLIDER, "Temblor vertical", 0, 100, 3},
    {PF_Param_FLOAT_SLIDER, "Imagen fantasma", 0, 100, 12},
    {PF_Param_FLOAT_SLIDER, "Desfase de color", -100, 100, 8},
    {PF_Param_GROUP_END, ""},
    {PF_Param_GROUP_START, "Pantalla CRT"},
    {PF_Param_FLOAT_SLIDER, "Curvatura", 0, 100, 12},
    {PF_Param_FLOAT_SLIDER, "Intensidad scanlines", 0, 100, 18},
    {PF_Param_FLOAT_SLIDER, "Numero de lineas", 100, 1080, 480},
    {PF_Param_FLOAT_SLIDER, "Mascara RGB", 0, 100, 12},
    {PF_Param_FLOAT_SLIDER, "Vineta", 0, 100, 20},
    {PF_Param_FLOAT_SLIDER, "Parpadeo", 0, 100, 3},
    {PF_Param_GROUP_END, ""},
    {PF_Param_GROUP_START, "Ajustes finales"},
    {PF_Param_FLOAT_SLIDER, "Exposicion EV", -4, 4, 0},
    {PF_Param_FLOAT_SLIDER, "Contraste", 0, 200, 100},
    {PF_Param_FLOAT_SLIDER, "Brillo", -100, 100, 0},
    {PF_Param_GROUP_END, ""},
}};

// The position in this list, counted from 1, is the popup value: "VHS clasico" is 1 and "Cinta
// danada" is 4. The order therefore matters as much as the words.
inline constexpr const char* kPresetChoicesText =
    "VHS clasico|VHS limpio|Televisor CRT|Cinta danada|Verde analogico|Magenta|Blanco y negro|Cine calido";

// The "Cinta danada" look: popup value 4 and the 27 slider values it writes.
inline constexpr A_long kCintaDanada = 4;

// The index is that of the parameter in the host, so its row is kParameters[index - 1]: index 12
// is row 11, "Ruido estatico". The value is a double, like the slider value it is compared with.
struct PresetValue {
    int index;
    double value;
};

// Twenty of these equal the defaults, such as 65 for index 4; only 12, 14, 15, 16, 20, 22 and 23
// differ. All are listed because the effect must write and mark each one. The gaps, such as 10 and
// 11, are group markers, and the popup and the effect amount are left out on purpose.
inline constexpr std::array<PresetValue, 27> kCintaDanadaValues{{
    {4, 65},  {5, 18},  {6, 12},  {7, 85},   {8, 4},   {9, 0},   {12, 48}, {13, 8},  {14, 80},
    {15, 7},  {16, 72}, {17, 42}, {20, 40},  {21, 6},  {22, 65}, {23, 20}, {24, 12}, {25, 8},
    {28, 12}, {29, 18}, {30, 480}, {31, 12}, {32, 20}, {33, 3},  {36, 0},  {37, 100}, {38, 0},
}};

}  // namespace host_checks
