#include "selected_cell_requests.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <list>

#include "application_locale.h"
#include "parameter.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr int kFirstValueColumn = 2;
constexpr const char* kCantWrite = "Can't write this parameter : ";

/// The selection read once: rows and columns, and whether it is one cell.
struct Selection {
    std::vector<int> rows;
    std::vector<int> columns;
    bool singleCell = false;

    explicit Selection(const IGridSelection& grid)
        : rows(grid.getSelectedRows()), columns(grid.getSelectedColumns()),
          singleCell(rows.size() == 1 && columns.size() == 1)
    {
    }
};

/// The setup number each selected column's heading names (0: none).
std::vector<int> setupsOfColumns(const IGridSelection& grid, const std::vector<int>& columns)
{
    std::vector<int> setups;
    setups.reserve(columns.size());
    for (const int column : columns)
        setups.push_back(setupOfHeading(grid.getHeadingText(column)));
    return setups;
}

/// Room for a request per selected row and setup column: a request holds a
/// whole parameter, which growing the list would copy again.
void reserveRequests(std::vector<CSetupParameter>& requests, const Selection& selection, const std::vector<int>& setups)
{
    const auto setupColumns =
        static_cast<std::size_t>(std::count_if(setups.begin(), setups.end(), [](int setup) { return setup != 0; }));
    requests.reserve(selection.rows.size() * setupColumns);
}

bool cellCounts(const IGridSelection& grid, const Selection& selection, int row, int column)
{
    return (column >= kFirstValueColumn && grid.isCellSelected(row, column)) || selection.singleCell;
}

int factoryDefaultRead(CParameter& parameter)
{
    try {
        return parameter.getProperty("Factory Default Read", applicationLocale()).getInt();
    } catch (const std::exception&) {
        return 1;
    }
}

std::string idOf(CParameter& parameter)
{
    try {
        return parameter.getProperty("ID", applicationLocale()).getString();
    } catch (const std::exception&) {
        return std::string();
    }
}

// A setup whose value must be read first (shown masked) is never written. A
// setup without a dependency entry (descriptions give one for setup 1 only)
// has nothing to wait for, as the write visitor holds.
bool mustBeReadFirst(const CParameter& parameter, int setup)
{
    const CParameterDependencies* found = parameter.findDependencies(setup);
    return found != nullptr && found->getFlag(0);
}

/// Groups the written cells by meter, in the order of each meter's first
/// row. Rows of one meter mostly follow each other, so the last row's
/// group is kept to spare a lookup of the tree for every row.
class MeterGroups {
public:
    /// The group of the parameter's meter, or null when it has none.
    MeterWrite* groupOf(CParameter& parameter)
    {
        if (&parameter == lastParameter_)
            return last_;
        lastParameter_ = &parameter;
        last_ = nullptr;
        CProjectDriveFolder* meter = meterOf(parameter);
        if (meter == nullptr)
            return nullptr;
        auto found = std::find_if(groups_.begin(), groups_.end(),
                                  [meter](const MeterWrite& group) { return group.meter == meter; });
        if (found == groups_.end()) {
            groups_.push_back(MeterWrite{meter, {}});
            found = std::prev(groups_.end());
        }
        last_ = &*found;
        return last_;
    }
    std::vector<MeterWrite> take()
    {
        return {std::make_move_iterator(groups_.begin()), std::make_move_iterator(groups_.end())};
    }

private:
    const CParameter* lastParameter_ = nullptr;
    MeterWrite* last_ = nullptr;
    // A list: a group's address stays while later groups are added.
    std::list<MeterWrite> groups_;
};

} // namespace

int setupOfHeading(const std::string& heading)
{
    const std::string prefix = loadResourceString(str::kSetupColumn) + " ";
    if (heading.size() != prefix.size() + 1 || heading.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const char digit = heading.back();
    return digit >= '1' && digit <= '4' ? digit - '0' : 0;
}

ReadSelectedRequests readSelectedRequests(const IGridSelection& grid, const CGridRowMap& rows,
                                          const ReadSelectedRules& rules)
{
    const Selection selection(grid);
    const std::vector<int> setups = setupsOfColumns(grid, selection.columns);
    ReadSelectedRequests result;
    reserveRequests(result.requests, selection, setups);
    for (const int row : selection.rows) {
        CParameter* parameter = rows.parameterOf(row);
        if (parameter == nullptr)
            continue;
        for (std::size_t i = 0; i < selection.columns.size(); ++i) {
            if (setups[i] == 0 || !cellCounts(grid, selection, row, selection.columns[i]))
                continue;
            if (rules.readOption == 0) {
                if (factoryDefaultRead(*parameter) == 0)
                    result.requests.emplace_back(*parameter, 0);
            } else if (!rules.readsWriteOnly && parameter->getAccess() == CParameter::kWriteOnly) {
                ++result.writeOnlyNotRead;
            } else {
                result.requests.emplace_back(*parameter, setups[i]);
            }
        }
    }
    return result;
}

WriteSelectedRequests writeSelectedRequests(const IGridSelection& grid, const CGridRowMap& rows)
{
    const Selection selection(grid);
    const std::vector<int> setups = setupsOfColumns(grid, selection.columns);
    WriteSelectedRequests result;
    MeterGroups meters;
    for (const int row : selection.rows) {
        CParameter* parameter = rows.parameterOf(row);
        MeterWrite* group = parameter == nullptr ? nullptr : meters.groupOf(*parameter);
        if (group == nullptr)
            continue;
        if (parameter->getAccess() == CParameter::kReadOnly) {
            result.cantWriteLines.insert(result.cantWriteLines.end(), selection.columns.size(),
                                         kCantWrite + idOf(*parameter));
            continue;
        }
        for (std::size_t i = 0; i < selection.columns.size(); ++i) {
            if (setups[i] == 0 || !cellCounts(grid, selection, row, selection.columns[i]))
                continue;
            if (mustBeReadFirst(*parameter, setups[i]))
                continue;
            group->requests.emplace_back(*parameter, setups[i]);
        }
    }
    result.meters = meters.take();
    return result;
}

std::vector<std::size_t> selectedEntryIndexes(const IGridSelection& grid, const CGridRowMap& rows)
{
    std::vector<std::size_t> indexes;
    for (const int row : grid.getSelectedRows()) {
        if (const GridRow* shown = rows.row(row))
            indexes.push_back(shown->entryIndex);
    }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

} // namespace gui
