// Values copied with Ctrl+C from one meter's grid and pasted with Ctrl+V into
// a custom grid of another meter: the target holds the very value the source
// held, every digit of it, not the rounded text its cell shows; a value the
// target's limits refuse is refused with their message.

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "application_locale.h"
#include "command_router.h"
#include "copy_paste_clipboard.h"
#include "custom_parameter_folder.h"
#include "custom_parameter_folder_window.h"
#include "document_modified_recorder.h"
#include "message_service.h"
#include "meter_test_support.h"
#include "project_parameter_folder_window.h"
#include "scripted_message_service.h"

namespace {

class GridPasteValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        gui::copyPasteClipboard().clear();
        sourceGrid.createView(nullptr, &project.parameterFolder("\\root\\Project\\Source\\All Parameters"));
        auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(
            *target.createChild(typeid(gui::CCustomParameterFolder), "Picks"));
        targetGrid.createView(nullptr, &picks);
        for (gui::CTransferGridWindow* grid : {static_cast<gui::CTransferGridWindow*>(&sourceGrid),
                                               static_cast<gui::CTransferGridWindow*>(&targetGrid)}) {
            grid->refreshView();
            grid->resize(900, 400);
            grid->setCommandRouter(&router);
            grid->show();
        }
    }
    void TearDown() override
    {
        gui::copyPasteClipboard().clear();
        gui::setMessageService(nullptr);
    }

    static gui::CProperty& setup(gui::CProjectDriveFolder& meter, const char* id, int number = 1)
    {
        return meter.findParameterID(id)->getProperty("Setup " + std::to_string(number), gui::applicationLocale());
    }
    static int setup1Column(gui::CTransferGridWindow& grid)
    {
        for (int c = 0; c < grid.gridColumnCount(); ++c)
            if (grid.getHeadingText(c) == "Setup 1")
                return c;
        return -1;
    }

    /// Selects the "Setup 1" cells of `ids` in the source grid, Ctrl+C there,
    /// then Ctrl+V in the target grid.
    void copyAndPaste(const std::vector<const char*>& ids)
    {
        sourceGrid.clearSelection();
        for (const char* id : ids)
            sourceGrid.selectCell(sourceGrid.findRowById(id), setup1Column(sourceGrid), true);
        sourceGrid.setFocus();
        QTest::keyClick(&sourceGrid, Qt::Key_C, Qt::ControlModifier);
        targetGrid.setFocus();
        QTest::keyClick(&targetGrid, Qt::Key_V, Qt::ControlModifier);
    }

    /// The target's cell shows what the target's project holds.
    void expectCellShowsTheProject(const char* id)
    {
        const int row = targetGrid.findRowById(id);
        ASSERT_GT(row, 0) << id << " has no row in the target grid";
        EXPECT_EQ(targetGrid.getCellText(row, setup1Column(targetGrid)), setup(target, id).getString()) << id;
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    project_test::MeterProject project;
    gui::CProjectDriveFolder& source = project.addMeter("\\root\\Project", "Source", "typed_values.dsc", 5);
    gui::CProjectDriveFolder& target = project.addMeter("\\root\\Project", "Target", "typed_values.dsc", 6);
    gui::CCommandRouter router;
    gui::CProjectParameterFolderWindow sourceGrid;
    gui::CCustomParameterFolderWindow targetGrid;
};

// Every value below shows rounded in its cell: pasting the cell's text would
// store a different number.
TEST_F(GridPasteValues, ThePastedValueIsTheCopiedValueItselfNotItsShownText)
{
    // "5" Density, a double; "4" Level, a float; "6" Volume, a total; "7" a
    // date; "1" Tag, a text of at most 8 characters; "3" an unsigned number.
    const float level = 0.12345678F;
    setup(source, "5").setDouble(1.23456789);
    setup(source, "4").setFloat(level);
    setup(source, "6").setDouble(12345.0000001);
    setup(source, "7").setString("2030-02-03T04:05:06");
    setup(source, "1").setString("ABCDEFGH");
    setup(source, "3").setDWord(987654);
    ASSERT_EQ(setup(source, "5").getString(), "1.234568");
    ASSERT_EQ(setup(source, "4").getString(), "0.1234568");
    ASSERT_EQ(setup(source, "6").getString(), "12345.000000");

    project_test::DocumentModifiedRecorder modified;
    copyAndPaste({"1", "3", "4", "5", "6", "7"});

    EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;
    // Every setup the target has takes the value.
    for (int number = 1; number <= 4; ++number) {
        if (!target.findParameterID("5")->hasProperty("Setup " + std::to_string(number)))
            continue;
        SCOPED_TRACE("Setup " + std::to_string(number));
        EXPECT_EQ(setup(target, "5", number).getDouble(), 1.23456789);
        EXPECT_EQ(setup(target, "4", number).getFloat(), level);
        EXPECT_EQ(setup(target, "6", number).getDouble(), 12345.0000001);
        EXPECT_EQ(setup(target, "7", number).getString(), "2030-02-03T04:05:06");
        EXPECT_EQ(setup(target, "1", number).getString(), "ABCDEFGH");
        EXPECT_EQ(setup(target, "3", number).getDWord(), 987654U);
    }
    for (const char* id : {"1", "3", "4", "5", "6", "7"})
        expectCellShowsTheProject(id);
    EXPECT_GT(modified.marks(), 0);

    // A number shown as 0.000000.
    setup(source, "5").setDouble(1e-7);
    ASSERT_EQ(setup(source, "5").getString(), "0.000000");
    copyAndPaste({"5"});
    EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;
    EXPECT_EQ(setup(target, "5").getDouble(), 1e-7);
    expectCellShowsTheProject("5");
}

