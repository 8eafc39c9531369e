#include "password_entry.h"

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

} // namespace gui
