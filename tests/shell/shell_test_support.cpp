/*
 * Builds, starts and waits for the application object that the shell's tests run against; failures
 * are reported as non-fatal expectations, so the calling test goes on.
 */
#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <QTest>

#include "main_frame.h"

namespace shell_test {

gui::CQuenfoldApp::Options quietOptions()
{
    gui::CQuenfoldApp::Options options;
    options.singleInstance = false;
    options.startSibling = false;
    return options;
}

std::unique_ptr<gui::CQuenfoldApp> startApp(gui::CQuenfoldApp::Options options, QStringList arguments)
{
    auto app = std::make_unique<gui::CQuenfoldApp>(std::move(options));
    arguments.prepend("calvora");
    EXPECT_EQ(app->initInstance(arguments), gui::CQuenfoldApp::StartResult::Running);
    return app;
}

gui::CMainFrame* furnishedFrame(gui::CQuenfoldApp& app)
{
    auto* frame = dynamic_cast<gui::CMainFrame*>(app.mainWindow());
    EXPECT_NE(frame, nullptr) << "the main window is no frame";
    if (frame == nullptr)
        return nullptr;
    // Waiting here runs the event loop for up to 10 s, which lets the frame finish its delayed
    // furnishing; the second look turns a time-out into null.
    EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->isFurnished(); }, 10000)) << "the frame stays bare";
    return frame->isFurnished() ? frame : nullptr;
}

} // namespace shell_test
