/*
 * Gives each field listed in kSliderFields its default; an unlisted one stays uninitialised.
 */
#include "render/render_params.h"

#include "plugin/slider_fields.h"

RenderParams::RenderParams() {
    for (const SliderField& slider : kSliderFields) this->*slider.field = slider.dephault;
}
