// The parameter array a host passes with every command after parameter setup:
// record 0 is the input layer, records 1 to 39 hold what the effect registered.
#pragma once

#include "plugin/host_api.h"
#include "plugin/param_index.h"

#include <array>
#include <vector>

namespace host {

class ParameterRecords {
public:
    // From the records the effect added during parameter setup, in order.
    explicit ParameterRecords(const std::vector<PF_ParamDef>& added);
    ParameterRecords(const ParameterRecords& other);
    ParameterRecords& operator=(const ParameterRecords& other);

    // The array handed to EffectMain, indexed by ParamIndex.
    PF_ParamDef** list() { return pointers_.data(); }

    PF_ParamDef& operator[](int index) { return records_[static_cast<std::size_t>(index)]; }
    const PF_ParamDef& operator[](int index) const { return records_[static_cast<std::size_t>(index)]; }

    void SetSlider(int index, double value) { (*this)[index].u.fs_d.value = value; }
    void SetPopup(A_long value) { (*this)[PRESET].u.pd.value = value; }
    void SetInput(const PF_LayerDef& layer) { (*this)[INPUT].u.ld = layer; }

private:
    void Point();

    std::array<PF_ParamDef, PARAM_COUNT> records_{};
    std::array<PF_ParamDef*, PARAM_COUNT> pointers_{};
};

}  // namespace host
