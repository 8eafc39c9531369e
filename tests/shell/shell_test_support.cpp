#include "shell_test_support.h"

#include <gtest/gtest.h>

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

} // namespace shell_test
