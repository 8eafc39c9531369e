// Progress windows come from the installed factory; without one the caller
// gets none and carries on.
#include <gtest/gtest.h>

#include <memory>

#include "fake_progress_window_factory.h"
#include "progress_window.h"

namespace {

TEST(ProgressWindowFactory, NoFactoryGivesNoWindow)
{
    // The installed factory is shared state that outlives a test, so it is cleared here and the
    // result does not hang on what ran before.
    gui::setProgressWindowFactory(nullptr);
    EXPECT_EQ(gui::makeProgressWindow(), nullptr);
}

TEST(ProgressWindowFactory, TheInstalledFactoryMakesTheWindows)
{
    {
        testing_support::CFakeProgressWindowFactory factory;
        // Declared after the factory, so at the end of the block the window is destroyed first,
        // while its factory still exists.
        std::unique_ptr<gui::IProgressWindow> window = gui::makeProgressWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(factory.count(), 1U);
        EXPECT_EQ(factory.latest(), window.get());
        ASSERT_TRUE(window->create());
        window->setRange(0, 5);
        window->setPosition(1);
        window->addMessage("line");
        window.reset();
        // Deleting the window clears latest() but keeps its record, so record(0) can still be read
        // below.
        EXPECT_EQ(factory.latest(), nullptr);
        EXPECT_TRUE(factory.record(0).deleted);
        EXPECT_EQ(factory.record(0).upper, 5);
        EXPECT_EQ(factory.record(0).position(), 1);
        ASSERT_EQ(factory.record(0).messages.size(), 1U);

        factory.setCreateSucceeds(false);
        window = gui::makeProgressWindow();
        // A failed create() still leaves a window object and a second record, at index 1.
        EXPECT_FALSE(window->create());
        EXPECT_FALSE(factory.record(1).created);
    }
    EXPECT_EQ(gui::makeProgressWindow(), nullptr) << "the factory removes itself";
}

} // namespace
