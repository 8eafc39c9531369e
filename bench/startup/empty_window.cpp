// The yardstick of the start-up benchmark: an empty Qt window of the main
// window's size, built and reporting its first frame as the program does.
#include <QApplication>
#include <QWidget>

#include "first_frame_report.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(816, 560);
    gui::CFirstFrameReport::watch(window);
    window.show();
    return QApplication::exec();
}
