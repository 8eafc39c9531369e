#include "imessage.h"

#include "purecall_handler.h"

namespace gui {

const std::type_info* IMessage::getSender() const
{
    // No value is returned here, so purecallHandler must not return.
    purecallHandler();
}

} // namespace gui
