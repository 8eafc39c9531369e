#pragma once

#include <set>

#include "iparameter.h"
#include "parameter.h"

namespace gui {

/// One copied grid row: a copy of the row's parameter, values included, and
/// the setup numbers (1 to 4) whose values were copied. The copy is a
/// snapshot: later changes of the folder's parameter do not reach it.
class CCopyPasteParameterEntry {
public:
    /// Copies the real parameter (a proxy gives a copy of its target), with
    /// no setup numbers yet.
    explicit CCopyPasteParameterEntry(const IParameter& parameter);

    CParameter& getParameter() { return parameter_; }
    const CParameter& getParameter() const { return parameter_; }

    const std::set<int>& getSetups() const { return setups_; }
    void addSetup(int setup) { setups_.insert(setup); }

private:
    CParameter parameter_;
    std::set<int> setups_;
};

} // namespace gui
