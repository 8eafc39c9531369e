/*
 * Hands out flow meter personas, each with a copy of the message callback that the manager was
 * constructed with.
 */
#include "flow_meter_persona_manager.h"

#include <utility>

namespace persona {

CFlowMeterPersonaManager::CFlowMeterPersonaManager(UserMessageCallback onMessage) : onMessage_(std::move(onMessage)) {}

CFlowMeterPersona CFlowMeterPersonaManager::createPersona(CFlowMeterPersonaDescriptor descriptor) const
{
    return CFlowMeterPersona(std::move(descriptor), onMessage_);
}

} // namespace persona
