#include "copy_paste_parameter_entry.h"

namespace gui {

CCopyPasteParameterEntry::CCopyPasteParameterEntry(const IParameter& parameter)
    : parameter_(*parameter.clone()), source_(&parameter.getParameter()),
      sourceAlive_(parameter.getParameter().lifetimeToken())
{
}

} // namespace gui
