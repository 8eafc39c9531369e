// The grids that are open, and the cells whose texts follow another
// parameter's value: after an edit, a read or a paste they show the new
// texts at once.

#include <algorithm>
#include <exception>
#include <vector>

#include "application_locale.h"
#include "parameter.h"
#include "parameter_folder_window.h"
#include "property.h"
#include "value_links.h"

namespace gui {

namespace {

std::vector<CParameterFolderWindow*>& openGrids()
{
    static std::vector<CParameterFolderWindow*> grids;
    return grids;
}

} // namespace

void CParameterFolderWindow::registerOpenGrid(CParameterFolderWindow& grid)
{
    openGrids().push_back(&grid);
}

void CParameterFolderWindow::unregisterOpenGrid(CParameterFolderWindow& grid)
{
    auto& grids = openGrids();
    grids.erase(std::remove(grids.begin(), grids.end(), &grid), grids.end());
}

const std::unordered_multimap<const CParameter*, int>& CParameterFolderWindow::rowsFollowing() const
{
    if (rowsFollowing_)
        return *rowsFollowing_;
    rowsFollowing_.emplace();
    const std::locale loc = applicationLocale();
    const int columns = std::min(columnCount(), static_cast<int>(columnProperties_.size()));
    for (int row = 1; row <= rows_.rowCount(); ++row) {
        IParameter* entry = rows_.entryOf(row);
        if (entry == nullptr || rows_.parameterOf(row) == nullptr)
            continue;
        std::vector<const CParameter*> followed;
        for (int column = kFirstValueColumn; column < columns; ++column) {
            try {
                const IPropertyValue* value = entry->getProperty(columnProperties_[column], loc).peekValue();
                if (value == nullptr)
                    continue;
                for (const CParameter* parameter : followedParameters(*value))
                    if (std::find(followed.begin(), followed.end(), parameter) == followed.end())
                        followed.push_back(parameter);
            } catch (const std::exception&) {
                // A column the parameter has no property for shows nothing.
            }
        }
        for (const CParameter* parameter : followed)
            rowsFollowing_->emplace(parameter, row);
    }
    return *rowsFollowing_;
}

void CParameterFolderWindow::refillValueCells(int row)
{
    for (int column = kFirstValueColumn; column < columnCount(); ++column)
        refillCell(row, column);
}

void CParameterFolderWindow::refillCellsFollowing(const CParameterFolderWindow& changingGrid, const CParameter& changed)
{
    for (CParameterFolderWindow* grid : openGrids()) {
        // A grid that let go of its folder may hold rows of entries that are
        // gone.
        if (grid->getFolder() == nullptr)
            continue;
        // The changing grid's own rows of the parameter already show the
        // change, in its colours.
        const std::vector<int> own = grid->rows_.rowsShowing(changed);
        std::vector<int> rows;
        if (grid != &changingGrid)
            rows = own;
        const auto [first, last] = grid->rowsFollowing().equal_range(&changed);
        for (auto it = first; it != last; ++it)
            if (grid != &changingGrid || std::find(own.begin(), own.end(), it->second) == own.end())
                rows.push_back(it->second);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (const int row : rows)
            grid->refillValueCells(row);
    }
}

void CParameterFolderWindow::refillOtherOpenGrids(const CParameterFolderWindow& changingGrid)
{
    for (CParameterFolderWindow* grid : openGrids()) {
        if (grid == &changingGrid || grid->getFolder() == nullptr)
            continue;
        for (int row = 1; row <= grid->rows_.rowCount(); ++row)
            grid->refillValueCells(row);
    }
}

} // namespace gui
