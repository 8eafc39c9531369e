/*
 * Holds one program-wide accessor and calls it anew on each lookup. The result is null when no
 * accessor is installed or when it throws a std::exception, so callers test just the pointer.
 */
#include "persona_manager_access.h"

#include <exception>
#include <utility>

namespace gui {
namespace {

PersonaManagerAccessor& installedAccessor()
{
    static PersonaManagerAccessor accessor;
    return accessor;
}

} // namespace

void setPersonaManagerAccessor(PersonaManagerAccessor accessor)
{
    installedAccessor() = std::move(accessor);
}

const persona::CFlowMeterPersonaManager* findPersonaManager()
{
    const PersonaManagerAccessor& accessor = installedAccessor();
    if (!accessor)
        return nullptr;
    try {
        return &accessor();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace gui
