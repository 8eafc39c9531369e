// Runs every stored input of the project file fuzz target (seeds and any
// input that once broke it) through the target's entry function.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "project_fuzz_entries.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

TEST(ProjectFuzzCorpusReplay, ProjectFile)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(CALVORA_TEST_DATA_DIR) / "fuzz" / "projects"))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 5u) << "the stored corpus is missing";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(fuzz::loadProjectFile(bytes.data(), bytes.size()), 0);
    }
}

} // namespace
} // namespace gui
