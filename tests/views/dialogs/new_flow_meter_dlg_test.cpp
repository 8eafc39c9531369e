// The new-meter dialog and its status window, real widgets offscreen, over a
// description directory of invented files: the lists it offers, what OK
// hands to its model, the messages of a missing setting, and properties mode.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "../new_flow_meter_test_support.h"
#include "auto_conf_status_rep_dlg.h"
#include "flow_meter_persona_manager.h"
#include "gui_test_helpers.h"
#include "message_service.h"
#include "new_flow_meter_dlg.h"
#include "project_drive_folder.h"
#include "scripted_message_service.h"

namespace {

using new_meter_test::itemsOf;
using testing_support::onNextModal;

// Builds the text of a meter description. The version is written exactly as given, which lets a
// test use "2.5", and modules must be complete lines, each with its own line end. Without
// optionAlwaysPresent the key is left out, not set to 0.
std::string meterFile(const std::string& version, bool optionAlwaysPresent, const std::string& modules)
{
    return "[fileinfo]\ndeviceclass=flowmeter\ndevicename=Tarvo 60\ncodenumber=3\nmanufacturername=Ostra Flow\n"
           "version=" +
           version + "\n" + (optionAlwaysPresent ? "optionallwayspresent=1\n" : "") + "\n[optionmodules]\n" + modules;
}

// Two files with the same name and code but different versions describe one option module in two
// versions, as the Tarvo Bus files with code 42 do.
std::string moduleFile(const std::string& name, int code, const std::string& version)
{
    return "[fileinfo]\ndeviceclass=optionmodule\ndevicename=" + name + "\ncodenumber=" + std::to_string(code) +
           "\nversion=" + version + "\n";
}

// Each test gets its own description folder, a setting that points to it and a message service
// that records the boxes. The tests run the dialog with exec and work on it from an onNextModal
// callback, so the callback must be armed before exec is called.
class NewFlowMeterDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        // Every box is answered with OK at once, so a message cannot hold up a test, and its text
        // can still be read through shownTexts.
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        // One meter code in three versions, one written "2.5"; 3.01 always has
        // its option module. A text file and a directory are no descriptions.
        folder.write("tarvo60_v201.dsc", meterFile("2.01", false, "m1=tbus_v100.dsc\nm2=tbus_v200.dsc\n"));
        folder.write("tarvo60_v25.dsc", meterFile("2.5", false, "m1=tbus_v100.dsc\n"));
        folder.write("tarvo60_v301.dsc", meterFile("3.01", true, "m1=tbus_v100.dsc\nm2=pbus_v110.dsc\n"));
        folder.write("tbus_v100.dsc", moduleFile("Tarvo Bus", 42, "1.00"));
        folder.write("tbus_v200.dsc", moduleFile("Tarvo Bus", 42, "2.00"));
        folder.write("pbus_v110.dsc", moduleFile("Pexa Link", 43, "1.10"));
        folder.write("notes.txt", "not a description\n");
        std::filesystem::create_directory(folder.path() + "/old");
        // Without the trailing "/", which the dialog adds.
        setting = std::make_unique<new_meter_test::DescriptionsSetting>(folder.path());
    }

    void TearDown() override
    {
        // The setting names the folder, so it is taken back while the folder still exists; the
        // folder goes later, with the fixture's members.
        setting.reset();
        gui::setMessageService(nullptr);
    }

    // Reads the service that is installed now. A test that puts a new one into messages starts
    // again with an empty list.
    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : messages->shown())
            texts.push_back(box.text);
        return texts;
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages;
    new_meter_test::DescriptionFolder folder;
    std::unique_ptr<new_meter_test::DescriptionsSetting> setting;
};

