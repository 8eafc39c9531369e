// A paste into a custom grid that stops at a refused value, through the menu
// and through the grid's own Ctrl+V: the grid shows what the project now
// holds, the document is modified, and one message names the refused
// parameter and text.

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "application_locale.h"
#include "command_ids.h"
#include "command_router.h"
#include "copy_paste_clipboard.h"
#include "custom_parameter_folder.h"
#include "custom_parameter_folder_window.h"
#include "document_modified_recorder.h"
#include "message_service.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"
#include "project_parameter_folder_window.h"
#include "scripted_message_service.h"

namespace {

namespace cmd = gui::cmd;

class GridPasteRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        gui::copyPasteClipboard().clear();
    }
    void TearDown() override
    {
        grids.clear();
        gui::copyPasteClipboard().clear();
        gui::setMessageService(nullptr);
    }

    gui::CProperty& setup1(gui::CProjectDriveFolder& meter, const std::string& id)
    {
        return meter.findParameterID(id)->getProperty("Setup 1", gui::applicationLocale());
    }

    template <class Window>
    Window& show(gui::IFolder& folder)
    {
        auto window = std::make_unique<Window>();
        window->createView(nullptr, &folder);
        window->refreshView();
        window->resize(900, 400);
        window->setCommandRouter(&router);
        window->show();
        Window& shown = *window;
        grids.push_back(std::move(window));
        router.setTargets({&shown});
        return shown;
    }

    static int setupColumn(gui::CTransferGridWindow& grid)
    {
        for (int c = 0; c < grid.gridColumnCount(); ++c)
            if (grid.getHeadingText(c) == "Setup 1")
                return c;
        return -1;
    }

    /// Copies 11, 10011 and 21 of meter "Second" (the grid lists the limit
    /// parameter 10011 first, then 11 and 21), whose 11 holds a value beyond
    /// its maximum, and shows a custom folder of meter "First": a paste there
    /// stops at its second value.
    gui::CCustomParameterFolderWindow& prepareStoppingPaste()
    {
        first = &project.addMeter("\\root\\Project", "First", "request_matrix.dsc");
        gui::CProjectDriveFolder& second = project.addMeter("\\root\\Project", "Second", "request_matrix.dsc");
        setup1(second, "10011").setString("6");
        // The value classes keep a number beyond the maximum before they refuse it.
        EXPECT_THROW(setup1(second, "11").setString("5000"), std::range_error);
        setup1(second, "21").setString("9");
        setup1(*first, "11").setString("4");

        auto& source = show<gui::CProjectParameterFolderWindow>(
            project.parameterFolder("\\root\\Project\\Second\\All Parameters"));
        for (const char* id : {"11", "10011", "21"})
            source.selectCell(source.findRowById(id), setupColumn(source), true);
        EXPECT_TRUE(router.run(cmd::kCopy));

        picks = &dynamic_cast<gui::CCustomParameterFolder&>(
            *first->createChild(typeid(gui::CCustomParameterFolder), "Picks"));
        return show<gui::CCustomParameterFolderWindow>(*picks);
    }

    /// One message names the refused parameter and text; the first value
    /// went in and shows, the refused one keeps its value, the third was
    /// never reached; the document is modified.
    void expectStoppedPaste(gui::CCustomParameterFolderWindow& grid, int marks)
    {
        ASSERT_EQ(messages->shown().size(), 1U);
        EXPECT_EQ(messages->shown()[0].text,
                  "Paste stopped at parameter 11 \"Access rw\", Setup 1: the value \"5000\" was refused.\n"
                  "Enter number between Max and Min limit.\n0 to 1000");
        EXPECT_EQ(setup1(*first, "10011").getString(), "6");
        EXPECT_EQ(setup1(*first, "11").getString(), "4");
        EXPECT_EQ(setup1(*first, "21").getString(), "0");
        EXPECT_EQ(project_test::idsOf(*picks), (std::vector<std::string>{"10011", "11"}));
        ASSERT_EQ(grid.gridRowCount(), 3);
        EXPECT_EQ(grid.getCellText(grid.findRowById("10011"), setupColumn(grid)), "6");
        EXPECT_EQ(grid.getCellText(grid.findRowById("11"), setupColumn(grid)), "4");
        EXPECT_GT(marks, 0);
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    project_test::MeterProject project;
    gui::CCommandRouter router;
    std::vector<std::unique_ptr<gui::CTransferGridWindow>> grids;
    gui::CProjectDriveFolder* first = nullptr;
    gui::CCustomParameterFolder* picks = nullptr;
};

TEST_F(GridPasteRefusal, ThePasteStopsAtTheSecondValueAndTheGridShowsWhatWentIn)
{
    auto& grid = prepareStoppingPaste();
    project_test::DocumentModifiedRecorder modified;
    router.updateActions();
    ASSERT_TRUE(router.action(cmd::kPaste)->isEnabled());
    router.action(cmd::kPaste)->trigger();
    expectStoppedPaste(grid, modified.marks());
}

