// The windows and dialogs ask comm, never the Modbus library: only the RTU
// settings dialog, which edits the library's settings record, includes a
// header that declares the library's types.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

/// Headers that declare the library's types: its own, and comm's that
/// hand them on.
const std::set<std::string> kLibraryHeaders = {"fennick.h", "irda_device_search.h"};
const std::set<std::string> kAllowedFiles = {"configure_modbus_rtu_dlg.h", "configure_modbus_rtu_dlg.cpp"};

/// The files under `root` that include one of the library's headers.
std::vector<std::string> filesIncludingTheLibrary(const std::filesystem::path& root)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            for (const std::string& header : kLibraryHeaders)
                if (line.rfind("#include", 0) == 0 && line.find('"' + header + '"') != std::string::npos)
                    found.push_back(entry.path().filename().string() + ": " + header);
        }
    }
    return found;
}

TEST(LibraryBoundaryTest, OnlyTheRtuSettingsDialogIncludesTheModbusLibrary)
{
    const std::vector<std::string> found = filesIncludingTheLibrary(CALVORA_SOURCE_DIR "/views");
    ASSERT_FALSE(found.empty()) << "the RTU settings dialog edits the library's record";
    for (const std::string& hit : found) {
        const std::string file = hit.substr(0, hit.find(':'));
        EXPECT_TRUE(kAllowedFiles.count(file) != 0) << hit;
    }
}

} // namespace
