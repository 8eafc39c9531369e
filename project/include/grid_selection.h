#pragma once

#include <string>
#include <vector>

namespace gui {

/// What a parameter folder reads from its grid to copy the selected rows.
/// Rows and columns are grid indexes from 0; row 0 is the heading row, and
/// grid column k is the k-th shown column of the folder's column model. The
/// parameter grid window implements it; tests use a table.
class IGridSelection {
public:
    virtual ~IGridSelection() = default;

    /// Rows that hold at least one selected cell, ascending.
    virtual std::vector<int> getSelectedRows() const = 0;
    /// Columns that hold at least one selected cell, ascending.
    virtual std::vector<int> getSelectedColumns() const = 0;
    /// The text of a cell; empty outside the grid.
    virtual std::string getCellText(int row, int column) const = 0;
    /// Whether the cell is selected; false outside the grid.
    virtual bool isCellSelected(int row, int column) const = 0;
    /// The heading text of a column (its cell in row 0).
    virtual std::string getHeadingText(int column) const = 0;

protected:
    IGridSelection() = default;
    IGridSelection(const IGridSelection&) = default;
    IGridSelection& operator=(const IGridSelection&) = default;
};

} // namespace gui
