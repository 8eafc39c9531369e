/*
 * Answers the grid queries of folder code from plain data instead of a real window. The
 * constructor takes the texts and select() marks cells; the const getters work from these two
 * members alone. They are independent: select() does no range check, so a selected cell may lie
 * outside the table, where its text reads as empty.
 */
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grid_selection.h"

namespace project_test {

/// A grid as a table of texts (row 0 the headings) with a set of selected
/// cells, as the parameter grid window presents itself to its folder.
class TableGridSelection : public gui::IGridSelection {
public:
    explicit TableGridSelection(std::vector<std::vector<std::string>> cells) : cells_(std::move(cells)) {}

    void select(int row, int column) { selected_.insert({row, column}); }

    std::vector<int> getSelectedRows() const override
    {
        // The set merges cells of one row and sorts: selecting (2, 1) and (2, 3) gives {2}.
        std::set<int> rows;
        for (const auto& [row, column] : selected_)
            rows.insert(row);
        return {rows.begin(), rows.end()};
    }
    std::vector<int> getSelectedColumns() const override
    {
        std::set<int> columns;
        for (const auto& [row, column] : selected_)
            columns.insert(column);
        return {columns.begin(), columns.end()};
    }
    std::string getCellText(int row, int column) const override
    {
        if (row < 0 || row >= static_cast<int>(cells_.size()) || column < 0 ||
            column >= static_cast<int>(cells_[row].size()))
            return {};
        return cells_[row][column];
    }
    bool isCellSelected(int row, int column) const override { return selected_.count({row, column}) != 0; }
    std::string getHeadingText(int column) const override { return getCellText(0, column); }

private:
    std::vector<std::vector<std::string>> cells_;
    std::set<std::pair<int, int>> selected_;
};

} // namespace project_test
