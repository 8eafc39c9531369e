#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QTableWidget;

namespace gui {

class CProjectDriveFolder;
class IFolder;

/// "Device Aliases": every meter below a folder in one grid, with its number,
/// name, driver ("MODBUS" for the serial line, "MODBUS_IRDA" for infrared),
/// bus address and path below the root; driver and address are chosen in
/// drop-down cells. OK gives each meter the chosen address, and the
/// driver id 0 when "MODBUS" is chosen (any other driver leaves the id), then
/// binds every parameter of the meter to them. A driver or address cell
/// without a choice leaves that setting as it was. Cancel changes nothing.
class CDrivesAliasesDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kNumberColumn = 0;
    static constexpr int kNameColumn = 1;
    static constexpr int kDriverColumn = 2;
    static constexpr int kAddressColumn = 3;
    static constexpr int kPathColumn = 4;

    explicit CDrivesAliasesDlg(IFolder& root, QWidget* pParent = nullptr);

    void accept() override;

    /// Whether the last OK changed a meter's address or driver id.
    bool hasChanged() const { return m_changed; }
    QTableWidget* grid() const { return m_pGrid; }

    /// Appends `folder` when it is exactly a project device folder, then the
    /// same for every child in order (also below device folders).
    static void collectDeviceFolders(std::vector<CProjectDriveFolder*>& folders, IFolder& folder);
    /// "0" to "126".
    static std::vector<std::string> getAddressNames();
    /// "DP1", "KW1", "MODBUS", "MODBUS_IRDA".
    static std::vector<std::string> getDriverNames();

private:
    void fillGrid();
    void fillRow(int row, CProjectDriveFolder& folder);
    bool applyRow(int row, CProjectDriveFolder& folder);

    QTableWidget* m_pGrid = nullptr;
    std::vector<CProjectDriveFolder*> m_folders;
    bool m_changed = false;
};

/// The document's "Show Device Aliases": runs the dialog over `root`,
/// modal, and marks the document modified when OK changed an address or a
/// driver. Returns whether it did.
bool runDeviceAliasesDialog(IFolder& root, QWidget* pParent = nullptr);

} // namespace gui
