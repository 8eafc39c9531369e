/*
 * Keeps an ordered list of columns, reached by position or by caption. Position arguments pass
 * through checkIndex, and caption lookups through indexOf. Moving a column or changing its
 * visibility marks the document modified; creating, clearing, assigning and loading do not do so
 * here. A stored list is its column count followed by the column records in order.
 */
#include "column_manager.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "document_modified.h"
#include "record_io.h"

namespace gui {
namespace {

constexpr const char* kOwner = "CColumnManager";

// The shortest column record: two empty texts and a flag, each with its TAB.
constexpr std::size_t kMinColumnRecordBytes = 4;

} // namespace

void CColumnManager::createColumn(const std::string& caption, const std::string& propertyName, bool visible)
{
    CColumn column(caption, propertyName);
    column.setVisible(visible);
    // Captions identify columns, so a second one with the same caption is refused before the list
    // changes.
    if (indexOf(caption) >= 0)
        throw std::logic_error("CColumnManager::createColumn -- Attempt to create a column that already exists");
    columns_.push_back(std::move(column));
}

int CColumnManager::findColumn(const std::string& caption) const
{
    const int index = indexOf(caption);
    // A missing caption throws here, so hideColumn never passes a negative index on as a huge
    // unsigned one.
    if (index < 0)
        throw std::logic_error("CColumnManager::findColumn -- That column does not exist");
    return index;
}

void CColumnManager::getColumn(unsigned index, std::string& caption, std::string& propertyName, bool& visible) const
{
    checkIndex(index, "getColumn");
    const CColumn& column = columns_[index];
    caption = column.getCaption();
    propertyName = column.getPropertyName();
    visible = column.isVisible();
}

int CColumnManager::getColumnCount() const
{
    return static_cast<int>(columns_.size());
}

int CColumnManager::getVisibleColumnCount() const
{
    return static_cast<int>(
        std::count_if(columns_.begin(), columns_.end(), [](const CColumn& column) { return column.isVisible(); }));
}

void CColumnManager::moveColumn(unsigned from, unsigned to)
{
    markDocumentModified();
    checkIndex(from, "moveColumn");
    checkIndex(to, "moveColumn");
    CColumn moved = std::move(columns_[from]);
    columns_.erase(columns_.begin() + from);
    // The target is the column's final position, counted after the removal: moving 0 to 2 in A B C
    // D leaves B C D, then gives B C A D. With the last index as target, the insertion point is
    // the end of the shortened list.
    columns_.insert(columns_.begin() + to, std::move(moved));
}

void CColumnManager::setColumnVisible(unsigned index, bool visible)
{
    markDocumentModified();
    checkIndex(index, "setColumnVisible");
    columns_[index].setVisible(visible);
}

void CColumnManager::hideColumn(const std::string& caption)
{
    setColumnVisible(static_cast<unsigned>(findColumn(caption)), false);
}

void CColumnManager::assign(const CColumnManager& other)
{
    // Without this check, clear would empty the very list that is about to be copied.
    if (&other == this)
        return;
    clear();
    for (const CColumn& column : other.columns_)
        createColumn(column.getCaption(), column.getPropertyName(), column.isVisible());
}

void CColumnManager::clear()
{
    columns_.clear();
}

void CColumnManager::store(std::ostream& os, std::locale loc)
{
    writeUIntField(os, columns_.size());
    for (CColumn& column : columns_)
        column.store(os, loc);
}

void CColumnManager::load(std::istream& is, std::locale loc)
{
    const std::uint32_t count = readCountField(is, kOwner, kMinColumnRecordBytes);
    std::vector<CColumn> loaded;
    for (std::uint32_t i = 0; i < count; ++i) {
        CColumn column;
        column.load(is, loc);
        loaded.push_back(std::move(column));
    }
    // Replaced only once every record was read, so an exception while loading keeps the old
    // columns.
    columns_ = std::move(loaded);
}

void CColumnManager::checkIndex(unsigned index, const char* operation) const
{
    if (index >= columns_.size())
        throw std::out_of_range(std::string("CColumnManager::") + operation + " -- column index " +
                                std::to_string(index) + " is past the last of " + std::to_string(columns_.size()) +
                                " columns");
}

int CColumnManager::indexOf(const std::string& caption) const
{
    // Captions are compared exactly, including case; -1 means that none matches.
    const auto found = std::find_if(columns_.begin(), columns_.end(),
                                    [&caption](const CColumn& column) { return column.getCaption() == caption; });
    return found == columns_.end() ? -1 : static_cast<int>(std::distance(columns_.begin(), found));
}

} // namespace gui
