// The grids that are open, and the cells whose texts follow another
// parameter's value: after an edit they show the new texts at once.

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

bool CParameterFolderWindow::rowFollowsAParameter(int row) const
{
    IParameter* entry = rows_.entryOf(row);
    if (entry == nullptr)
        return false;
    const std::locale loc = applicationLocale();
    const int columns = std::min(columnCount(), static_cast<int>(columnProperties_.size()));
    for (int column = kFirstValueColumn; column < columns; ++column) {
        try {
            const IPropertyValue* value = entry->getProperty(columnProperties_[column], loc).peekValue();
            if (value != nullptr && refersToAParameter(*value))
                return true;
        } catch (const std::exception&) {
            // A column the parameter has no property for shows nothing.
        }
    }
    return false;
}

void CParameterFolderWindow::refillValueCells(int row)
{
    for (int column = kFirstValueColumn; column < columnCount(); ++column)
        refillCell(row, column);
}

void CParameterFolderWindow::refillCellsFollowing(const CParameterFolderWindow& editingGrid, const CParameter& edited)
{
    for (CParameterFolderWindow* grid : openGrids()) {
        // A grid that let go of its folder may hold rows of entries that are
        // gone.
        if (grid->getFolder() == nullptr)
            continue;
        for (int row = 1; row <= grid->rows_.rowCount(); ++row) {
            // The edited cells of the editing grid already show the edit,
            // in its colours.
            const bool editedRow = grid->rows_.parameterOf(row) == &edited;
            if ((editedRow && grid != &editingGrid) || (!editedRow && grid->rowFollowsAParameter(row)))
                grid->refillValueCells(row);
        }
    }
}

} // namespace gui
