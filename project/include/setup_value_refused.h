#pragma once

#include <stdexcept>
#include <string>

namespace gui {

/// Where a paste of setup values stopped: the parameter whose value was
/// refused, the setup, the refused text and why.
struct SetupValueRefusal {
    std::string parameterId;
    std::string parameterName;
    int setup = 0;
    std::string text;
    /// The message of the check that refused it ("Enter number between Max
    /// and Min limit.", ...), or "Error setting value!" when the value itself
    /// refused it.
    std::string reason;

    /// The message the user is shown: parameter, setup, refused text, reason.
    std::string describe() const;
};

/// The error a paste ends with when a value is refused; a std::range_error,
/// as the value classes' own refusals are, whose text is the refusal's
/// describe(), with `closingLine` below it when there is one.
class CSetupValueRefused : public std::range_error {
public:
    explicit CSetupValueRefused(SetupValueRefusal refusal, const std::string& closingLine = {});

    const SetupValueRefusal& refusal() const { return refusal_; }

private:
    SetupValueRefusal refusal_;
};

} // namespace gui
