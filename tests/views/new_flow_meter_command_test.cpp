// The tree's New > Flow Meter, run through the command router with
// "Project" current, in manual mode (no meter needed): the meter's folders,
// a name a sibling has, and a meter whose folders cannot be built.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "busy_animation_recorder.h"
#include "command_ids.h"
#include "command_router.h"
#include "document.h"
#include "document_shell.h"
#include "fake_progress_window_factory.h"
#include "flow_meter_persona_manager.h"
#include "generic_folder.h"
#include "gui_test_helpers.h"
#include "message_create_folder.h"
#include "message_service.h"
#include "new_folder_visitor.h"
#include "new_flow_meter_command.h"
#include "new_flow_meter_test_support.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "scripted_message_service.h"
#include "write_parameter_visitor.h"

namespace {

using testing_support::onNextModal;

// Doubled backslashes are single ones in the string, so this is \root\Project; the tests append
// further levels in the same form to find deeper folders.
constexpr const char* kProject = "\\root\\Project";

// Goes through the direct children only, in the folder's own order, so comparing the result also
// checks that order. A folder without children gives an empty list.
std::vector<std::string> childNames(const gui::IFolder& folder)
{
    std::vector<std::string> names;
    for (auto it = folder.childrenBegin(); it != folder.childrenEnd(); ++it)
        names.push_back((*it)->getName());
    return names;
}

// SetUp puts the fixture's message service, descriptions setting and shell where the program looks
// for them, and TearDown takes them out again, since the document and the message service are
// reached through global functions and would carry over into the next test.
class NewFlowMeterCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        // Ok is the standing answer to message boxes, so a refusal does not wait for a user. A
        // test that needs another answer sets it itself.
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        folder.copySample("brisa_tarvo_v302.dsc");
        folder.copySample("tarvo_bus_v104.dsc");
        setting = std::make_unique<new_meter_test::DescriptionsSetting>(folder.path() + "/");
        gui::getDocument().onNewDocument();
        // The document is handed the address of a fixture member, so TearDown has to clear it
        // before the fixture is destroyed.
        gui::getDocument().setShell(&shell);
        router.setTargets({&offer, &gui::getDocument()});
    }

    void TearDown() override
    {
        gui::getDocument().setShell(nullptr);
        gui::resetDocument();
        setting.reset();
        gui::setMessageService(nullptr);
    }

    // Looks the folder up on each call and dereferences it unchecked: it relies on onNewDocument()
    // having made the project folder.
    gui::IFolder& project() const { return *gui::getDocument().getFolderTree().findFolder(kProject); }

    /// Manual configuration of the first type, version and option offered.
    static void manualOk(QWidget* modal, const QString& name)
    {
        // The combo boxes are left alone, which is why the first entries count. The function is
        // static so that lambdas without a capture can call it.
        gui::CNewFlowMeterDlg& dialog = new_meter_test::asDialog(modal);
        QTest::mouseClick(dialog.manualButton(), Qt::LeftButton);
        new_meter_test::nameAndOk(dialog, name);
    }

    // Holds every message since SetUp, not just those of the latest command; a test that runs
    // several commands must note the count beforehand.
    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : messages->shown())
            texts.push_back(box.text);
        return texts;
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages;
    new_meter_test::DescriptionFolder folder;
    // Declared after the folder it points to, so it is also destroyed before it.
    std::unique_ptr<new_meter_test::DescriptionsSetting> setting;
    new_meter_test::MeterShell shell;
    new_meter_test::NewPopupOffer offer;
    gui::CCommandRouter router;
    project_test::BusyAnimationRecorder busy;
    testing_support::CFakeProgressWindowFactory windows;
};

