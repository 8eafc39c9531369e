/*
 * Makes a persona manager in two steps: buildPersona creates it, getPersona hands it over.
 */
#include "flow_meter_persona_manager_builder.h"

#include <stdexcept>
#include <utility>

namespace persona {

CFlowMeterPersonaManagerBuilder::CFlowMeterPersonaManagerBuilder(UserMessageCallback onMessage)
    : onMessage_(std::move(onMessage))
{
}

CFlowMeterPersonaManagerBuilder::~CFlowMeterPersonaManagerBuilder() = default;

void CFlowMeterPersonaManagerBuilder::buildPersona()
{
    product_.reset();
    product_ = std::make_unique<CFlowMeterPersonaManager>(onMessage_);
}

// Ownership goes to the caller and product_ becomes null, so a second call without another
// buildPersona throws.
std::unique_ptr<CFlowMeterPersonaManager> CFlowMeterPersonaManagerBuilder::getPersona()
{
    if (!product_)
        throw std::runtime_error("CFlowMeterPersonaManagerBuilder::getPersona() -- Persona not built yet");
    return std::move(product_);
}

} // namespace persona
