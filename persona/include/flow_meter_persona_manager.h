#pragma once

#include "flow_meter_persona.h"
#include "flow_meter_persona_descriptor.h"
#include "user_message.h"

namespace persona {

/// The one object through which device folders obtain their description
/// objects: a persona for a descriptor. Made once at start-up by
/// CFlowMeterPersonaManagerBuilder.
class CFlowMeterPersonaManager {
public:
    /// `onMessage` is handed to every persona made here, to show the
    /// messages of its build (empty: standard error).
    explicit CFlowMeterPersonaManager(UserMessageCallback onMessage = {});

    /// A persona for `descriptor`; nothing is read until it is built.
    CFlowMeterPersona createPersona(CFlowMeterPersonaDescriptor descriptor) const;

private:
    UserMessageCallback onMessage_;
};

} // namespace persona
