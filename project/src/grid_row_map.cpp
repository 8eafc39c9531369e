/*
 * Keeps the rows of a grid together with lookups from entry and from parameter back to row number.
 * Rows are numbered from 1 in the order addRow is called, and clear empties the list and both
 * lookups together so they cannot disagree. Each parameter pointer is stored beside a weak
 * lifetime token, which is checked before the pointer is handed out.
 */
#include "grid_row_map.h"

#include <algorithm>
#include <exception>
#include <string>

#include "application_locale.h"
#include "parameter.h"
#include "project_drive_folder.h"
#include "proxy_folder_tree.h"

namespace gui {

CParameter* reachableParameter(IParameter& entry)
{
    // A failed lookup becomes null, which addRow accepts as a row without a parameter.
    try {
        return &entry.getParameter();
    } catch (const std::exception&) {
        return nullptr;
    }
}

CProjectDriveFolder* meterOf(const CParameter& parameter)
{
    IProxyFolderTree* tree = getProxyFolderTree();
    const CProperty* alias = parameter.findProperty("DRIVE ALIAS");
    if (tree == nullptr || alias == nullptr)
        return nullptr;
    // The tree throws when the alias matches no folder; that ends as null, just like a folder of
    // another class.
    try {
        return dynamic_cast<CProjectDriveFolder*>(tree->findDeviceFolder(alias->getString()));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void CGridRowMap::clear()
{
    rows_.clear();
    rowsByParameter_.clear();
    rowByEntry_.clear();
}

void CGridRowMap::addRow(std::size_t entryIndex, IParameter& entry, CParameter* parameter)
{
    rows_.push_back(GridRow{entryIndex, &entry, parameter,
                            parameter != nullptr ? parameter->lifetimeToken() : std::weak_ptr<void>()});
    // Taken after the push, so the count is the new row's own number: the first row gets 1.
    const int gridRow = rowCount();
    rowByEntry_.emplace(&entry, gridRow);
    if (parameter != nullptr)
        rowsByParameter_.emplace(parameter, gridRow);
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

std::vector<int> CGridRowMap::rowsShowing(const CParameter& parameter) const
{
    std::vector<int> found;
    // The lookup compares addresses only, so a new parameter at a dead one's address could match
    // old rows; the token check below drops those.
    const auto [first, last] = rowsByParameter_.equal_range(&parameter);
    for (auto it = first; it != last; ++it) {
        if (parameterOf(it->second) != nullptr)
            found.push_back(it->second);
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace gui
