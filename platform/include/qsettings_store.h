#pragma once

#include <memory>
#include <string>

#include "settings_store.h"

namespace gui {

/// The program's per-user settings in the settings file of organisation and
/// application "Calvora": one group per section, one value per key.
///
/// A write returns at once: the value is read back from memory until a
/// writer thread of the file (one per file in the process, shared by every
/// store of it) has put it into the file, so no caller waits for the disk.
/// The file itself is only ever replaced whole (written beside it, synced,
/// renamed over it): a program that dies leaves the old or the new file.
/// Reads of values not waiting to be written open the file afresh, so a
/// store sees what another store or program wrote. When the last store of a
/// file goes, what waits is written first. Any thread may use it.
class CQSettingsStore : public ISettingsStore {
public:
    CQSettingsStore(std::string organisation = "Calvora", std::string application = "Calvora");

    int getProfileInt(const std::string& section, const std::string& key, int defaultValue) const override;
    /// Always true: the value is kept and goes to the file in the background.
    bool writeProfileInt(const std::string& section, const std::string& key, int value) override;
    std::string getProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const override;
    /// Always true: the value is kept and goes to the file in the background.
    bool writeProfileString(const std::string& section, const std::string& key, const std::string& value) override;

    /// Waits until every value this process wrote to the file is in it;
    /// false when a write of the file failed since the last flush.
    bool flush();

private:
    class CFileWriter;

    std::string organisation_;
    std::string application_;
    std::shared_ptr<CFileWriter> writer_;
};

} // namespace gui
