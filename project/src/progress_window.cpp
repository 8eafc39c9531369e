#include "progress_window.h"

#include <utility>

namespace gui {

namespace {

ProgressWindowFactory& installedFactory()
{
    static ProgressWindowFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<IProgressWindow> makeProgressWindow()
{
    const ProgressWindowFactory& factory = installedFactory();
    if (!factory)
        return nullptr;
    return factory();
}

void setProgressWindowFactory(ProgressWindowFactory factory)
{
    installedFactory() = std::move(factory);
}

} // namespace gui
