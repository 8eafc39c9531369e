#pragma once

#include <memory>

#include "flow_meter_persona_manager.h"
#include "user_message.h"

namespace persona {

/// Makes the persona manager at start-up: construct, buildPersona(),
/// getPersona() to take the manager over, then let the builder go.
class CFlowMeterPersonaManagerBuilder {
public:
    /// No product yet. `onMessage` is given to the managers it makes.
    explicit CFlowMeterPersonaManagerBuilder(UserMessageCallback onMessage = {});
    CFlowMeterPersonaManagerBuilder(const CFlowMeterPersonaManagerBuilder&) = delete;
    CFlowMeterPersonaManagerBuilder& operator=(const CFlowMeterPersonaManagerBuilder&) = delete;
    /// Deletes a product that was not handed over.
    virtual ~CFlowMeterPersonaManagerBuilder();

    /// Makes a new manager, deleting one still held.
    void buildPersona();

    /// Hands the manager over; the builder forgets it. Without one (never
    /// built, or already handed over) throws std::runtime_error
    /// "CFlowMeterPersonaManagerBuilder::getPersona() -- Persona not built yet".
    std::unique_ptr<CFlowMeterPersonaManager> getPersona();

private:
    UserMessageCallback onMessage_;
    std::unique_ptr<CFlowMeterPersonaManager> product_;
};

} // namespace persona
