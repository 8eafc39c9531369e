/*
 * Keeps one program-wide password entry pointer, null until set and never deleted here, and looks
 * up text length limits.
 */
#include "password_entry.h"

#include "iproperty_value.h"

namespace gui {
namespace {
IPasswordEntry*& installedEntry()
{
    static IPasswordEntry* entry = nullptr;
    return entry;
}
} // namespace

IPasswordEntry* getPasswordEntry()
{
    return installedEntry();
}

void setPasswordEntry(IPasswordEntry* entry)
{
    installedEntry() = entry;
}

int passwordMaxLength(const IPropertyValue* held)
{
    // 0 means either no value or no limit.
    return held == nullptr ? 0 : held->maxTextLength().value_or(0);
}

} // namespace gui
