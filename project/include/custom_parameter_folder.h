#pragma once

#include "project_parameter_folder.h"

namespace gui {

class CCopyPasteParameterContainer;
class CCopyPasteParameterEntry;

/// A parameter folder the user makes below a device folder (or another
/// custom folder) and fills by pasting rows copied from other parameter
/// folders, of one meter or several.
///
/// Record: as the project parameter folder's, with the class name
/// "CCustomParameterFolder" and without the filter-active field. A custom
/// folder keeps its stored name.
class CCustomParameterFolder : public CProjectParameterFolder {
public:
    static constexpr const char* kClassName = "CCustomParameterFolder";

    CCustomParameterFolder() = default;

    std::string_view getClassName() const override { return kClassName; }

    /// Sets the parent; below a device folder the columns become that
    /// device's default columns. Without a device folder above, the folder
    /// keeps its columns.
    void setParent(IFolder* parent) override;

    /// Pastes the clipboard's parameter rows. A row's setups go to the
    /// folder's entry of the very parameter it was copied from (its own
    /// meter, whatever that meter's driver and address); without one, to the
    /// entry of that "ID" of the device folder above, which a new proxy
    /// (alias: that device folder) provides when missing (tryPasteSetupValues). A clipboard
    /// that holds no parameter container pastes nothing. A refused value, or
    /// another error (a parameter that cannot be found), stops the paste; the
    /// proxies added and the values pasted before it stay, and the outcome
    /// says so.
    ParameterPasteOutcome pasteClipboardValues() override;

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;
    /// visitCustomParameterFolder.
    void accept(IFolderVisitor& visitor) override;
    /// The table of ID, Name and "Setup 1" of every parameter, hidden ones
    /// too, whatever the row filter (see printParameterFolder).
    void printReport(CEasyReport& report, bool firstDevice) override;

private:
    void pasteEntries(CCopyPasteParameterContainer& container, ParameterPasteOutcome& outcome);
    // True when a reachable row belongs to another meter than the one above
    // the folder (or the folder is above none): its report names each
    // row's meter.
    bool holdsRowsOfOtherMeters();
    // Records in `outcome` the first entry copied from a meter of another
    // type than `device`, the meter the values go to.
    static void noteForeignDeviceType(const CCopyPasteParameterEntry& entry, const CProjectDriveFolder* device,
                                      ParameterPasteOutcome& outcome);
};

} // namespace gui
