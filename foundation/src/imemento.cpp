/*
 * Base bodies for store and load, which hand over to purecallHandler.
 */
#include "imemento.h"

#include "purecall_handler.h"

namespace gui {

void IMemento::store(std::ostream&, std::locale)
{
    purecallHandler();
}

void IMemento::load(std::istream&, std::locale)
{
    purecallHandler();
}

} // namespace gui
