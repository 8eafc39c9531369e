/*
 * Supplies progress windows from two places: a window handed over earlier is given out first, and
 * otherwise the installed factory makes one. Without either the result is null. Setting a factory
 * or handing over another window destroys one still waiting.
 */
#include "progress_window.h"

#include <utility>

namespace gui {

namespace {

ProgressWindowFactory& installedFactory()
{
    static ProgressWindowFactory factory;
    return factory;
}

std::unique_ptr<IProgressWindow>& handedOverWindow()
{
    static std::unique_ptr<IProgressWindow> window;
    return window;
}

} // namespace

std::unique_ptr<IProgressWindow> makeProgressWindow()
{
    // Moving empties the slot, so the window is given out once.
    if (handedOverWindow())
        return std::move(handedOverWindow());
    const ProgressWindowFactory& factory = installedFactory();
    if (!factory)
        return nullptr;
    return factory();
}

void setProgressWindowFactory(ProgressWindowFactory factory)
{
    dropHandedOverProgressWindow();
    installedFactory() = std::move(factory);
}

void handOverProgressWindow(std::unique_ptr<IProgressWindow> window)
{
    dropHandedOverProgressWindow();
    handedOverWindow() = std::move(window);
}

void dropHandedOverProgressWindow()
{
    // Moved out first: deleting a window may run code that asks for one.
    const std::unique_ptr<IProgressWindow> dropped = std::move(handedOverWindow());
}

} // namespace gui
