/*
 * Adapts showMessage to the two callback types; the lambdas capture nothing, so they may outlive
 * whoever asked for them.
 */
#include "message_callbacks.h"

#include "message_service.h"

namespace gui {

comm::MessageBoxCallback errorBoxCallback()
{
    return [](const std::string& text, const std::string& caption) {
        showMessage(text, MessageIcon::Error, MessageButtons::Ok, caption);
    };
}

comm::MessageCallback userMessageCallback()
{
    return [](const std::string& text) { showMessage(text); };
}

} // namespace gui
