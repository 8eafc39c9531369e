#include "copy_paste_parameter_entry.h"

#include "grid_row_map.h"
#include "project_drive_folder.h"

namespace gui {
namespace {

// The type of the meter a parameter belongs to in the open project; empty
// when there is none.
std::string deviceTypeOf(const IParameter& parameter)
{
    const CProjectDriveFolder* meter = meterOf(parameter.getParameter());
    return meter == nullptr ? std::string() : meter->getDeviceType();
}

} // namespace

CCopyPasteParameterEntry::CCopyPasteParameterEntry(const IParameter& parameter)
    : parameter_(*parameter.clone()), source_(&parameter.getParameter()),
      sourceAlive_(parameter.getParameter().lifetimeToken()), sourceDeviceType_(deviceTypeOf(parameter))
{
}

} // namespace gui