TEST_F(NewFlowMeterCommandTest, ManualModeAddsTheMeterWithItsFoldersAndReadsNothing)
{
    // Cleared so that isModified() further down can only be true through the command.
    gui::getDocument().setModifiedFlag(false);
    // Registered before the command runs, because run() does not return until the modal dialog has
    // been closed.
    onNextModal([](QWidget* modal) { manualOk(modal, "Line 1"); });
    ASSERT_TRUE(router.run(gui::cmd::kNewFlowMeter));

    // GoogleTest evaluates the streamed text only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(shownTexts().empty()) << shownTexts().front();
    // The cast gives null both for a missing folder and for one of another type; the assertion
    // after it catches either before the pointer is used.
    auto* meter = dynamic_cast<gui::CProjectDriveFolder*>(
        gui::getDocument().getFolderTree().findFolder(std::string(kProject) + "\\Line 1"));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(childNames(*meter), std::vector<std::string>{"All Parameters"});
    // One dereference yields the iterator's pointer, the second the "All Parameters" folder
    // itself.
    EXPECT_EQ(childNames(**meter->childrenBegin()),
              (std::vector<std::string>{"Identification", "Flow", "Totalisers", "Outputs", "Display", "Service"}));
    EXPECT_EQ(meter->getDriverId(), 1);
    EXPECT_EQ(meter->getDeviceAddress(), 1);
    EXPECT_TRUE(meter->isFlowMeter());
    const persona::CFlowMeterPersonaDescriptor descriptor = meter->getPersona().getDescriptor();
    EXPECT_EQ(descriptor.getDeviceFile(), folder.path() + "/brisa_tarvo_v302.dsc");
    EXPECT_EQ(descriptor.getOptionModuleName(), "None");
    EXPECT_EQ(descriptor.getDeviceCode(), 30);
    // A lower bound, not an exact count, so the sample description can gain parameters without
    // breaking the test.
    EXPECT_GT(meter->getParameters().size(), 20u);
    EXPECT_FALSE(meter->getPersona().getLimitsRead());
    EXPECT_EQ(windows.count(), 0u); // nothing was read
    EXPECT_TRUE(gui::getDocument().isModified());
    EXPECT_EQ(busy.starts, 1);
    EXPECT_EQ(busy.stops, 1);
}

TEST_F(NewFlowMeterCommandTest, ANameASiblingHasInOtherCaseAsksAgainWithTheEntriesKept)
{
    gui::getDocument().getFolderTree().notify(gui::CMessageCreateFolder(typeid(NewFlowMeterCommandTest),
                                                                        typeid(gui::CGenericFolder), kProject, "LINE 1",
                                                                        persona::CParameterGroup(-1)));
    const std::vector<std::string> before = childNames(project());
    bool askedAgain = false;
    onNextModal([&](QWidget* modal) {
        // Registered before OK: it finds the dialog when it opens again.
        onNextModal([&](QWidget* again) {
            askedAgain = true;
            gui::CNewFlowMeterDlg& dialog = new_meter_test::asDialog(again);
            // The name comes back as it was typed, not in the sibling's spelling.
            EXPECT_EQ(dialog.nameEdit()->text(), "line 1");
            EXPECT_TRUE(dialog.manualButton()->isChecked());
            new_meter_test::clickButton(&dialog, QDialogButtonBox::Cancel);
        });
        manualOk(modal, "line 1");
    });
    router.run(gui::cmd::kNewFlowMeter);

    EXPECT_TRUE(askedAgain);
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{"A folder with that name already exists, please select another name"});
    EXPECT_EQ(childNames(project()), before);
    // Asking again happens inside the same run: two dialogs, but one start and one stop of the
    // animation.
    EXPECT_EQ(busy.stops, busy.starts);
    EXPECT_EQ(busy.starts, 1);
}

// Automatic configuration searches the infrared medium for five seconds; a
// name that cannot be used is said before that, not after the search.
TEST_F(NewFlowMeterCommandTest, ANameThatCannotBeUsedIsRefusedBeforeTheSearchForTheMeter)
{
    QTemporaryDir emptyMedium; // no meter in range: a search would last the full five seconds
    ASSERT_TRUE(emptyMedium.isValid());
    ::setenv("FENNICK_IRDA_DIR", emptyMedium.path().toLocal8Bit().constData(), 1);
    gui::getDocument().getFolderTree().notify(gui::CMessageCreateFolder(typeid(NewFlowMeterCommandTest),
                                                                        typeid(gui::CGenericFolder), kProject, "Line 1",
                                                                        persona::CParameterGroup(-1)));
    const std::vector<std::string> before = childNames(project());
    // Restarted at each OK and read when the next dialog opens, so each entry in the list is the
    // time one refusal took.
    QElapsedTimer clock;
    std::vector<qint64> reopenedAfterMs;
    const auto automaticOk = [&](QWidget* modal, const QString& name) {
        gui::CNewFlowMeterDlg& dialog = new_meter_test::asDialog(modal);
        EXPECT_TRUE(dialog.automaticButton()->isChecked());
        clock.start();
        new_meter_test::nameAndOk(dialog, name);
    };
    onNextModal([&](QWidget* modal) {
        onNextModal([&](QWidget* second) {
            reopenedAfterMs.push_back(clock.elapsed());
            onNextModal([&](QWidget* third) {
                reopenedAfterMs.push_back(clock.elapsed());
                new_meter_test::clickButton(third, QDialogButtonBox::Cancel);
            });
            automaticOk(second, "Site\\Line 2");
        });
        automaticOk(modal, "LINE 1");
    });
    router.run(gui::cmd::kNewFlowMeter);
    ::unsetenv("FENNICK_IRDA_DIR");

    EXPECT_EQ(shownTexts(),
              (std::vector<std::string>{"A folder with that name already exists, please select another name",
                                        "A folder name must not contain a tab, a backslash or a control character."}))
        << "no search ran: it would have said \"No device found \"";
    // Without this count the loop below would pass on an empty list, having checked nothing.
    ASSERT_EQ(reopenedAfterMs.size(), 2u);
    // The limit lies a second under the search time: a slow machine has room, yet a full search of
    // 5000 ms still fails.
    for (const qint64 ms : reopenedAfterMs)
        EXPECT_LT(ms, 4000) << "the dialog came back without the five-second search";
    EXPECT_EQ(childNames(project()), before);
}

