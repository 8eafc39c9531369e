/*
 * Keeps one column's caption, property name and visibility, and writes and reads them as three
 * fields in that fixed order.
 */
#include "column.h"

#include <utility>

#include "record_io.h"

namespace gui {
namespace {

constexpr const char* kOwner = "CColumn";

} // namespace

CColumn::CColumn(std::string caption, std::string propertyName)
    : caption_(std::move(caption)), propertyName_(std::move(propertyName))
{
}

void CColumn::store(std::ostream& os, std::locale /*loc*/)
{
    writeField(os, caption_);
    writeField(os, propertyName_);
    writeBoolField(os, visible_);
}

void CColumn::load(std::istream& is, std::locale /*loc*/)
{
    // All fields are read into locals first, so an exception part way leaves the column unchanged.
    std::string caption = readField(is, kOwner);
    std::string propertyName = readField(is, kOwner);
    const bool visible = readBoolField(is, kOwner);
    caption_ = std::move(caption);
    propertyName_ = std::move(propertyName);
    visible_ = visible;
}

} // namespace gui
