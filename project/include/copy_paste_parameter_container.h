#pragma once

#include <functional>
#include <string>
#include <vector>

#include "copy_paste_container.h"
#include "copy_paste_parameter_entry.h"
#include "grid_selection.h"
#include "iparameter.h"

namespace gui {

/// Parameter values copied from the rows of a parameter grid: one entry per
/// copied row, in the grid's row order, each with the setups whose cells
/// were selected. A custom parameter folder pastes them into its proxies.
class CCopyPasteParameterContainer : public ICopyPasteContainer {
public:
    /// The device parameter a grid row shows, or null for a row whose entry
    /// cannot be reached (it has no values to copy).
    using RowParameter = std::function<CParameter*(int row)>;

    CCopyPasteParameterContainer() = default;
    ~CCopyPasteParameterContainer() override = default;

    /// Appends one entry per selected grid row (the heading row left out)
    /// that has at least one selected setup cell. A row's parameter is the
    /// one `parameterOfRow` gives; a row without one copies nothing. A
    /// selected column counts for a row when it is a value column (index 2
    /// or more) and the row's cell in it is selected, or when the selection
    /// is a single cell; a counted column whose heading holds "Setup"
    /// followed by a blank adds the number after the blank (none when no
    /// digits follow).
    void addGridSelection(const IGridSelection& grid, const RowParameter& parameterOfRow);

    void addEntry(CCopyPasteParameterEntry entry);

    std::vector<CCopyPasteParameterEntry>& getEntries() { return entries_; }
    const std::vector<CCopyPasteParameterEntry>& getEntries() const { return entries_; }

private:
    std::vector<CCopyPasteParameterEntry> entries_;
};

} // namespace gui
