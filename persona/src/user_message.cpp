/*
 * Passes the text to the callback, or to standard error when none is set.
 */
#include "user_message.h"

#include <iostream>

namespace persona {

void showUserMessage(const UserMessageCallback& callback, const std::string& text)
{
    if (callback) {
        callback(text);
    } else {
        std::cerr << text << '\n';
    }
}

} // namespace persona
