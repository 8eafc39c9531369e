/*
 * Words a refused paste for the user and carries the refusal in an exception.
 */
#include "setup_value_refused.h"

#include <utility>

namespace gui {

std::string SetupValueRefusal::describe() const
{
    std::string parameter = "parameter " + parameterId;
    if (!parameterName.empty())
        parameter += " \"" + parameterName + "\"";
    return "Paste stopped at " + parameter + ", Setup " + std::to_string(setup) + ": the value \"" + text +
           "\" was refused.\n" + reason;
}

// The base text is composed before the refusal is moved into the member, because a base class is
// initialised first.
CSetupValueRefused::CSetupValueRefused(SetupValueRefusal refusal, const std::string& closingLine)
    : std::range_error(closingLine.empty() ? refusal.describe() : refusal.describe() + "\n" + closingLine),
      refusal_(std::move(refusal))
{
}

} // namespace gui
