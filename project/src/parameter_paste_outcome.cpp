/*
 * Tells whether a paste altered the project, by an added entry or a changed value.
 */
#include "parameter_paste_outcome.h"

#include <algorithm>

namespace gui {

bool ParameterPasteOutcome::changedProject() const
{
    return addedEntries > 0 ||
           std::any_of(values.begin(), values.end(), [](const PastedEntryValue& value) { return value.changed; });
}

} // namespace gui