// "Level" (0 to 100) of the source holds a float just above 100, which its
// cell shows as "100": the target refuses it as it would refuse the number
// typed, and keeps its value.
TEST_F(GridPasteValues, AValueBeyondTheTargetsLimitsIsRefusedWithTheLimitsMessage)
{
    const float beyond = 100.00001F;
    ASSERT_GT(beyond, 100.0F);
    // A number beyond the limits, as a meter may report one: the value keeps
    // it, also where it refuses it.
    try {
        setup(source, "4").setFloat(beyond);
    } catch (const std::range_error&) {
    }
    ASSERT_EQ(setup(source, "4").getFloat(), beyond);
    ASSERT_EQ(setup(source, "4").getString(), "100");
    setup(target, "4").setFloat(2.5F);

    project_test::DocumentModifiedRecorder modified;
    copyAndPaste({"4"});

    ASSERT_EQ(messages->shown().size(), 1U);
    EXPECT_EQ(messages->shown()[0].text,
              "Paste stopped at parameter 4 \"Level\", Setup 1: the value \"100.00001\" was refused.\n"
              "Enter number between Max and Min limit.\n0 to 100");
    EXPECT_EQ(setup(target, "4").getFloat(), 2.5F);
    expectCellShowsTheProject("4");
}

// A date or a text the source holds but the target's rule refuses is refused
// with the message a user typing it gets, and the target keeps its value; one
// the rule takes goes in as it takes a typed one.
TEST_F(GridPasteValues, ACopiedDateOrTextGetsTheAnswerOfTheSameTextTyped)
{
    constexpr const char* kYears = "Enter a date from 2000-01-01T00:00:00 to 2037-12-31T23:59:59.";
    constexpr const char* kControl = "Enter no control characters (such as a tab or a line end).";
    const struct {
        const char* id;
        const char* held;   // what the source holds
        const char* stored; // what the target then holds; null: refused
        const char* reason;
    } cases[] = {
        {"7", "1999-12-31T00:00:00", nullptr, kYears},
        {"7", "2038-01-19T03:14:08", nullptr, kYears},
        {"7", "1969-12-31T23:59:59", nullptr, kYears},
        {"7", "2000-01-01T00:00:00", "2000-01-01T00:00:00", nullptr},
        {"7", "2037-12-31T23:59:59", "2037-12-31T23:59:59", nullptr},
        {"1", "A\tB", nullptr, kControl},
        {"1", "A\nB", nullptr, kControl},
        {"1", "ABCDEFGHI", nullptr, "Enter at most 8 characters."},
        {"1", " 12 ", "12", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " holding \"" + c.held + "\"");
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        setup(source, c.id).setString(c.held);
        ASSERT_EQ(setup(source, c.id).getString(), c.held);
        const std::string before = setup(target, c.id).getString();

        copyAndPaste({c.id});

        if (c.stored != nullptr) {
            EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;
            EXPECT_EQ(setup(target, c.id).getString(), c.stored);
        } else {
            ASSERT_EQ(messages->shown().size(), 1U);
            const std::string name = std::string(c.id) == "7" ? "Commissioning date" : "Tag";
            EXPECT_EQ(messages->shown()[0].text, "Paste stopped at parameter " + std::string(c.id) + " \"" + name +
                                                     "\", Setup 1: the value \"" + c.held + "\" was refused.\n" +
                                                     c.reason);
            EXPECT_EQ(setup(target, c.id).getString(), before) << "the target keeps its value";
        }
        expectCellShowsTheProject(c.id);
    }
}

} // namespace