TEST_F(GridPasteRefusal, CtrlVInTheGridSaysWhereThePasteStoppedAsTheMenuDoes)
{
    auto& grid = prepareStoppingPaste();
    project_test::DocumentModifiedRecorder modified;
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    expectStoppedPaste(grid, modified.marks());
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Error);
    EXPECT_TRUE(grid.getFocusCell().first > 0) << "the grid took the focus back";
}

// The grids of a meter's own folders take no paste: the user is told where
// parameters can be pasted, and nothing changes.
TEST_F(GridPasteRefusal, PasteIntoAnAllParametersGridSaysWhereParametersCanBePastedAndChangesNothing)
{
    first = &project.addMeter("\\root\\Project", "First", "request_matrix.dsc");
    gui::CProjectDriveFolder& second = project.addMeter("\\root\\Project", "Second", "request_matrix.dsc");
    setup1(second, "11").setString("9");
    auto& source =
        show<gui::CProjectParameterFolderWindow>(project.parameterFolder("\\root\\Project\\Second\\All Parameters"));
    source.selectCell(source.findRowById("11"), setupColumn(source), true);
    ASSERT_TRUE(router.run(cmd::kCopy));

    gui::CProjectParameterFolder& all = project.parameterFolder("\\root\\Project\\First\\All Parameters");
    auto& target = show<gui::CProjectParameterFolderWindow>(all);
    const std::size_t entries = all.getParameterList().size();
    const int rows = target.gridRowCount();
    project_test::DocumentModifiedRecorder modified;
    QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages->shown().size(), 1U);
    EXPECT_EQ(messages->shown()[0].text,
              "Parameters cannot be pasted into this folder. Paste them into a parameter folder of your own "
              "below a meter (New > Parameter Folder).");
    EXPECT_EQ(setup1(*first, "11").getString(), "0");
    EXPECT_EQ(all.getParameterList().size(), entries);
    EXPECT_EQ(target.gridRowCount(), rows);
    EXPECT_EQ(modified.marks(), 0);
}

// A custom folder at project level has no meter whose parameters new rows
// would stand for: the paste says where to paste instead, and changes nothing.
TEST_F(GridPasteRefusal, PasteIntoAParameterFolderAtProjectLevelSaysWhereToPaste)
{
    gui::CProjectDriveFolder& second = project.addMeter("\\root\\Project", "Second", "request_matrix.dsc");
    setup1(second, "11").setString("9");
    auto& source =
        show<gui::CProjectParameterFolderWindow>(project.parameterFolder("\\root\\Project\\Second\\All Parameters"));
    source.selectCell(source.findRowById("11"), setupColumn(source), true);
    ASSERT_TRUE(router.run(cmd::kCopy));

    picks = &dynamic_cast<gui::CCustomParameterFolder&>(
        *project.folder("\\root\\Project").createChild(typeid(gui::CCustomParameterFolder), "Loose picks"));
    auto& grid = show<gui::CCustomParameterFolderWindow>(*picks);
    project_test::DocumentModifiedRecorder modified;
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages->shown().size(), 1U);
    EXPECT_EQ(messages->shown()[0].text,
              "Parameters cannot be pasted into \"Loose picks\": it is not below a meter. Paste them into a parameter "
              "folder of your own below a meter (New > Parameter Folder).");
    EXPECT_TRUE(picks->getParameterList().empty());
    EXPECT_EQ(grid.gridRowCount(), 1);
    EXPECT_EQ(modified.marks(), 0);
}

