// The device aliases dialog run by the document's "Show Device Aliases":
// real grid with drop-down cells on the offscreen platform, a project with a
// meter inside a generic folder and one beside it, saved and opened again.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "command_ids.h"
#include "document.h"
#include "document_shell.h"
#include "drives_aliases_dlg.h"
#include "flow_meter_persona_manager.h"
#include "generic_folder.h"
#include "gui_test_helpers.h"
#include "memory_settings_store.h"
#include "message_add_folder.h"
#include "message_create_folder.h"
#include "persona_manager_access.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "scripted_message_service.h"
#include "settings_store.h"

namespace {

// The main window's part of the document: only the aliases dialog is asked.
class AliasesShell : public gui::IDocumentShell {
public:
    // ADD_FAILURE records a failure without leaving the function, so a command routed to the wrong
    // shell call fails the test even though the shell does nothing else.
    void runFileNew() override { ADD_FAILURE() << "File New not expected"; }
    // The dialog is modal, so the document's command returns only after it has closed. That is why
    // the tests arm onNextModal before they send the command.
    void showDeviceAliases(gui::IFolder& root) override { gui::runDeviceAliasesDialog(root); }
    void runNewFlowMeter() override { ADD_FAILURE() << "new flow meter not expected"; }
};

// Gives null when the cell holds no widget or one that is not a combo box; choose checks for that
// before it touches the combo.
QComboBox* comboAt(QTableWidget* grid, int row, int column)
{
    return qobject_cast<QComboBox*>(grid->cellWidget(row, column));
}

// Selects by text, not by position. findText matches the whole text by default, so "MODBUS" does
// not hit "MODBUS_IRDA". A failed ASSERT leaves only this helper; the calling lambda goes on with
// its next line.
void choose(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
}

void clickButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// Each test starts from a new document with two meters at address 5, sends the Show Device Aliases
// command, drives the dialog from an onNextModal callback and then checks the folder tree. The
// callback runs while the command is still inside the dialog, so the bindings are checked after
// the command has returned.
class DeviceAliases : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings, the message service and the persona accessor are installed before the
        // document is created, and TearDown removes them only after the document is gone.
        gui::setSettingsStore(settings);
        gui::setMessageService(messages);
        gui::setPersonaManagerAccessor([this]() -> const persona::CFlowMeterPersonaManager& { return manager; });
        openFreshDocument();
        auto& tree = document->getFolderTree();
        // The group must exist before the next step, which adds a meter under its path.
        tree.notify(gui::CMessageCreateFolder(typeid(DeviceAliases), typeid(gui::CGenericFolder), "\\root\\Project",
                                              "Group", persona::CParameterGroup(-1)));
        addMeter("\\root\\Project\\Group", "Meter", 1);
        addMeter("\\root\\Project", "Other", 0);
        // Building the tree is itself a change to the document. Clearing the flag here makes a
        // later isModified report only what the dialog did.
        document->setModifiedFlag(false);
    }
    void TearDown() override
    {
        document.reset();
        // The accessor captured this fixture and hands out its manager, so it must not stay
        // installed once the fixture is destroyed.
        gui::setPersonaManagerAccessor({});
        gui::setMessageService(nullptr);
        gui::setSettingsStore(nullptr);
        // A test that saved nothing has no such directory; remove_all then removes nothing and
        // reports no error.
        std::filesystem::remove_all(directory);
    }

    void openFreshDocument()
    {
        // Assigning the new document directly would keep the old one alive while the new one is
        // constructed; the reset ends it first.
        document.reset();
        document = std::make_unique<gui::CQuenfoldDoc>();
        document->setShell(&shell);
        document->onNewDocument();
    }

    // The meter gets its persona and address before it enters the tree, and its parameter folders
    // are created last, when it already has a place there. The parent path must name an existing
    // folder.
    void addMeter(const std::string& parentPath, const std::string& name, int driverId)
    {
        auto meter = std::make_unique<gui::CProjectDriveFolder>(driverId);
        meter->setPersona(manager.createPersona(persona::CFlowMeterPersonaDescriptor(
            std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/export_meter.dsc", "", "Sample meter", "None", 7, 0,
            "Ostra Metering", "", 1, 0, 0, 0, 0, 0)));
        meter->setDeviceAddress(5);
        // The reference stays usable after release() has emptied the unique_ptr, because releasing
        // gives up ownership without deleting the meter.
        gui::CProjectDriveFolder& added = *meter;
        document->getFolderTree().notify(gui::CMessageAddFolder(typeid(DeviceAliases), meter.get(), parentPath, name));
        meter.release(); // the parent owns it now
        added.createParameterFolders(typeid(gui::CProjectParameterFolder), document->getFolderTree());
    }

    // The path must exist, since the found folder is dereferenced at once. A folder of another
    // type makes the cast throw std::bad_cast, which ends the test as failed.
    gui::CProjectDriveFolder& meter(const std::string& path)
    {
        return dynamic_cast<gui::CProjectDriveFolder&>(*document->getFolderTree().findFolder(path));
    }

    // Every parameter of the meter carries this driver and address.
    void expectBound(const std::string& path, int driverId, int address)
    {
        gui::CProjectDriveFolder& folder = meter(path);
        EXPECT_EQ(folder.getDriverId(), driverId) << path;
        EXPECT_EQ(folder.getDeviceAddress(), address) << path;
        // Without this check a meter with no parameters would pass, as the loop below would
        // compare nothing.
        ASSERT_FALSE(folder.getParameters().empty());
        for (const auto& parameter : folder.getParameters()) {
            EXPECT_EQ(parameter->getDriverId(), driverId) << path;
            EXPECT_EQ(parameter->getDeviceAddress(), address) << path;
        }
    }

    std::shared_ptr<gui::CMemorySettingsStore> settings = std::make_shared<gui::CMemorySettingsStore>();
    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    persona::CFlowMeterPersonaManager manager;
    // Declared before the document, which is given its address, so the shell is destroyed after
    // it.
    AliasesShell shell;
    std::unique_ptr<gui::CQuenfoldDoc> document;
    // The process id keeps test processes that run at the same time from sharing, and deleting,
    // one directory.
    std::filesystem::path directory =
        std::filesystem::path(CALVORA_BINARY_DIR) / ("aliases-" + std::to_string(::getpid()));
};

