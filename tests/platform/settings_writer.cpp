// A program that saves one setting the way the program does and then either
// ends normally or waits to be killed: the settings tests check what the
// file holds afterwards.
//   settings_writer <organisation> <application> <section> <key> <value> exit|wait
// Prints "saved" once the store took the value.

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "qsettings_store.h"

int main(int argc, char** argv)
{
    if (argc != 7 || (std::strcmp(argv[6], "exit") != 0 && std::strcmp(argv[6], "wait") != 0)) {
        std::fputs("usage: settings_writer <organisation> <application> <section> <key> <value> exit|wait\n", stderr);
        return 2;
    }
    gui::CQSettingsStore store(argv[1], argv[2]);
    if (!store.writeProfileString(argv[3], argv[4], argv[5]))
        return 1;
    std::fputs("saved\n", stdout);
    std::fflush(stdout);
    if (std::strcmp(argv[6], "wait") == 0)
        for (;;)
            ::pause();
    return 0;
}
