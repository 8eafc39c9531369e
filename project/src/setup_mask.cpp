/*
 * Decides whether a setup is masked: a caption without the setup prefix never is, and otherwise
 * the read-required flag kept under that caption decides.
 */
#include "setup_mask.h"

#include <stdexcept>

#include "iparameter.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

bool isMaskedSetup(IParameter& entry, const std::string& caption)
{
    const std::string setupPrefix = loadResourceString(str::kSetupColumn) + " ";
    if (caption.rfind(setupPrefix, 0) != 0)
        return false;
    try {
        return entry.getParameterDependencies(caption).isReadRequired();
    } catch (const std::runtime_error&) {
        return false; // no flags kept for this setup
    }
}

} // namespace gui
