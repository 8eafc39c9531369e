#pragma once

#include <memory>
#include <string>

namespace gui {

/// The per-user settings of the program: named values grouped in sections
/// (for example section "Pirnet Settings", key "BaudRate"). The program keeps
/// them in its settings file; tests use an in-memory store.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    /// The integer stored under section and key, or defaultValue when there is
    /// none or the stored text is not an integer.
    virtual int getProfileInt(const std::string& section, const std::string& key, int defaultValue) const = 0;
    /// Stores an integer under section and key; false when it could not be stored.
    virtual bool writeProfileInt(const std::string& section, const std::string& key, int value) = 0;

    /// The text stored under section and key, or defaultValue when there is none.
    virtual std::string getProfileString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue) const = 0;
    /// Stores a text under section and key; false when it could not be stored.
    virtual bool writeProfileString(const std::string& section, const std::string& key, const std::string& value) = 0;
};

/// The integer a stored text holds: the whole text must be a decimal integer
/// that fits an int, else defaultValue. Every store reads integers this way.
int profileIntFromText(const std::string& text, int defaultValue);

/// The settings store the program uses: the one installed with
/// setSettingsStore, or an empty in-memory store when none was installed.
std::shared_ptr<ISettingsStore> settingsStore();

/// Installs the program's settings store (the application does this at
/// start-up, tests install their own); a null pointer puts back a fresh,
/// empty in-memory store.
void setSettingsStore(std::shared_ptr<ISettingsStore> store);

} // namespace gui
