#include "run_program.h"

#include <QApplication>

#include <csignal>
#include <exception>
#include <iostream>
#include <utility>

#include "main_frame.h"

namespace gui {

CQuenfoldApp::Options programOptions()
{
    CQuenfoldApp::Options options;
    options.mainWindowFactory = makeMainFrame;
    return options;
}

int runProgram(CQuenfoldApp::Options options, const QStringList& arguments)
{
    // A write past the file-size limit then fails with EFBIG, which a save
    // or an export reports and recovers from, instead of the signal ending
    // the program with the user's work.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        CQuenfoldApp app(std::move(options));
        switch (app.initInstance(arguments)) {
        case CQuenfoldApp::StartResult::AnotherInstanceRunning:
            return 0;
        case CQuenfoldApp::StartResult::Failed:
            std::cerr << "calvora: cannot start\n";
            return 1;
        case CQuenfoldApp::StartResult::Running:
            break;
        }
        const int code = QApplication::exec();
        app.exitInstance();
        return code;
    } catch (const std::exception& error) {
        std::cerr << "calvora: " << error.what() << '\n';
        return 1;
    }
}

} // namespace gui
