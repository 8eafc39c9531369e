#pragma once

// What the shell's tests share: an application object that does not claim the
// user's single instance nor start a sibling program, shut down at the end of
// the test whatever happens.

#include <QStringList>

#include <memory>

#include "quenfold_app.h"

namespace gui {
class CMainFrame;
}

namespace shell_test {

/// Options for a test's application: no single instance, no sibling program.
gui::CQuenfoldApp::Options quietOptions();

/// Starts an application with options and arguments (the program name is
/// added in front); the test fails when it does not run.
std::unique_ptr<gui::CQuenfoldApp> startApp(gui::CQuenfoldApp::Options options, QStringList arguments = {});

/// The program's main frame of a started application once it has its
/// menus and panes (they come after its first frame); null, and the test
/// fails, when it is no frame or stays bare.
gui::CMainFrame* furnishedFrame(gui::CQuenfoldApp& app);

} // namespace shell_test
