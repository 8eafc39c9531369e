#pragma once

#include "parameter.h"

namespace gui {

/// A read or write request: a snapshot copy of one parameter and the setup it
/// concerns (1 to 4 for "Setup 1" to "Setup 4", 0 for "Factory Setup").
/// Later changes of the folder's parameter do not reach the copy.
class CSetupParameter {
public:
    /// Copies every field of `parameter`, the in-step flag included.
    CSetupParameter(const CParameter& parameter, int setup);

    int getSetup() const { return setup_; }

    /// The copied parameter, to be used through its own operations.
    CParameter& getParameter() { return parameter_; }
    const CParameter& getParameter() const { return parameter_; }

private:
    CParameter parameter_;
    int setup_;
};

} // namespace gui
