#include "copy_paste_parameter_container.h"

#include <charconv>
#include <optional>
#include <utility>

#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

// The first grid column that holds values; columns 0 and 1 are ID and Name.
constexpr int kFirstValueColumn = 2;

// The setup number that a heading such as "Setup 2" names, if any.
std::optional<int> setupNumberOf(const std::string& heading)
{
    const std::string marker = loadResourceString(str::kSetupColumn) + " ";
    const std::size_t found = heading.find(marker);
    if (found == std::string::npos)
        return std::nullopt;
    const char* first = heading.data() + found + marker.size();
    const char* last = heading.data() + heading.size();
    int number = 0;
    const auto result = std::from_chars(first, last, number);
    if (result.ec != std::errc() || result.ptr == first)
        return std::nullopt;
    return number;
}

} // namespace

void CCopyPasteParameterContainer::addGridSelection(const IGridSelection& grid, const RowParameter& parameterOfRow)
{
    const std::vector<int> rows = grid.getSelectedRows();
    const std::vector<int> columns = grid.getSelectedColumns();
    const bool singleCell = rows.size() == 1 && columns.size() == 1;
    for (const int row : rows) {
        CParameter* parameter = row == 0 ? nullptr : parameterOfRow(row);
        if (parameter == nullptr)
            continue; // the heading row, or a row whose meter is gone
        CCopyPasteParameterEntry entry(*parameter);
        for (const int column : columns) {
            const bool counted = singleCell || (column >= kFirstValueColumn && grid.isCellSelected(row, column));
            if (!counted)
                continue;
            if (const std::optional<int> setup = setupNumberOf(grid.getHeadingText(column)))
                entry.addSetup(*setup);
        }
        if (!entry.getSetups().empty())
            entries_.push_back(std::move(entry));
    }
}

void CCopyPasteParameterContainer::addEntry(CCopyPasteParameterEntry entry)
{
    entries_.push_back(std::move(entry));
}

} // namespace gui
