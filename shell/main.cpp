// The program: the application over a QApplication (see run_program.h; the
// tests of the whole program run the same function).
#include <QApplication>

#include "run_program.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return gui::runProgram();
}
