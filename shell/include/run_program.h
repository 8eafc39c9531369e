#pragma once

#include <QApplication>
#include <QStringList>

#include "quenfold_app.h"

namespace gui {

/// The application's options as the `calvora` executable runs it: the main
/// frame as its main window, the rest as the application's defaults.
CQuenfoldApp::Options programOptions();

/// The program inside the QApplication that exists: start-up with the
/// command line (by default the application's own), the event loop,
/// shut-down. Returns the exit
/// code: 0 when a running instance was asked forward instead, 1 when the
/// program cannot start or fails (the reason on standard error, after
/// "calvora: "), else the event loop's code.
int runProgram(CQuenfoldApp::Options options = programOptions(),
               const QStringList& arguments = QApplication::arguments());

} // namespace gui
