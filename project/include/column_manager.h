#pragma once

#include <istream>
#include <locale>
#include <ostream>
#include <string>
#include <vector>

#include "column.h"
#include "imemento.h"

namespace gui {

/// The columns of a parameter folder's grid, in the order the grid shows
/// them. Grid column k is the k-th column whose shown flag is set; hidden
/// columns have no grid column. Captions are the key by which columns are
/// found (exact, case-sensitive); createColumn keeps them distinct, but a
/// loaded record may repeat one, and then every lookup finds the first.
///
/// Changes made through the grid and its dialogs (moveColumn,
/// setColumnVisible, hideColumn) mark the open document modified; building
/// the model (createColumn, assign, clear, load) does not.
///
/// Record: the column count TAB, then each column's record (CColumn) in
/// order. An empty model is "0" TAB.
class CColumnManager : public IMemento {
public:
    CColumnManager() = default;
    CColumnManager(const CColumnManager&) = default;
    CColumnManager& operator=(const CColumnManager&) = default;
    ~CColumnManager() override = default;

    /// Appends a column. A caption that a column already has throws
    /// std::logic_error "CColumnManager::createColumn -- Attempt to create a
    /// column that already exists" and changes nothing.
    void createColumn(const std::string& caption, const std::string& propertyName, bool visible);

    /// Index of the first column with exactly this caption; none throws
    /// std::logic_error "CColumnManager::findColumn -- That column does not
    /// exist".
    int findColumn(const std::string& caption) const;

    /// Copies the fields of the column at `index`; an index at or past the
    /// end throws std::out_of_range.
    void getColumn(unsigned index, std::string& caption, std::string& propertyName, bool& visible) const;

    /// All columns, shown or not.
    int getColumnCount() const;
    /// Columns whose shown flag is set: the grid's column count.
    int getVisibleColumnCount() const;

    /// Marks the document modified, then takes the column at `from` out and
    /// puts it back at position `to` of the shortened sequence (0 to 2 turns
    /// P Q R S into Q R P S). Either index at or past the count throws
    /// std::out_of_range; the sequence is unchanged, the mark already made.
    void moveColumn(unsigned from, unsigned to);

    /// Marks the document modified, then sets the flag. An index at or past
    /// the end throws std::out_of_range after the mark.
    void setColumnVisible(unsigned index, bool visible);

    /// setColumnVisible(findColumn(caption), false): an unknown caption gives
    /// findColumn's std::logic_error before anything is marked.
    void hideColumn(const std::string& caption);

    /// Empties this model, then creates each column of `other` in order. A
    /// caption that `other` holds twice (possible after a load) throws
    /// createColumn's std::logic_error and leaves the columns copied before
    /// it. Assigning a model to itself changes nothing.
    void assign(const CColumnManager& other);

    /// Removes every column.
    void clear();

    void store(std::ostream& os, std::locale loc) override;

    /// Replaces the columns by the record's, without a check for duplicate
    /// captions. Captions and property names of any length up to their TABs
    /// (1 MiB cap) are read. A damaged record (truncated, a malformed count
    /// or flag, a count the rest of the stream cannot hold) throws
    /// std::runtime_error and leaves the model as it was. The record's last
    /// TAB is consumed.
    void load(std::istream& is, std::locale loc) override;

private:
    /// Throws std::out_of_range naming `operation` when `index` is past the end.
    void checkIndex(unsigned index, const char* operation) const;
    /// Index of the first column with the caption, or -1.
    int indexOf(const std::string& caption) const;

    std::vector<CColumn> columns_;
};

} // namespace gui
