// The program: one application object over a QApplication.
#include <QApplication>

#include <exception>
#include <iostream>
#include <utility>

#include "main_frame.h"
#include "quenfold_app.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    try {
        gui::CQuenfoldApp::Options options;
        options.mainWindowFactory = gui::makeMainFrame;
        gui::CQuenfoldApp app(std::move(options));
        switch (app.initInstance(QApplication::arguments())) {
        case gui::CQuenfoldApp::StartResult::AnotherInstanceRunning:
            return 0;
        case gui::CQuenfoldApp::StartResult::Failed:
            std::cerr << "calvora: cannot start\n";
            return 1;
        case gui::CQuenfoldApp::StartResult::Running:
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
