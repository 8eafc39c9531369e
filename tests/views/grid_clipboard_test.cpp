// Copy and Paste of a custom grid's rows: Ctrl+C copies each row's own
// meter's values (the "N/A" row has none), Ctrl+V puts each copied row back
// into its own meter only.

#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "grid_clipboard.h"
#include "grid_row_map_fixture.h"

namespace {

using views_test::GoneFirstGridTest;

// Presses Ctrl+C and Ctrl+V on the fixture's window and judges the outcome by the application
// clipboard, the meters' stored values and the cell texts. The clipboard is shared between tests,
// so it is emptied before the base fixture sets up and again after it tears down. A test selects
// its rows first and then sends the key, since a copy takes the current selection.
class GridClipboardTest : public GoneFirstGridTest {
protected:
    void SetUp() override
    {
        gui::copyPasteClipboard().clear();
        GoneFirstGridTest::SetUp();
    }
    void TearDown() override
    {
        GoneFirstGridTest::TearDown();
        gui::copyPasteClipboard().clear();
    }

    /// "device address:Setup 1" of each copied entry.
    static std::vector<std::string> copied()
    {
        std::vector<std::string> out;
        auto* container = dynamic_cast<gui::CCopyPasteParameterContainer*>(gui::copyPasteClipboard().getContainer());
        // A missing container and one of another kind both give null here; the marker text keeps
        // either apart from a copy that holds no entries.
        if (container == nullptr)
            return {"no parameter container"};
        for (auto& entry : container->getEntries())
            out.push_back(std::to_string(entry.getParameter().getDeviceAddress()) + ":" +
                          entry.getParameter().getProperty("Setup 1", gui::applicationLocale()).getString());
        return out;
    }
    void keyOnGrid(int key)
    {
        window->setFocus();
        QTest::keyClick(window.get(), static_cast<Qt::Key>(key), Qt::ControlModifier);
    }
};

TEST_F(GridClipboardTest, CopyTakesEachRowsOwnMeterAndTheNotReachableRowNothing)
{
    gui::CGridClipboard clipboard(*window);
    window->clearSelection();
    EXPECT_FALSE(clipboard.canCopy());

    selectSetup1({kRowB});
    keyOnGrid(Qt::Key_C);
    EXPECT_EQ(copied(), (std::vector<std::string>{"6:22"}));

    selectSetup1({kNotReachableRow, kRowA, kRowB});
    keyOnGrid(Qt::Key_C);
    EXPECT_EQ(copied(), (std::vector<std::string>{"5:11", "6:22"}));

    selectSetup1({kNotReachableRow});
    EXPECT_TRUE(clipboard.canCopy());
    keyOnGrid(Qt::Key_C);
    // The copy replaced the two earlier entries with an empty container, so this is an empty list
    // and not the marker text.
    EXPECT_EQ(copied(), std::vector<std::string>{});
    EXPECT_FALSE(clipboard.canPaste()) << "nothing was copied";
}

TEST_F(GridClipboardTest, PasteStoresEachCopiedRowIntoItsOwnMeter)
{
    selectSetup1({kRowA, kRowB});
    keyOnGrid(Qt::Key_C);
    // Overwrites 11 and 22 after the copy; otherwise the checks below would pass even if the paste
    // did nothing.
    setSetup1(*a, "1");
    setSetup1(*b, "2");
    keyOnGrid(Qt::Key_V);
    EXPECT_EQ(setup1(*a), "11");
    EXPECT_EQ(setup1(*b), "22");
    EXPECT_EQ(folder->getParameterList().size(), 3u) << "no entry was added";
    EXPECT_EQ(window->getCellText(kRowA, kSetup1), "11");
    EXPECT_EQ(window->getCellText(kRowB, kSetup1), "22");
    EXPECT_EQ(window->getCellText(kNotReachableRow, kSetup1), "N/A");
}

} // namespace
