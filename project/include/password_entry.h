#pragma once

#include <optional>
#include <string>

namespace gui {

class IPropertyValue;

/// Asks the user for a device password (the password dialog in the program,
/// a script in tests). The entry is never stored by the asker.
class IPasswordEntry {
public:
    virtual ~IPasswordEntry() = default;
    /// The text entered, or nothing when the user cancelled. `maxLength` <= 0
    /// means no limit.
    virtual std::optional<std::string> askPassword(int maxLength) = 0;

protected:
    IPasswordEntry() = default;
    IPasswordEntry(const IPasswordEntry&) = default;
    IPasswordEntry& operator=(const IPasswordEntry&) = default;
};

/// The `maxLength` to ask a password with, for a password parameter whose
/// "Setup 1" holds `held` (null: nothing): the value's longest text, or 0
/// when it has no maximum.
int passwordMaxLength(const IPropertyValue* held);

/// The installed entry (not owned), or null (then a write that needs a
/// password is cancelled).
IPasswordEntry* getPasswordEntry();
void setPasswordEntry(IPasswordEntry* entry);

} // namespace gui
