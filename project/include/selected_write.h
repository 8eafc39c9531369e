#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "message_service.h"
#include "selected_cell_requests.h"
#include "setup_parameter.h"

namespace comm {
class IParameterResponse;
}

namespace gui {

class CProjectDriveFolder;

/// What a parameter grid's "Read Selected Params ..." and "Write Selected
/// Params ..." do before anything is sent to a meter: identify it, ask the
/// limits question, put its code and password ahead of its cells. Each
/// meter is served from its own device folder and description, so a grid
/// holding rows of several meters serves each meter it touches and no
/// other. Anything that asks goes through the message service and the
/// installed password entry. User-interface thread only.

/// The question asked before writing a meter whose value limits were never
/// read: "Meter "<name>" at address <n>:" on its own line, then the
/// system's question.
std::string limitsQuestion(CProjectDriveFolder& meter);

/// Identifies `meter` at its own driver and address behind a progress
/// window titled `title` (CTransferIdentification), which a transfer that
/// follows takes over. True when the meter answered and matches its
/// description. A refusal shows its own message and a "Stop" ends quietly;
/// any other failure shows "Connection to the device faled".
bool identifyMeter(CProjectDriveFolder& meter, const std::string& title);

/// Puts the meter's code request and its password request into
/// `requests`, in that order, when its description declares them and the
/// meter is a flow meter. The password is asked once per description object
/// (an empty one is asked again) and kept there; only the request's copy
/// carries it, never the device's parameter. False when the user cancelled
/// the password, or after "Error in description file \n Device password Id
/// declared but no device password ID found" was shown for a password
/// parameter the meter lacks. A code parameter the meter lacks throws
/// std::runtime_error.
bool addAccessRequests(CProjectDriveFolder& meter, std::vector<CSetupParameter>& requests);

/// How a grid asks before a write.
struct SelectedWriteRules {
    /// The identification's progress title.
    std::string title;
    /// The icon of the limits question.
    MessageIcon limitsQuestionIcon = MessageIcon::Question;
    /// The cells go through CProjectParameterFolder::filterRequests with the
    /// meter's own "device dependent limits" flag.
    bool filtersWrites = false;
};

/// The requests of a Write Selected, meter after meter in the given order:
/// for each, once it was identified (identifyMeter), its limits question
/// answered Yes (asked only when its limits were not read and its
/// description has device-dependent limits) and its access requests added,
/// its code and password, then its cells. Nothing when the first of these
/// fails for any meter: a refusal, a failed connection, No or a cancelled
/// password ends the whole command, and nothing is sent.
std::optional<std::vector<CSetupParameter>> prepareSelectedWrite(std::vector<MeterWrite> meters,
                                                                 const SelectedWriteRules& rules);

/// Whether the configuration codes a write carries (addAccessRequests puts
/// one ahead of each flow meter's cells) reached their meters.
class CCodeWriteTally {
public:
    /// Notes the code requests among `requests`.
    explicit CCodeWriteTally(std::vector<CSetupParameter>& requests);
    /// A write response of the run: a success of a code request confirms it.
    void onWriteResponse(const comm::IParameterResponse& response);
    /// Nothing when the write carries no code; else whether every meter
    /// confirmed its code.
    std::optional<bool> codeSent() const;

private:
    using CodeKey = std::pair<int, int>; ///< device address, parameter number
    std::set<CodeKey> codes_;
    std::set<CodeKey> confirmed_;
};

} // namespace gui
