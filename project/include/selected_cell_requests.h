#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "grid_row_map.h"
#include "grid_selection.h"
#include "setup_parameter.h"

namespace gui {

class CParameterFolder;

/// What "Read Selected Params ..." and "Write Selected Params ..." of a
/// parameter grid send, worked out from the grid's selection and its row
/// map. Rows whose entry cannot be reached ("N/A") yield nothing.
///
/// A cell counts when it lies in a value column (grid column 2 or more) and
/// is selected, or when the selection is a single cell. Only columns headed
/// exactly "Setup 1" to "Setup 4" yield requests, with that setup number.

/// 1 to 4 for a heading that is exactly "Setup 1" .. "Setup 4" (string
/// 33170, a blank and the digit), else 0.
int setupOfHeading(const std::string& heading);

/// How the shown window reads.
struct ReadSelectedRules {
    /// The document's read option: 0 reads the factory setups.
    int readOption = 1;
    /// Write-only parameters are requested like any other; otherwise they
    /// are counted and left out.
    bool readsWriteOnly = false;
};

struct ReadSelectedRequests {
    std::vector<CSetupParameter> requests;
    /// Counted cells of write-only parameters that were not requested.
    int writeOnlyNotRead = 0;
    /// The meters the requests go to, each once, in the order of its first
    /// requested row; a row whose meter cannot be found adds none.
    std::vector<CProjectDriveFolder*> meters;
};

/// Read option 0: a counted setup cell of a parameter whose "Factory Default
/// Read" is 0 gives one request of setup 0; other parameters give none (a
/// parameter without that property counts as 1). Any other read option:
/// each counted setup cell gives a request of its setup, except write-only
/// parameters when the rules leave them out.
ReadSelectedRequests readSelectedRequests(const IGridSelection& grid, const CGridRowMap& rows,
                                          const ReadSelectedRules& rules);

/// What Write Selected writes to one meter: the requests of its selected
/// cells, in row and column order.
struct MeterWrite {
    CProjectDriveFolder* meter = nullptr;
    std::vector<CSetupParameter> requests;
};

struct WriteSelectedRequests {
    /// Every meter with a selected cell, in the order of its first selected
    /// row, each once: rows of several meters may interleave. A meter whose
    /// selected cells are all read-only or masked has no request, and is
    /// still one the command serves.
    std::vector<MeterWrite> meters;
    /// "Can't write this parameter : " and the parameter's "ID", once per
    /// selected column of each selected read-only row.
    std::vector<std::string> cantWriteLines;
};

/// Each counted setup cell of a writable parameter gives a request of its
/// setup, to its row's own meter (the device folder that holds the row's
/// parameter, whatever its driver and address); a setup whose value must be
/// read first (its dependency flag, shown masked) is left out. A row whose
/// meter cannot be found gives nothing, as a row that cannot be reached.
WriteSelectedRequests writeSelectedRequests(const IGridSelection& grid, const CGridRowMap& rows);

/// Whether a grid command reads or writes, for the texts that say so.
enum class SelectedTransfer {
    Read,
    Write
};

/// A request names its meter only by driver and address, so the one
/// connected there would answer the requests of every meter that shares
/// them (every infrared meter has address 1). The refusal of a Read or
/// Write Selected whose `meters` include two with the same driver and
/// address: it names those meters, the address and the link, and says to
/// read (write) one of them at a time. Empty when no two share them.
std::string sharedAddressRefusal(const std::vector<CProjectDriveFolder*>& meters, SelectedTransfer transfer);

/// The folder entries of the selected data rows, "N/A" rows included, each
/// once however many of its cells are selected; the heading row adds none.
std::vector<std::size_t> selectedEntryIndexes(const IGridSelection& grid, const CGridRowMap& rows);

} // namespace gui
