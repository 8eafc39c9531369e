/*
 * Holds one program-wide pointer to the main frame services, null until it is set, without owning
 * the object.
 */
#include "main_frame_services.h"

namespace gui {
namespace {

IMainFrameServices*& installedServices()
{
    static IMainFrameServices* services = nullptr;
    return services;
}

} // namespace

IMainFrameServices* mainFrameServices()
{
    return installedServices();
}

void setMainFrameServices(IMainFrameServices* services)
{
    installedServices() = services;
}

} // namespace gui