// Values copied from a meter of another type go in by parameter number, as
// between meters of one type, and the closing line names both types: after
// a paste that ran through on its own, under the reason of one that stopped.
TEST_F(GridPasteRefusal, APasteAcrossDeviceTypesNamesBothTypesInItsClosingLine)
{
    const std::string across = "The values were copied from a meter of type \"Other meter 2.05\" into one of type "
                               "\"Sample meter 1.00\", by parameter number: check them, the same number may mean "
                               "another parameter there.";
    first = &project.addMeter("\\root\\Project", "First", "request_matrix.dsc");
    gui::CProjectDriveFolder& other = project.addMeter(
        "\\root\\Project", "Other",
        persona::CFlowMeterPersonaDescriptor(project_test::descriptionDirectory() + "request_matrix.dsc", "",
                                             "Other meter", "None", 9, 0, "Ostra Metering", "", 2, 5, 0, 0, 0, 0));
    setup1(other, "10011").setString("6");
    EXPECT_THROW(setup1(other, "11").setString("5000"), std::range_error);
    setup1(other, "21").setString("9");
    auto& source =
        show<gui::CProjectParameterFolderWindow>(project.parameterFolder("\\root\\Project\\Other\\All Parameters"));
    picks =
        &dynamic_cast<gui::CCustomParameterFolder&>(*first->createChild(typeid(gui::CCustomParameterFolder), "Picks"));

    source.selectCell(source.findRowById("21"), setupColumn(source), true);
    ASSERT_TRUE(router.run(cmd::kCopy));
    auto& grid = show<gui::CCustomParameterFolderWindow>(*picks);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages->shown().size(), 1U);
    EXPECT_EQ(messages->shown()[0].text, across);
    EXPECT_EQ(setup1(*first, "21").getString(), "9");

    router.setTargets({&source});
    for (const char* id : {"11", "10011"}) // 21 is still selected
        source.selectCell(source.findRowById(id), setupColumn(source), true);
    ASSERT_TRUE(router.run(cmd::kCopy));
    router.setTargets({&grid});
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages->shown().size(), 2U);
    EXPECT_EQ(messages->shown()[1].text,
              "Paste stopped at parameter 11 \"Access rw\", Setup 1: the value \"5000\" was refused.\n"
              "Enter number between Max and Min limit.\n0 to 1000\n" +
                  across);
    EXPECT_EQ(setup1(*first, "10011").getString(), "6") << "what went in before stays";
    EXPECT_NE(setup1(*first, "11").getString(), "5000");

    // Between meters of one type nothing more is said.
    gui::CProjectDriveFolder& twin = project.addMeter("\\root\\Project", "Twin", "request_matrix.dsc");
    setup1(twin, "21").setString("3");
    auto& twinSource =
        show<gui::CProjectParameterFolderWindow>(project.parameterFolder("\\root\\Project\\Twin\\All Parameters"));
    twinSource.selectCell(twinSource.findRowById("21"), setupColumn(twinSource), true);
    ASSERT_TRUE(router.run(cmd::kCopy));
    router.setTargets({&grid});
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(messages->shown().size(), 2U);
    EXPECT_EQ(setup1(*first, "21").getString(), "3");
}

// A meter without the option module has none of its parameters: the paste
// stops there as at a refused value, names the parameter and the meter, and
// keeps what went in before.
TEST_F(GridPasteRefusal, APastedParameterTheMeterLacksStopsThePasteAndIsNamed)
{
    gui::CProjectDriveFolder& full =
        project.addMeter("\\root\\Project", "With module", project_test::installedSampleDescriptor());
    const persona::CFlowMeterPersonaDescriptor withModule = project_test::installedSampleDescriptor();
    first = &project.addMeter("\\root\\Project", "Bare",
                              persona::CFlowMeterPersonaDescriptor(withModule.getDeviceFile(), "", "Brisa Tarvo",
                                                                   "None", 30, 0, "Ostra Flow", "", 3, 2, 0, 0, 0, 0));
    ASSERT_NO_THROW(full.findParameterID("30001"));
    ASSERT_THROW(first->findParameterID("30001"), std::range_error);
    setup1(full, "12").setString("2.5");
    setup1(full, "30001").setString("3");
    setup1(full, "13").setString("7");
    const std::string bareThirteen = setup1(*first, "13").getString();
    ASSERT_NE(bareThirteen, setup1(full, "13").getString());

    // Copied from a folder of the meter with the module: 12, 30001, 13.
    auto& mine =
        dynamic_cast<gui::CCustomParameterFolder&>(*full.createChild(typeid(gui::CCustomParameterFolder), "Mine"));
    for (const char* id : {"12", "30001", "13"})
        mine.addParameter(std::make_unique<gui::CParameterProxy>(*full.findParameterID(id)));
    auto& source = show<gui::CCustomParameterFolderWindow>(mine);
    for (const char* id : {"12", "30001", "13"})
        source.selectCell(source.findRowById(id), setupColumn(source), true);
    ASSERT_TRUE(router.run(cmd::kCopy));

    picks =
        &dynamic_cast<gui::CCustomParameterFolder&>(*first->createChild(typeid(gui::CCustomParameterFolder), "Picks"));
    auto& grid = show<gui::CCustomParameterFolderWindow>(*picks);
    project_test::DocumentModifiedRecorder modified;
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);

    ASSERT_EQ(messages->shown().size(), 1U);
    EXPECT_EQ(messages->shown()[0].text,
              "Paste stopped at parameter 30001 \"Bus address\": the meter \"Bare\" has no such parameter.");
    EXPECT_EQ(setup1(*first, "12").getString(), setup1(full, "12").getString()) << "what went in stays";
    EXPECT_EQ(setup1(*first, "13").getString(), bareThirteen) << "nothing past 30001 went in";
    EXPECT_EQ(project_test::idsOf(*picks), std::vector<std::string>{"12"});
    ASSERT_EQ(grid.gridRowCount(), 2);
    EXPECT_EQ(grid.getCellText(grid.findRowById("12"), setupColumn(grid)), setup1(full, "12").getString());
    EXPECT_GT(modified.marks(), 0);
}

} // namespace