TEST_F(NewFlowMeterCommandTest, AMeterWhoseFoldersCannotBeBuiltLeavesNoTrace)
{
    // The meter's groups are named in German only: its folders cannot be
    // named in the program's language.
    folder.write("brisa_tarvo_v303.dsc",
                 "[fileinfo]\nversion=3.03\ndeviceclass=flowmeter\ndevicename=Brisa Nord\ncodenumber=31\n"
                 "manufacturername=Ostra Flow\nlocales=German\n\n[groupnames]\ng0=Kennung\n\n"
                 "[#1]\nregister=4:0001\naccess=r\ndatatype=uint16\ngroup=g0\nmin=-\nmax=-\ndefault=31\n"
                 "name=Produktcode\ntext=Produktcode des Geräts\n");
    gui::getDocument().setModifiedFlag(false);
    onNextModal([](QWidget* modal) {
        gui::CNewFlowMeterDlg& dialog = new_meter_test::asDialog(modal);
        QTest::mouseClick(dialog.manualButton(), Qt::LeftButton);
        // Chosen by name, because manualOk() would take the first type offered, which need not be
        // this one.
        dialog.productTypeCombo()->setCurrentIndex(dialog.productTypeCombo()->findText("Brisa Nord"));
        new_meter_test::nameAndOk(dialog, "Line 2");
    });
    router.run(gui::cmd::kNewFlowMeter);

    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown().front().icon, gui::MessageIcon::Error);
    EXPECT_NE(messages->shown().front().text.find("no name defined for that locale"), std::string::npos);
    EXPECT_EQ(childNames(project()), std::vector<std::string>{});
    EXPECT_EQ(busy.stops, 1);
    // The tree alone is not enough: the project is also saved, and its text searched for the
    // meter's name and its class, in case a half-built meter were still written out.
    const std::string saved = folder.path() + "/project.cvz";
    ASSERT_TRUE(gui::getDocument().onSaveDocument(saved));
    std::ifstream file(saved);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str().find("Line 2"), std::string::npos);
    EXPECT_EQ(text.str().find("CProjectDriveFolder"), std::string::npos);
}

