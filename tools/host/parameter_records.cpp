/*
 * Keeps the parameter records together with the pointer array that commands take, where
 * pointers_[i] must aim at records_[i] of the same object.
 */
#include "tools/host/parameter_records.h"

#include <stdexcept>

namespace host {

ParameterRecords::ParameterRecords(const std::vector<PF_ParamDef>& added) {
    if (added.size() != PARAM_COUNT - 1) {
        throw std::invalid_argument("the effect must register 39 parameters");
    }
    records_[INPUT].param_type = PF_Param_LAYER;
    // The first record added lands at index 1, behind the input layer.
    for (std::size_t i = 0; i < added.size(); ++i) records_[i + 1] = added[i];
    Point();
}

// Copied pointers would still aim at the other object's records, so they are set anew.
ParameterRecords::ParameterRecords(const ParameterRecords& other) : records_(other.records_) { Point(); }

ParameterRecords& ParameterRecords::operator=(const ParameterRecords& other) {
    records_ = other.records_;
    Point();
    return *this;
}

void ParameterRecords::Point() {
    for (std::size_t i = 0; i < records_.size(); ++i) pointers_[i] = &records_[i];
}

}  // namespace host
