#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace gui {

class CParameter;
class CProjectDriveFolder;
class IParameter;

/// The device parameter a folder entry stands for, or null when it cannot
/// be reached (a proxy whose meter is no longer in the project).
CParameter* reachableParameter(IParameter& entry);

/// The device folder that holds a device parameter (its "DRIVE ALIAS"
/// through the open project's tree), or null.
CProjectDriveFolder* meterOf(const CParameter& parameter);

/// One data row of a parameter grid: the folder entry it shows and the
/// device parameter behind it (null: not reachable, the row shows "N/A").
/// The parameter is reached through CGridRowMap::parameterOf, which knows
/// when its meter went since the fill.
struct GridRow {
    std::size_t entryIndex = 0;
    IParameter* entry = nullptr;
    CParameter* parameter = nullptr;
    std::weak_ptr<void> parameterAlive;
};

/// The one map from a parameter grid's data rows to its folder's entries,
/// made by the grid's fill and renewed with every fill. Every command on
/// rows and every device response goes through it. Grid rows count the
/// heading as row 0, so data rows are 1 to rowCount().
class CGridRowMap {
public:
    void clear();
    /// Appends the next data row. `parameter` is the entry's device
    /// parameter, null when the entry cannot be reached.
    void addRow(std::size_t entryIndex, IParameter& entry, CParameter* parameter);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    /// The data row, or null for the heading row and rows outside the grid.
    const GridRow* row(int gridRow) const;
    /// The row's folder entry; null as for row().
    IParameter* entryOf(int gridRow) const;
    /// The row's device parameter; null when not reachable, when its meter
    /// was deleted since the fill, or no data row.
    CParameter* parameterOf(int gridRow) const;
    /// The grid row that shows `entry`, or -1.
    int rowOf(const IParameter* entry) const;
    /// The grid rows that show this very device parameter, ascending; rows
    /// whose parameter is gone since the fill are left out. Two meters that
    /// share a driver and an address keep apart: a row belongs to its
    /// entry's meter, never to an address.
    std::vector<int> rowsShowing(const CParameter& parameter) const;

private:
    std::vector<GridRow> rows_;
    std::unordered_multimap<const CParameter*, int> rowsByParameter_;
    std::unordered_map<const IParameter*, int> rowByEntry_;
};

} // namespace gui
