#pragma once

#include <functional>

#include "flow_meter_persona_manager.h"

namespace gui {

/// How the project reaches the program's one description manager: the
/// application installs an accessor at start-up (tests install one over
/// their own description directory). The accessor may throw when there is
/// no manager.
using PersonaManagerAccessor = std::function<const persona::CFlowMeterPersonaManager&()>;

/// Installs the accessor; an empty one uninstalls it.
void setPersonaManagerAccessor(PersonaManagerAccessor accessor);

/// The manager, or null when no accessor is installed or it throws.
const persona::CFlowMeterPersonaManager* findPersonaManager();

} // namespace gui
