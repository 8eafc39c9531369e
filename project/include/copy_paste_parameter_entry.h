#pragma once

#include <memory>
#include <set>
#include <string>

#include "iparameter.h"
#include "parameter.h"

namespace gui {

/// One copied grid row: a copy of the row's parameter, values included, and
/// the setup numbers (1 to 4) whose values were copied. The copy is a
/// snapshot: later changes of the folder's parameter do not reach it. The
/// entry also remembers which device parameter it was copied from, so a
/// paste finds that meter's own entry whatever its address.
class CCopyPasteParameterEntry {
public:
    /// Copies the real parameter (a proxy gives a copy of its target), with
    /// no setup numbers yet.
    explicit CCopyPasteParameterEntry(const IParameter& parameter);

    CParameter& getParameter() { return parameter_; }
    const CParameter& getParameter() const { return parameter_; }
    /// The parameter the copy was made of, or null once it is gone (its
    /// meter deleted, the project closed).
    const CParameter* getSource() const { return sourceAlive_.expired() ? nullptr : source_; }

    /// The type of the meter the copy was made of (CDriveFolder::
    /// getDeviceType), empty when that meter could not be found.
    const std::string& getSourceDeviceType() const { return sourceDeviceType_; }

    const std::set<int>& getSetups() const { return setups_; }
    void addSetup(int setup) { setups_.insert(setup); }

private:
    CParameter parameter_;
    const CParameter* source_;
    std::weak_ptr<void> sourceAlive_;
    std::string sourceDeviceType_;
    std::set<int> setups_;
};

} // namespace gui