// A meter is three levels of folders (the meter, "All Parameters", its
// groups); where they would lie deeper than a project file takes, the
// command says so before its dialog opens.
TEST_F(NewFlowMeterCommandTest, WhereAMeterCouldNotBeSavedTheCommandIsRefusedBeforeItsDialog)
{
    struct Case {
        int level; // of the current folder, the project folder being 1
        bool dialogShown;
    };
    // The meter goes one level below the current folder, "All Parameters" two and the groups
    // three. From 125 the groups land on 128, the deepest level allowed; from 126 they would land
    // on 129, and from 128 even the meter would be too deep.
    for (const Case& c : {Case{125, true}, Case{126, false}, Case{128, false}}) {
        SCOPED_TRACE(c.level);
        gui::getDocument().onNewDocument();
        gui::CFolderTree& tree = gui::getDocument().getFolderTree();
        std::string path = kProject;
        // The project is level 1, so the loop starts at 2; for level 125 it adds 124 nested
        // folders, each created under the path built so far.
        for (int level = 2; level <= c.level; ++level) {
            tree.notify(gui::CMessageCreateFolder(typeid(NewFlowMeterCommandTest), typeid(gui::CGenericFolder), path,
                                                  "Level " + std::to_string(level), persona::CParameterGroup(-1)));
            path += "\\Level " + std::to_string(level);
        }
        gui::IFolder* current = tree.findFolder(path);
        ASSERT_NE(current, nullptr);
        tree.setCurrentFolder(current);
        const std::size_t shownBefore = messages->shown().size();

        bool dialogShown = false;
        // A polling timer is used since two of the three cases expect no dialog. If one opens
        // there all the same, it is filled in and closed, so the test fails instead of hanging.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != nullptr && !dialogShown) {
                // Set before the dialog is filled in, so that a later tick does not fill it in a
                // second time.
                dialogShown = true;
                manualOk(QApplication::activeModalWidget(), "Line 1");
            }
        });
        watch.start();
        router.run(gui::cmd::kNewFlowMeter);
        watch.stop();

        EXPECT_EQ(dialogShown, c.dialogShown);
        const std::vector<std::string> all = shownTexts();
        // Messages pile up over the cases; only those added since shownBefore belong to this one.
        const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(shownBefore), all.end());
        if (c.dialogShown) {
            EXPECT_TRUE(shown.empty()) << shown.front();
            EXPECT_EQ(childNames(*current), std::vector<std::string>{"Line 1"});
            const std::string saved = folder.path() + "/deep.cvz";
            EXPECT_TRUE(gui::getDocument().onSaveDocument(saved));
            // An unchanged count means that saving raised no message of its own.
            EXPECT_EQ(shownTexts().size(), all.size()) << "the deep meter saves";
        } else {
            EXPECT_EQ(shown, std::vector<std::string>{
                                 "Folders nested deeper than 128 levels cannot be saved: no folder was added here."});
            EXPECT_EQ(childNames(*current), std::vector<std::string>{});
        }
    }
}

TEST_F(NewFlowMeterCommandTest, CancelAddsNothing)
{
    onNextModal([](QWidget* modal) { new_meter_test::clickButton(modal, QDialogButtonBox::Cancel); });
    router.run(gui::cmd::kNewFlowMeter);
    EXPECT_EQ(childNames(project()), std::vector<std::string>{});
    EXPECT_TRUE(messages->shown().empty());
    // The animation also covers a cancelled dialog and must be stopped on that way out too.
    EXPECT_EQ(busy.starts, 1);
    EXPECT_EQ(busy.stops, 1);
}

// A meter of the sample description made by hand has never had its limits
// read: Write to Device asks first, and asks the same after Save and Open.
TEST_F(NewFlowMeterCommandTest, AManualMeterAsksAboutItsLimitsBeforeWritingAlsoAfterSaveAndOpen)
{
    // The meter it is about, then the system's question.
    const std::string question = "Meter \"Line 1\" at address 1:\n"
                                 "The parameter value limits may be uninitialized and \nshould be read from the "
                                 "device. \nDo you wish to continue writing parameter/s ?";
    gui::CQuenfoldDoc& document = gui::getDocument();
    document.setWriteVisitor(std::make_unique<gui::CWriteParameterVisitor>([] { return 1; }));
    onNextModal([](QWidget* modal) { manualOk(modal, "Line 1"); });
    ASSERT_TRUE(router.run(gui::cmd::kNewFlowMeter));
    // Finds the meter afresh on each call, because opening the file rebuilds the tree and a
    // pointer from before would no longer hold. A failed ASSERT leaves only this lambda, not the
    // test.
    auto writeToTheMeterAnsweringNo = [&] {
        gui::IFolder* meter = document.getFolderTree().findFolder(std::string(kProject) + "\\Line 1");
        document.getFolderTree().setCurrentFolder(meter);
        document.visitFolder(meter);
        // Set only here, so that creating the meter still runs under the Ok from SetUp.
        messages->answerAll(gui::MessageAnswer::No);
        const std::size_t shownBefore = messages->shown().size();
        EXPECT_TRUE(router.run(gui::cmd::kWriteToDevice));
        ASSERT_EQ(messages->shown().size(), shownBefore + 1) << "no limits question";
        const testing_support::ShownMessage box = messages->shown().back();
        EXPECT_EQ(box.text, question);
        EXPECT_EQ(box.icon, gui::MessageIcon::Information);
        EXPECT_EQ(box.buttons, gui::MessageButtons::YesNo);
        EXPECT_EQ(windows.count(), 0u) << "No writes nothing";
    };
    writeToTheMeterAnsweringNo();

    const std::string path = folder.path() + "/plant.cvz";
    ASSERT_TRUE(document.onSaveDocument(path));
    ASSERT_TRUE(document.onOpenDocument(path));
    writeToTheMeterAnsweringNo();
    document.setWriteVisitor(nullptr);
}

} // namespace
