#pragma once

class QWidget;

namespace persona {
class CFlowMeterPersonaManager;
}

namespace gui {

class CQuenfoldDoc;

/// The tree's New > Flow Meter: the new-meter dialog names the meter and
/// either asks the connected meter who it is (reported in the status
/// window) or takes its type and versions by hand; the fitting description
/// files give the meter's description object (from `personas`), and the
/// meter's folder with its parameter folders goes below the document's
/// current folder. After an automatic configuration every parameter is read
/// from the meter through the document's read visitor.
///
/// A name a sibling already has (case ignored), or no meter answering, shows
/// why and opens the dialog again with the user's entries. No description
/// for the meter shows which one is missing and adds nothing. Any failure is
/// shown; a meter whose folders could not be built completely is taken out
/// of the tree again, while a failed read keeps the built meter. The busy
/// animation runs until the command ends, on every path.
void runNewFlowMeterCommand(CQuenfoldDoc& document, const persona::CFlowMeterPersonaManager& personas,
                            QWidget* pParent = nullptr);

} // namespace gui
