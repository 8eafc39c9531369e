// Runs every stored fuzz input (seeds and any input that once crashed)
// through the fuzz targets' entry functions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "description_reader.h"
#include "persona_fuzz_entries.h"

namespace persona {
namespace {

namespace fs = std::filesystem;

// Each test lists one corpus folder in sorted order, reads each file into a byte vector and passes
// it to one fuzz entry, which must return 0. The description section is state shared between
// tests, so the parser test resets it and the build test checks it.
std::vector<fs::path> corpus(const char* name)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(CALVORA_TEST_DATA_DIR) / "fuzz" / name)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // Directory iteration order is unspecified; sorting keeps the replay order repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace, so the bytes arrive unchanged; a file that
    // cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzCorpusReplay, DescriptionParser)
{
    const std::vector<fs::path> files = corpus("description");
    // Without this minimum an empty folder would pass, since the loop would check nothing.
    ASSERT_GE(files.size(), 5u) << "the stored corpus is missing";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = bytesOf(file);
        EXPECT_EQ(fuzz::describeText(bytes.data(), bytes.size()), 0);
    }
    // Keeps a section left by these inputs from reaching the None check in PersonaBuild when both
    // run in one process.
    setDescriptionSection(DescriptionSection::None);
}

TEST(FuzzCorpusReplay, PersonaBuild)
{
    const std::vector<fs::path> files = corpus("build");
    ASSERT_GE(files.size(), 5u) << "the stored corpus is missing";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = bytesOf(file);
        EXPECT_EQ(fuzz::buildPersona(bytes.data(), bytes.size()), 0);
    }
    EXPECT_EQ(currentDescriptionSection(), DescriptionSection::None);
}

TEST(FuzzCorpusReplay, PersonaRecords)
{
    const std::vector<fs::path> files = corpus("records");
    ASSERT_GE(files.size(), 5u) << "the stored corpus is missing";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = bytesOf(file);
        // A nonzero result fails the test but the remaining files still run.
        EXPECT_EQ(fuzz::loadRecords(bytes.data(), bytes.size()), 0);
    }
}

} // namespace
} // namespace persona