// Walks down the chain of lists: the product version decides the option modules, and the option
// module decides its versions. The last choices, 2.01 with Tarvo Bus 2.00, must reach the model
// and then the descriptor as the matching two files.
TEST_F(NewFlowMeterDlgTest, ListsFollowEachSelectionAndOkTakesTheManualChoice)
{
    // True opens the dialog for a new meter; false, as in the properties tests, makes isNewMode
    // false and shows an existing one.
    gui::CNewFlowMeterDlg dialog(true);
    onNextModal([&](QWidget* modal) {
        gui::CNewFlowMeterDlg& shown = new_meter_test::asDialog(modal);
        EXPECT_EQ(shown.windowTitle(), "New Flow Meter");
        EXPECT_EQ(itemsOf(shown.productTypeCombo()), QStringList{"Tarvo 60"});
        // A version is read as two numbers and shown with a two-digit minor part, so "2.5" becomes
        // "2.05" and stands between 2.01 and 3.01.
        EXPECT_EQ(itemsOf(shown.productVersionCombo()), (QStringList{"2.01", "2.05", "3.01"}));
        // The first version, 2.01, names two Tarvo Bus files. They share code 42 and so give one
        // entry, after the "None" of a meter that may lack the module.
        EXPECT_EQ(itemsOf(shown.optionCombo()), (QStringList{"None", "Tarvo Bus"}));
        EXPECT_EQ(itemsOf(shown.optionVersionCombo()), QStringList{"None"});
        EXPECT_EQ(itemsOf(shown.driverCombo()), QStringList{"Modbus/IrDA"});
        // 247 is the highest address of a single device on a Modbus serial line, and the list
        // starts at 1. The box is off with the IrDA driver, the only one offered here, so the
        // model later reports address 1.
        EXPECT_EQ(shown.busAddressCombo()->count(), 247);
        EXPECT_EQ(shown.busAddressCombo()->currentText(), "1");
        EXPECT_FALSE(shown.busAddressCombo()->isEnabled());

        // Automatic is chosen at first: the four lists are off until Manual.
        EXPECT_TRUE(shown.automaticButton()->isChecked());
        for (QComboBox* combo :
             {shown.productTypeCombo(), shown.productVersionCombo(), shown.optionCombo(), shown.optionVersionCombo()})
            EXPECT_FALSE(combo->isEnabled());
        QTest::mouseClick(shown.manualButton(), Qt::LeftButton);
        for (QComboBox* combo :
             {shown.productTypeCombo(), shown.productVersionCombo(), shown.optionCombo(), shown.optionVersionCombo()})
            EXPECT_TRUE(combo->isEnabled());

        // 3.01 always has its option module: no "None"; each of its modules once.
        QTest::keyClick(shown.productVersionCombo(), Qt::Key_End);
        // The End key takes the last entry, and the lists below it are refilled at once.
        EXPECT_EQ(shown.productVersionCombo()->currentText(), "3.01");
        EXPECT_EQ(itemsOf(shown.optionCombo()), (QStringList{"Tarvo Bus", "Pexa Link"}));
        // Version 3.01 names only tbus_v100.dsc, yet 2.00 is offered too: the versions listed for
        // a module are not limited to the file this meter names.
        EXPECT_EQ(itemsOf(shown.optionVersionCombo()), (QStringList{"1.00", "2.00"}));
        shown.optionCombo()->setCurrentIndex(1);
        EXPECT_EQ(itemsOf(shown.optionVersionCombo()), QStringList{"1.10"});
        QTest::keyClick(shown.productVersionCombo(), Qt::Key_Home);
        // Back at 2.01 the choice of Pexa Link cannot be kept, since that version does not name
        // the module, and "None" is offered again.
        EXPECT_EQ(itemsOf(shown.optionCombo()), (QStringList{"None", "Tarvo Bus"}));
        shown.optionCombo()->setCurrentIndex(shown.optionCombo()->findText("Tarvo Bus"));
        EXPECT_EQ(itemsOf(shown.optionVersionCombo()), (QStringList{"1.00", "2.00"}));
        // One step down goes from 1.00 to 2.00, which is why the descriptor must later name
        // tbus_v200.dsc.
        QTest::keyClick(shown.optionVersionCombo(), Qt::Key_Down);
        testing_support::saveScreenshot(&shown, "new_flow_meter_dlg_manual");

        // OK without a name is refused and the dialog stays.
        new_meter_test::clickButton(&shown, QDialogButtonBox::Ok);
        EXPECT_TRUE(shown.isVisible());
        // Exactly one box so far: opening the dialog and changing the lists showed no message.
        EXPECT_EQ(shownTexts(), std::vector<std::string>{"Name cannot be empty."});
        new_meter_test::nameAndOk(shown, "Line 4");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);

    // The model is read after exec has returned, so it must hold the accepted choices without the
    // dialog being visible.
    const persona::CNewFlowMeterModel& model = dialog.model();
    EXPECT_EQ(model.getName(), "Line 4");
    EXPECT_FALSE(model.isAutomatic());
    EXPECT_TRUE(model.isIrdaDriver());
    EXPECT_EQ(model.getBusAddress(), 1);
    EXPECT_EQ(model.getDeviceName(), "Tarvo 60");
    EXPECT_EQ(model.getDeviceCode(), 3);
    EXPECT_EQ(model.getProductVersionText(), "2.01");
    EXPECT_EQ(model.getOptionModuleName(), "Tarvo Bus");
    EXPECT_EQ(model.getOptionModuleCode(), 42);
    EXPECT_EQ(model.getOptionVersionText(), "2.00");
    const persona::CFlowMeterPersonaDescriptor descriptor = dialog.model().createDescriptor();
    // Asked after createDescriptor, so 0 is the status that building the descriptor left behind.
    EXPECT_EQ(model.getStatus(), 0);
    // The path has one "/" between folder and file although the setting was stored without it.
    EXPECT_EQ(descriptor.getDeviceFile(), folder.path() + "/tarvo60_v201.dsc");
    EXPECT_EQ(descriptor.getOptionModuleFile(), folder.path() + "/tbus_v200.dsc");
}

// The same dialog object is run twice, so the second run starts from the entries that the first
// one accepted.
TEST_F(NewFlowMeterDlgTest, TheDialogKeepsTheEntriesWhenItOpensAgain)
{
    gui::CNewFlowMeterDlg dialog(true);
    onNextModal([&](QWidget* modal) {
        gui::CNewFlowMeterDlg& shown = new_meter_test::asDialog(modal);
        QTest::mouseClick(shown.manualButton(), Qt::LeftButton);
        // From 2.01 one step down is 2.05, the version expected when the dialog opens again.
        QTest::keyClick(shown.productVersionCombo(), Qt::Key_Down);
        new_meter_test::nameAndOk(shown, "Line 5");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    onNextModal([&](QWidget* modal) {
        gui::CNewFlowMeterDlg& shown = new_meter_test::asDialog(modal);
        EXPECT_EQ(shown.nameEdit()->text(), "Line 5");
        EXPECT_TRUE(shown.manualButton()->isChecked());
        EXPECT_EQ(shown.productVersionCombo()->currentText(), "2.05");
        new_meter_test::clickButton(&shown, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The directory was read again, not added to the lists: "2.5" is listed once.
    EXPECT_EQ(itemsOf(dialog.productVersionCombo()), (QStringList{"2.01", "2.05", "3.01"}));
}

// Between two runs of one dialog a version and a new type are added and a version is removed. The
// lists must follow the directory, while the choices made before stay selected where they still
// exist.
TEST_F(NewFlowMeterDlgTest, DescriptionsInstalledWhileTheDialogWasClosedAreOfferedWhenItOpensAgain)
{
    gui::CNewFlowMeterDlg dialog(true);
    onNextModal([&](QWidget* modal) {
        gui::CNewFlowMeterDlg& shown = new_meter_test::asDialog(modal);
        EXPECT_EQ(itemsOf(shown.productTypeCombo()), QStringList{"Tarvo 60"});
        QTest::mouseClick(shown.manualButton(), Qt::LeftButton);
        QTest::keyClick(shown.productVersionCombo(), Qt::Key_End);
        EXPECT_EQ(shown.productVersionCombo()->currentText(), "3.01");
        // Cancel refuses the result but does not clear the selection: 3.01 is expected again in
        // the next run.
        new_meter_test::clickButton(&shown, QDialogButtonBox::Cancel);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Rejected);

    folder.write("tarvo60_v305.dsc", meterFile("3.05", false, "m1=tbus_v100.dsc\n"));
    folder.write("kelmo60_v100.dsc", "[fileinfo]\ndeviceclass=flowmeter\ndevicename=Kelmo 60\ncodenumber=4\n"
                                     "manufacturername=Ostra Flow\nversion=1.00\n");
    // Removes the only file of version 2.05, so that entry has to disappear from the list.
    std::filesystem::remove(folder.path() + "/tarvo60_v25.dsc");
    onNextModal([&](QWidget* modal) {
        gui::CNewFlowMeterDlg& shown = new_meter_test::asDialog(modal);
        // Types come in the order the directory lists the files.
        QStringList types = itemsOf(shown.productTypeCombo());
        // Sorting makes the comparison independent of the directory's order, which differs between
        // file systems.
        types.sort();
        EXPECT_EQ(types, (QStringList{"Kelmo 60", "Tarvo 60"}));
        EXPECT_EQ(shown.productTypeCombo()->currentText(), "Tarvo 60") << "the type chosen before";
        EXPECT_EQ(itemsOf(shown.productVersionCombo()), (QStringList{"2.01", "3.01", "3.05"}));
        // The choice is found again by its value, not its position: 3.01 was at index 2 and is now
        // at index 1, while index 2 holds 3.05.
        EXPECT_EQ(shown.productVersionCombo()->currentText(), "3.01") << "the version chosen before";
        new_meter_test::clickButton(&shown, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

// Runs one dialog per case, each with the setting spoiled in another way, and compares the
// complete list of messages in their order. An absent value gives two messages; an empty one gives
// only the second.
TEST_F(NewFlowMeterDlgTest, AMissingSettingIsSaidAndNothingIsListed)
{
    struct Case {
        const char* what;
        // Changes the stored settings before the dialog is created, starting from the valid
        // setting of SetUp or from what the case before left.
        std::function<void()> arrange;
        std::vector<std::string> messages;
    };
    // The message names the settings file where the folder would be named.
    const std::string noFolder =
        "No device description folder: " + QSettings("VORLUND", "Calvora").fileName().toStdString() +
        " names none (\"DeviceDescriptionsDirectory\" in the group [1.0]).";
    const std::vector<Case> cases = {
        {"no group",
         [] { QSettings("VORLUND", "Calvora").remove("1.0"); },
         {noFolder, "No device description installed"}},
        {"no value",
         [] {
             QSettings settings("VORLUND", "Calvora");
             settings.remove("1.0");
             // QSettings has no empty groups, so another value is needed to make the group exist
             // without the folder's key.
             settings.setValue("1.0/SomethingElse", 1);
         },
         {noFolder, "No device description installed"}},
        // An empty directory is no directory: the current one is not listed.
        {"empty value", [] { new_meter_test::DescriptionsSetting::set(""); }, {"No device description installed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new service for each case, so the messages of earlier cases are not counted in this
        // one.
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        c.arrange();
        gui::CNewFlowMeterDlg dialog(true);
        onNextModal([&](QWidget* modal) {
            gui::CNewFlowMeterDlg& shown = new_meter_test::asDialog(modal);
            EXPECT_EQ(shown.productTypeCombo()->count(), 0);
            EXPECT_EQ(shown.productVersionCombo()->count(), 0);
            EXPECT_EQ(shown.optionCombo()->count(), 0);
            new_meter_test::clickButton(&shown, QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(shownTexts(), c.messages);
    }
}

// An existing meter is shown through showFlowMeterProperties, which runs the dialog itself. Name,
// driver, mode and the four lists must be filled from the meter and switched off.
TEST_F(NewFlowMeterDlgTest, PropertiesShowAMeterReadOnly)
{
    persona::CFlowMeterPersonaManager personas;
    gui::CProjectDriveFolder meter(0);
    meter.setName("Line 7");
    meter.setDeviceAddress(7);
    // The 2 and 5 in the descriptor are the version shown as "2.05", and option code 0 goes with
    // the name "None".
    meter.setPersona(personas.createPersona(persona::CFlowMeterPersonaDescriptor(
        folder.path() + "/tarvo60_v25.dsc", "", "Tarvo 60", "None", 3, 0, "Ostra Flow", "", 2, 5, 0, 0, 1, 0)));

    // The expectations sit in a callback; if no dialog came up they would not run, and the test
    // would pass without this flag.
    bool shownOnce = false;
    onNextModal([&](QWidget* modal) {
        shownOnce = true;
        gui::CNewFlowMeterDlg& shown = new_meter_test::asDialog(modal);
        EXPECT_FALSE(shown.isNewMode());
        EXPECT_EQ(shown.windowTitle(), "Flow Meter Properties");
        EXPECT_EQ(shown.nameEdit()->text(), "Line 7");
        // Driver id 0 is the RTU line, shown as such though the list lacks it.
        EXPECT_EQ(shown.driverCombo()->currentText(), "Modbus RTU");
        EXPECT_EQ(shown.busAddressCombo()->currentText(), "7");
        EXPECT_EQ(shown.productTypeCombo()->currentText(), "Tarvo 60");
        EXPECT_EQ(shown.productVersionCombo()->currentText(), "2.05");
        EXPECT_EQ(shown.optionCombo()->currentText(), "None");
        EXPECT_EQ(shown.optionVersionCombo()->currentText(), "None");
        for (QWidget* control : std::initializer_list<QWidget*>{shown.nameEdit(), shown.driverCombo(),
                                                                shown.automaticButton(), shown.manualButton(),
                                                                shown.productTypeCombo(), shown.productVersionCombo(),
                                                                shown.optionCombo(), shown.optionVersionCombo()})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        testing_support::saveScreenshot(&shown, "new_flow_meter_dlg_properties");
        new_meter_test::clickButton(&shown, QDialogButtonBox::Ok);
    });
    gui::showFlowMeterProperties(meter);
    EXPECT_TRUE(shownOnce);
    // The meter's version has a description in the folder, and viewing it gives no message.
    EXPECT_TRUE(messages->shown().empty());
}

// The descriptor names no files, and its version 2.07 is in none of the descriptions. The dialog
// must show the meter's own values instead of falling back to a listed version such as 2.05.
TEST_F(NewFlowMeterDlgTest, PropertiesShowAVersionNoDescriptionOffersAsItIs)
{
    gui::CNewFlowMeterDlg dialog(false);
    persona::CFlowMeterPersonaManager personas;
    gui::CProjectDriveFolder meter(1);
    meter.setName("Line 8");
    meter.setDeviceAddress(1);
    meter.setPersona(personas.createPersona(persona::CFlowMeterPersonaDescriptor("", "", "Tarvo 60", "Tarvo Bus", 3, 42,
                                                                                 "Ostra Flow", "", 2, 7, 1, 0, 1, 0)));
    // Filled before exec, so the values of the meter must still stand once the dialog has opened
    // and read the directory.
    dialog.showFolder(meter);
    onNextModal([&](QWidget* modal) {
        gui::CNewFlowMeterDlg& shown = new_meter_test::asDialog(modal);
        EXPECT_EQ(shown.driverCombo()->currentText(), "Modbus/IrDA");
        EXPECT_EQ(shown.productVersionCombo()->currentText(), "2.07");
        EXPECT_EQ(shown.optionCombo()->currentText(), "Tarvo Bus");
        // Comes from the 1 and 0 in the descriptor, again with two digits after the point.
        EXPECT_EQ(shown.optionVersionCombo()->currentText(), "1.00");
        new_meter_test::clickButton(&shown, QDialogButtonBox::Cancel);
    });
    dialog.exec();
}

// addLine puts a line at its place in text order, ignoring case: "searching again" goes before
// "Searching online devices " because "a" comes before "o". appendLine does not sort, so the line
// starting with "*" stays below the others, and the empty one comes last.
TEST(AutoConfStatusRepDlgTest, AddedLinesGoInTextOrderAppendedOnesAtTheEnd)
{
    gui::CAutoConfStatusRepDlg status;
    status.show();
    status.addLine("Searching online devices ");
    status.addLine("An Modbu-RTU device is found with following information:");
    status.appendLine("* The device name is: Brisa Tarvo");
    status.addLine("searching again");
    status.appendLine("");
    EXPECT_EQ(status.lines(),
              (QStringList{"An Modbu-RTU device is found with following information:", "searching again",
                           "Searching online devices ", "* The device name is: Brisa Tarvo", ""}));
    EXPECT_EQ(status.windowTitle(), "Auto configaration status report");
    testing_support::saveScreenshot(&status, "auto_conf_status_rep_dlg");

    // Counts the signal itself, since isCancelRequested alone could not tell one request from two.
    int cancels = 0;
    QObject::connect(&status, &gui::CAutoConfStatusRepDlg::cancelRequested, [&] { ++cancels; });
    QTest::mouseClick(status.cancelButton(), Qt::LeftButton);
    // The button has already made the request, so closing sends no second signal, and the window
    // refuses to close by itself.
    status.close(); // the close box asks the same, once
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(status.isCancelRequested());
    EXPECT_TRUE(status.isVisible()); // its owner closes it when the search has ended
}

} // namespace
