// Writes the sample project with the program's own document and its Save:
// the project File > New makes, with the Modbus RTU driver folder that no
// command of the program creates.
//
//   calvora_make_sample_project PROJECT-FILE

#include <cstdio>
#include <string>
#include <typeinfo>

#include "document.h"
#include "message_create_folder.h"
#include "message_expand_folder.h"
#include "modbus_driver_folder.h"
#include "parameter_group.h"

namespace {

constexpr const char* kProjectPath = "\\root\\Project";
constexpr const char* kDriverFolderName = "Modbus RTU";

struct SampleProjectWriter {};

bool writeSampleProject(const std::string& path)
{
    gui::CQuenfoldDoc& document = gui::getDocument();
    document.onNewDocument();
    document.getFolderTree().notify(gui::CMessageCreateFolder(typeid(SampleProjectWriter),
                                                              typeid(gui::CModbusDriverFolder), kProjectPath,
                                                              kDriverFolderName, persona::CParameterGroup(-1)));
    // Opened, the tree shows the driver folder at once.
    document.getFolderTree().notify(gui::CMessageExpandFolder(typeid(SampleProjectWriter), kProjectPath, true));
    // The program's Save: a failure was said on standard error already.
    return document.onSaveDocument(path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROJECT-FILE\n", argv[0]);
        return 2;
    }
    const bool written = writeSampleProject(argv[1]);
    gui::resetDocument();
    return written ? 0 : 1;
}
