#include "selected_cell_requests.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <list>

#include "application_locale.h"
#include "ifolder.h"
#include "parameter.h"
#include "project_drive_folder.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr int kFirstValueColumn = 2;
constexpr int kRtuDriverId = 0; // any other driver is the infrared link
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

/// The meters of requested rows, each once in the order of its first row.
/// Consecutive requests mostly name one parameter (several setups), so the
/// last parameter's meter is kept to spare a lookup of the tree.
class RequestedMeters {
public:
    void add(CParameter& parameter)
    {
        if (&parameter == lastParameter_)
            return;
        lastParameter_ = &parameter;
        CProjectDriveFolder* meter = meterOf(parameter);
        if (meter != nullptr && std::find(meters_.begin(), meters_.end(), meter) == meters_.end())
            meters_.push_back(meter);
    }
    std::vector<CProjectDriveFolder*> take() { return std::move(meters_); }

private:
    const CParameter* lastParameter_ = nullptr;
    std::vector<CProjectDriveFolder*> meters_;
};

bool shareDriverAndAddress(const CProjectDriveFolder& first, const CProjectDriveFolder& second)
{
    return first.getDriverId() == second.getDriverId() && first.getDeviceAddress() == second.getDeviceAddress();
}

/// "A" and "C", or "A", "C" and "D": the meters by name, or by path when
/// two of them have one name (in different folders).
std::string meterList(const std::vector<const CProjectDriveFolder*>& meters)
{
    bool namesDiffer = true;
    for (std::size_t i = 0; i < meters.size(); ++i)
        for (std::size_t j = i + 1; j < meters.size(); ++j)
            namesDiffer = namesDiffer && meters[i]->getName() != meters[j]->getName();
    std::string list;
    for (std::size_t i = 0; i < meters.size(); ++i) {
        if (i > 0)
            list += i + 1 == meters.size() ? " and " : ", ";
        list += "\"" + (namesDiffer ? meters[i]->getName() : IFolder::getPath(meters[i])) + "\"";
    }
    return list;
}

/// `pattern` with each "%s" and "%d" replaced by the next of `fills`.
std::string fillIn(std::string pattern, const std::vector<std::string>& fills)
{
    std::size_t at = 0;
    for (const std::string& fill : fills) {
        at = pattern.find('%', at);
        if (at == std::string::npos || at + 1 >= pattern.size())
            break;
        pattern.replace(at, 2, fill);
        at += fill.size();
    }
    return pattern;
}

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
    RequestedMeters meters;
    for (const int row : selection.rows) {
        CParameter* parameter = rows.parameterOf(row);
        if (parameter == nullptr)
            continue;
        for (std::size_t i = 0; i < selection.columns.size(); ++i) {
            if (setups[i] == 0 || !cellCounts(grid, selection, row, selection.columns[i]))
                continue;
            if (rules.readOption == 0) {
                if (factoryDefaultRead(*parameter) == 0) {
                    result.requests.emplace_back(*parameter, 0);
                    meters.add(*parameter);
                }
            } else if (!rules.readsWriteOnly && parameter->getAccess() == CParameter::kWriteOnly) {
                ++result.writeOnlyNotRead;
            } else {
                result.requests.emplace_back(*parameter, setups[i]);
                meters.add(*parameter);
            }
        }
    }
    result.meters = meters.take();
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

std::string sharedAddressRefusal(const std::vector<CProjectDriveFolder*>& meters, SelectedTransfer transfer)
{
    for (std::size_t i = 0; i < meters.size(); ++i) {
        std::vector<const CProjectDriveFolder*> sharing{meters[i]};
        for (std::size_t j = i + 1; j < meters.size(); ++j)
            if (shareDriverAndAddress(*meters[i], *meters[j]))
                sharing.push_back(meters[j]);
        if (sharing.size() < 2)
            continue;
        const unsigned int text =
            transfer == SelectedTransfer::Read ? str::kSharedAddressRead : str::kSharedAddressWrite;
        const unsigned int link = meters[i]->getDriverId() == kRtuDriverId ? str::kRtuLinkName : str::kInfraredLinkName;
        return fillIn(loadResourceString(text),
                      {meterList(sharing), std::to_string(meters[i]->getDeviceAddress()), loadResourceString(link)});
    }
    return {};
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