// Meter is on the infrared driver (id 1), Other on the serial line (id 0).
TEST_F(DeviceAliases, GridListsEveryMeterWithDriverAddressAndPath)
{
    // Filled inside the callback and compared after the command has returned: five header texts,
    // then five texts for each of the two rows.
    QStringList seen;
    testing_support::onNextModal([&seen](QWidget* dialog) {
        auto* grid = dialog->findChild<QTableWidget*>();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->rowCount(), 2);
        ASSERT_EQ(grid->columnCount(), 5);
        for (int column = 0; column < 5; ++column)
            seen << grid->horizontalHeaderItem(column)->text();
        for (int row = 0; row < 2; ++row)
            seen << grid->item(row, 0)->text() << grid->item(row, 1)->text() << comboAt(grid, row, 2)->currentText()
                 << comboAt(grid, row, 3)->currentText() << grid->item(row, 4)->text();
        EXPECT_EQ(comboAt(grid, 0, 2)->count(), 4);
        // With 127 entries and "126" at index 126, the address texts fit a list that counts from
        // 0.
        EXPECT_EQ(comboAt(grid, 0, 3)->count(), 127);
        EXPECT_EQ(comboAt(grid, 0, 3)->itemText(126), "126");
        EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
        dialog->resize(620, 200);
        EXPECT_FALSE(testing_support::saveScreenshot(dialog, "device_aliases").isEmpty());
        clickButton(dialog, QDialogButtonBox::Cancel);
    });
    ASSERT_TRUE(document->onCommand(gui::cmd::kShowDeviceAliases));

    // The path column leaves out the leading "\root\" and keeps the meter's own name as the last
    // part.
    EXPECT_EQ(seen, (QStringList{"No.", "Device Name", "Driver Name", "Address", "Device Path", //
                                 "1", "Meter", "MODBUS_IRDA", "5", "Project\\Group\\Meter",     //
                                 "2", "Other", "MODBUS", "5", "Project\\Other"}));
    EXPECT_FALSE(document->isModified());
}

