#include "command_update.h"

#include <utility>

namespace gui {
namespace {

std::function<void()>& commandUpdateHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void requestCommandUpdate()
{
    // A copy, so a hook that replaces itself does not destroy the running call.
    const std::function<void()> hook = commandUpdateHook();
    if (hook)
        hook();
}

void setCommandUpdateHook(std::function<void()> hook)
{
    commandUpdateHook() = std::move(hook);
}

} // namespace gui
