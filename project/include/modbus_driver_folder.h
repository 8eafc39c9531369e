#pragma once

#include "ifolder.h"

namespace gui {

/// The folder that stands for the Modbus RTU bus. A project gets one only
/// from its project file; no command creates it.
///
/// Here: the folder and its record. Its context-menu commands (Scan Network,
/// Configure Driver), the driver it works with and the receipt of scan
/// results are not built yet; until then its command target is a
/// CNullCommandHandler.
///
/// Record: "CModbusDriverFolder", name, expanded flag, each followed by a
/// TAB.
class CModbusDriverFolder : public IFolder {
public:
    static constexpr const char* kClassName = "CModbusDriverFolder";

    CModbusDriverFolder();

    FolderIconIds getIconIds() const override { return {400, 399}; }
    std::string_view getClassName() const override { return kClassName; }

    void store(std::ostream& os, std::locale loc) override;
    /// Reads the record into the folder; a truncated or malformed one throws
    /// std::runtime_error "CModbusDriverFolder::load -- <reason>" and changes
    /// nothing. The children are left alone.
    void load(std::istream& is, std::locale loc) override;

    /// Accepts exactly a CModbusDriverFolder, else std::logic_error
    /// "CModbusDriverFolder::shallowCopy -- Invalid folder type argument".
    void shallowCopy(const IFolder& source) override;
    /// visitModbusDriverFolder.
    void accept(IFolderVisitor& visitor) override;
};

} // namespace gui