// Row 0 is Meter and row 1 is Other. Meter goes from driver 1 and address 5 to driver 0 and
// address 17, while the MODBUS_IRDA chosen for Other is not taken over, so it keeps driver 0 and
// address 5.
TEST_F(DeviceAliases, OkTakesAddressAndModbusDriverMarksModifiedAndSurvivesSaveAndReload)
{
    testing_support::onNextModal([](QWidget* dialog) {
        auto* grid = dialog->findChild<QTableWidget*>();
        ASSERT_NE(grid, nullptr);
        choose(comboAt(grid, 0, 3), "17");
        choose(comboAt(grid, 0, 2), "MODBUS");
        choose(comboAt(grid, 1, 2), "MODBUS_IRDA");
        clickButton(dialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(document->onCommand(gui::cmd::kShowDeviceAliases));

    expectBound("\\root\\Project\\Group\\Meter", 0, 17);
    expectBound("\\root\\Project\\Other", 0, 5);
    EXPECT_TRUE(document->isModified());

    std::filesystem::create_directories(directory);
    const std::string path = (directory / "aliases.qfp").string();
    ASSERT_TRUE(document->onSaveDocument(path));
    // A new document forgets the values in memory, so the checks after opening can only pass on
    // what the file holds.
    openFreshDocument();
    ASSERT_TRUE(document->onOpenDocument(path));
    expectBound("\\root\\Project\\Group\\Meter", 0, 17);
    expectBound("\\root\\Project\\Other", 0, 5);
}

// The grid already shows MODBUS_IRDA for Meter, so this choice alters nothing: OK leaves driver 1
// and address 5, and the document stays unmodified.
TEST_F(DeviceAliases, ModbusIrdaLeavesTheDriverOfAMeterOnAnotherDriver)
{
    testing_support::onNextModal([](QWidget* dialog) {
        auto* grid = dialog->findChild<QTableWidget*>();
        ASSERT_NE(grid, nullptr);
        choose(comboAt(grid, 0, 2), "MODBUS_IRDA");
        clickButton(dialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(document->onCommand(gui::cmd::kShowDeviceAliases));

    expectBound("\\root\\Project\\Group\\Meter", 1, 5);
    EXPECT_FALSE(document->isModified());
}

// The choices for row 0 are the ones that give driver 0 and address 17 when OK is pressed; after
// Cancel the meter still has 1 and 5.
TEST_F(DeviceAliases, CancelAfterChoicesChangesNothing)
{
    testing_support::onNextModal([](QWidget* dialog) {
        auto* grid = dialog->findChild<QTableWidget*>();
        ASSERT_NE(grid, nullptr);
        choose(comboAt(grid, 0, 3), "17");
        choose(comboAt(grid, 0, 2), "MODBUS");
        clickButton(dialog, QDialogButtonBox::Cancel);
    });
    ASSERT_TRUE(document->onCommand(gui::cmd::kShowDeviceAliases));

    EXPECT_EQ(meter("\\root\\Project\\Group\\Meter").getDriverId(), 1);
    EXPECT_EQ(meter("\\root\\Project\\Group\\Meter").getDeviceAddress(), 5);
    EXPECT_FALSE(document->isModified());
}

// Pressing OK is not a change in itself: the modified flag depends on whether a binding really
// became different.
TEST_F(DeviceAliases, OkWithoutAChangeLeavesTheDocumentUnmodified)
{
    testing_support::onNextModal([](QWidget* dialog) { clickButton(dialog, QDialogButtonBox::Ok); });
    ASSERT_TRUE(document->onCommand(gui::cmd::kShowDeviceAliases));

    expectBound("\\root\\Project\\Group\\Meter", 1, 5);
    expectBound("\\root\\Project\\Other", 0, 5);
    EXPECT_FALSE(document->isModified());
}

} // namespace
