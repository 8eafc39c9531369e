/*
 * Shows the device folders found below a root in a grid and writes the chosen addresses and
 * drivers back on OK. The constructor collects the folders once, and from then on grid row n
 * stands for m_folders[n]. The folders are held by plain pointer, so they must stay alive while
 * the dialog is in use, and the rows must keep their order. accept runs applyRow over the rows and
 * gathers whether a setting changed, which runDeviceAliasesDialog uses to decide about marking the
 * document.
 */
#include "drives_aliases_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "document_modified.h"
#include "ifolder.h"
#include "project_drive_folder.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr const char* kModbusDriver = "MODBUS";
constexpr const char* kInfraredDriver = "MODBUS_IRDA";
constexpr int kModbusDriverId = 0;
constexpr int kInfraredDriverId = 1;
// The leading "\root\" of a path, which the grid leaves off.
constexpr int kRootPrefixLength = 6;

QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The driver cell of a device: its driver's name; empty for an id no
// driver has.
QString driverNameOf(int driverId)
{
    switch (driverId) {
    case kModbusDriverId:
        return kModbusDriver;
    case kInfraredDriverId:
        return kInfraredDriver;
    default:
        return {};
    }
}

// A text that is not among the names gives index -1, so the cell shows no choice instead of the
// first entry. An address of 200, for example, is not in "0" to "126": its cell stays blank, and
// applyRow then leaves the 200 alone.
QComboBox* comboOf(const std::vector<std::string>& names, const QString& current)
{
    auto* combo = new QComboBox;
    for (const auto& name : names)
        combo->addItem(QString::fromStdString(name));
    combo->setCurrentIndex(combo->findText(current));
    return combo;
}

} // namespace

CDrivesAliasesDlg::CDrivesAliasesDlg(IFolder& root, QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle("Device Aliases");
    // The folders must be collected before fillGrid, which takes its row count from them.
    collectDeviceFolders(m_folders, root);
    m_pGrid = new QTableWidget(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pGrid);
    layout->addWidget(buttons);
    fillGrid();
    resize(600, 320);
}

void CDrivesAliasesDlg::fillGrid()
{
    m_pGrid->setColumnCount(5);
    m_pGrid->setRowCount(static_cast<int>(m_folders.size()));
    m_pGrid->verticalHeader()->hide();
    const unsigned int headers[] = {str::kNumberHeader, str::kDeviceNameHeader, str::kDriverNameHeader,
                                    str::kAddressHeader, str::kDevicePathHeader};
    const int widths[] = {50, 110, 120, 60, 230};
    for (int column = 0; column < 5; ++column) {
        m_pGrid->setHorizontalHeaderItem(
            column, new QTableWidgetItem(QString::fromStdString(loadResourceString(headers[column]))));
        m_pGrid->setColumnWidth(column, widths[column]);
    }
    for (int row = 0; row < static_cast<int>(m_folders.size()); ++row)
        fillRow(row, *m_folders[static_cast<std::size_t>(row)]);
}

void CDrivesAliasesDlg::fillRow(int row, CProjectDriveFolder& folder)
{
    m_pGrid->setItem(row, kNumberColumn, readOnlyItem(QString::number(row + 1)));
    m_pGrid->setItem(row, kNameColumn, readOnlyItem(QString::fromStdString(folder.getName())));
    const QString driver = driverNameOf(folder.getDriverId());
    m_pGrid->setCellWidget(row, kDriverColumn, comboOf(getDriverNames(), driver));
    m_pGrid->setCellWidget(row, kAddressColumn, comboOf(getAddressNames(), QString::number(folder.getDeviceAddress())));
    // Cuts the prefix by length alone: "\root\Plant\M1" shows as "Plant\M1", and a path of six
    // characters or fewer shows as empty.
    const std::string path = IFolder::getPath(&folder);
    m_pGrid->setItem(row, kPathColumn,
                     readOnlyItem(QString::fromStdString(
                         path.size() > kRootPrefixLength ? path.substr(kRootPrefixLength) : std::string())));
}

// Each setting is compared with the folder's value before it is written; after the setter the
// difference could no longer be seen. Choosing the value a meter already has therefore does not
// count as a change.
bool CDrivesAliasesDlg::applyRow(int row, CProjectDriveFolder& folder)
{
    bool changed = false;
    // The cast relies on fillRow having put a combo box into this column and the driver column of
    // every row.
    const auto* address = static_cast<QComboBox*>(m_pGrid->cellWidget(row, kAddressColumn));
    if (address->currentIndex() >= 0) {
        const int chosen = address->currentText().toInt();
        changed |= chosen != folder.getDeviceAddress();
        folder.setDeviceAddress(chosen);
    }
    const auto* driver = static_cast<QComboBox*>(m_pGrid->cellWidget(row, kDriverColumn));
    if (driver->currentText().compare(kModbusDriver, Qt::CaseInsensitive) == 0) {
        changed |= folder.getDriverId() != kModbusDriverId;
        folder.setDriverId(kModbusDriverId);
    }
    // Binding comes after both setters so that it works with the new address and driver id. It
    // runs for every row on OK, also for one where nothing changed, and does not affect the
    // returned flag.
    folder.bindParameters(folder.getParameters());
    return changed;
}

void CDrivesAliasesDlg::accept()
{
    // Cleared first so that the flag speaks of this OK alone, not of an earlier one.
    m_changed = false;
    for (int row = 0; row < static_cast<int>(m_folders.size()); ++row)
        m_changed |= applyRow(row, *m_folders[static_cast<std::size_t>(row)]);
    QDialog::accept();
}

void CDrivesAliasesDlg::collectDeviceFolders(std::vector<CProjectDriveFolder*>& folders, IFolder& folder)
{
    // typeid compares the exact type: an object of a class derived from CProjectDriveFolder is not
    // listed itself, though its children are still searched. A dynamic_cast would list it too. A
    // folder is added before its children, which gives the row order of the grid.
    if (typeid(folder) == typeid(CProjectDriveFolder))
        folders.push_back(static_cast<CProjectDriveFolder*>(&folder));
    for (const auto& child : folder.getChildren())
        collectDeviceFolders(folders, *child);
}

std::vector<std::string> CDrivesAliasesDlg::getAddressNames()
{
    std::vector<std::string> names;
    for (int address = 0; address <= 126; ++address)
        names.push_back(std::to_string(address));
    return names;
}

std::vector<std::string> CDrivesAliasesDlg::getDriverNames()
{
    return {"DP1", "KW1", kModbusDriver, kInfraredDriver};
}

bool runDeviceAliasesDialog(IFolder& root, QWidget* pParent)
{
    CDrivesAliasesDlg dialog(root, pParent);
    // An OK that changed nothing returns false like Cancel and leaves the document unmarked.
    if (dialog.exec() != QDialog::Accepted || !dialog.hasChanged())
        return false;
    markDocumentModified();
    return true;
}

} // namespace gui
