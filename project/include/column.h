#pragma once

#include <istream>
#include <locale>
#include <ostream>
#include <string>

#include "imemento.h"

namespace gui {

/// One column of a parameter grid: the header caption, the name of the
/// parameter property whose text fills the column's cells (such as
/// "Setup 1"), and whether the column is shown.
///
/// Record: caption TAB, property name TAB, shown flag ("1" or "0") TAB.
class CColumn : public IMemento {
public:
    /// Both texts empty, hidden.
    CColumn() = default;
    /// Hidden until setVisible(true).
    CColumn(std::string caption, std::string propertyName);
    CColumn(const CColumn&) = default;
    CColumn& operator=(const CColumn&) = default;
    ~CColumn() override = default;

    void store(std::ostream& os, std::locale loc) override;
    /// Reads a caption and a property name of any length up to their TABs
    /// (1 MiB cap) and the flag; a damaged record throws std::runtime_error
    /// "CColumn::load -- <reason>" and leaves the column as it was.
    void load(std::istream& is, std::locale loc) override;

    std::string getCaption() const { return caption_; }
    std::string getPropertyName() const { return propertyName_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

private:
    bool visible_ = false;
    std::string caption_;
    std::string propertyName_;
};

} // namespace gui
