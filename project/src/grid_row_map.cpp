#include "grid_row_map.h"

#include <algorithm>
#include <exception>
#include <string>

#include "application_locale.h"
#include "number_text.h"
#include "parameter.h"
#include "project_drive_folder.h"
#include "proxy_folder_tree.h"

namespace gui {

ParameterKey parameterKeyOf(CParameter& parameter)
{
    const std::string id = parameter.getProperty("ID", applicationLocale()).getString();
    const auto point = id.find('.');
    return ParameterKey{parameter.getDriverId(), parameter.getDeviceAddress(), textToInt(id),
                        point == std::string::npos ? 0 : textToInt(std::string_view(id).substr(point + 1))};
}

CParameter* reachableParameter(IParameter& entry)
{
    try {
        return &entry.getParameter();
    } catch (const std::exception&) {
        return nullptr;
    }
}

CProjectDriveFolder* meterOf(CParameter& parameter)
{
    IProxyFolderTree* tree = getProxyFolderTree();
    if (tree == nullptr)
        return nullptr;
    try {
        const std::string alias = parameter.getProperty("DRIVE ALIAS", applicationLocale()).getString();
        return dynamic_cast<CProjectDriveFolder*>(tree->findDeviceFolder(alias));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void CGridRowMap::clear()
{
    rows_.clear();
    rowsByKey_.clear();
    rowByEntry_.clear();
}

void CGridRowMap::addRow(std::size_t entryIndex, IParameter& entry, CParameter* parameter)
{
    rows_.push_back(GridRow{entryIndex, &entry, parameter,
                            parameter != nullptr ? parameter->lifetimeToken() : std::weak_ptr<void>()});
    const int gridRow = rowCount();
    rowByEntry_.emplace(&entry, gridRow);
    if (parameter == nullptr)
        return;
    try {
        rowsByKey_.emplace(parameterKeyOf(*parameter), gridRow);
    } catch (const std::exception&) {
        // A parameter without an "ID" is never named by a response.
    }
}

const GridRow* CGridRowMap::row(int gridRow) const
{
    if (gridRow < 1 || gridRow > rowCount())
        return nullptr;
    return &rows_[static_cast<std::size_t>(gridRow - 1)];
}

IParameter* CGridRowMap::entryOf(int gridRow) const
{
    const GridRow* found = row(gridRow);
    return found == nullptr ? nullptr : found->entry;
}

CParameter* CGridRowMap::parameterOf(int gridRow) const
{
    const GridRow* found = row(gridRow);
    return found == nullptr || found->parameterAlive.expired() ? nullptr : found->parameter;
}

int CGridRowMap::rowOf(const IParameter* entry) const
{
    const auto found = rowByEntry_.find(entry);
    return found == rowByEntry_.end() ? -1 : found->second;
}

std::vector<int> CGridRowMap::rowsOf(const ParameterKey& key) const
{
    std::vector<int> found;
    const auto [first, last] = rowsByKey_.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (parameterOf(it->second) != nullptr)
            found.push_back(it->second);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::size_t ParameterKeyHash::operator()(const ParameterKey& key) const noexcept
{
    std::size_t hash = std::hash<int>()(key.parameterNumber);
    for (const int part : {key.subIndex, key.deviceAddress, key.driverId})
        hash = hash * 1000003u ^ std::hash<int>()(part);
    return hash;
}

} // namespace gui
