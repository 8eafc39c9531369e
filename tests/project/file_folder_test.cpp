/*
 * Exercises a CFileFolder's list of file links against real files on disk: adding, finding,
 * deleting, reading properties and copying. The fixture hands every test its own temporary
 * directory and an empty folder, because addLink and getLinkProperties look at the disk. Two
 * helpers reduce results to plain values: one lists the links in order, the other turns a thrown
 * exception into its text. After a refused call the tests compare the link list again, so a call
 * that throws too late, with the folder already changed, is caught.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_folder.h"
#include "folder_test_support.h"

namespace gui {
namespace {

using project_test::TemporaryDirectory;

std::vector<std::string> linksOf(const CFileFolder& folder)
{
    std::vector<std::string> links;
    for (int i = 0; i < folder.getLinkCount(); ++i)
        links.push_back(folder.getLink(static_cast<std::size_t>(i)));
    return links;
}

// The text of what `action` throws, checked to be of type Error.
template <class Error>
std::string errorText(const std::function<void()>& action)
{
    // The expected type is caught before std::exception, so the second handler sees just the other
    // types. Classes derived from Error pass too: errorText<std::logic_error> would accept a
    // std::out_of_range.
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    } catch (const std::exception& other) {
        // The prefix keeps this from equalling an expected message, and a failed comparison still
        // shows what was thrown.
        return std::string("wrong exception: ") + other.what();
    }
    return "nothing thrown";
}

class FileFolderTest : public ::testing::Test {
protected:
    TemporaryDirectory dir_;
    CFileFolder folder_;
};

TEST_F(FileFolderTest, AddLinkReturnsTheIndexAndKeepsTheOrder)
{
    const std::string a = dir_.file("a.txt");
    const std::string b = dir_.file("b.pdf", 3);
    EXPECT_EQ(folder_.addLink(a), 0);
    EXPECT_EQ(folder_.addLink(b), 1);
    EXPECT_EQ(linksOf(folder_), (std::vector<std::string>{a, b}));
}

TEST_F(FileFolderTest, AddLinkRefusesInItsOrderAndChangesNothing)
{
    const std::string existing = dir_.file("a.txt");
    folder_.addLink(existing);
    // An existing shortcut file, whose name also does not exist in another case.
    const std::string shortcut = dir_.file("x.LNK");
    std::filesystem::create_directory(dir_.path() / "sub");
    // TAB is the character that ends a field in a stored folder record, so a path holding one
    // could not be read back.
    const std::string tabbed = dir_.file("tab\there.txt");

    struct Case {
        const char* label;
        std::string path;
        // Holds one instantiation of errorText, which lets every row name its own exception type.
        std::function<std::string(const std::function<void()>&)> errorOf;
        const char* text;
    };
    // Some rows fix the order of the checks. The missing gone.lnk reports a shortcut and not a
    // missing file, so the extension is examined before the disk. The tabbed file does exist, so
    // the TAB alone is the reason for its refusal.
    const Case cases[] = {
        {"duplicate", existing, errorText<std::runtime_error>, "CFileFolder::addLink -- attempt to add duplicate link"},
        {"existing shortcut", shortcut, errorText<CFileFolderShortcutException>,
         "CFileFolder::addLink -- attempt to add a shortcut"},
        {"missing shortcut", (dir_.path() / "gone.lnk").string(), errorText<CFileFolderShortcutException>,
         "CFileFolder::addLink -- attempt to add a shortcut"},
        {"missing file", (dir_.path() / "gone.txt").string(), errorText<std::logic_error>,
         "CFileFolder::addLink -- GetFileAttributes returned at error code"},
        {"empty path", "", errorText<std::logic_error>,
         "CFileFolder::addLink -- GetFileAttributes returned at error code"},
        {"directory", (dir_.path() / "sub").string(), errorText<CFileFolderBadFileType>,
         "CFileFolder::addLink -- cannot link to directories"},
        {"existing file with a TAB", tabbed, errorText<std::logic_error>,
         "CFileFolder::addLink -- a path with a tab cannot be stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.errorOf([&] { folder_.addLink(c.path); }), c.text);
        // The single link added before the table must still be the whole list, whichever check
        // refused the path.
        EXPECT_EQ(linksOf(folder_), (std::vector<std::string>{existing}));
    }
}

TEST_F(FileFolderTest, PathsDifferingOnlyInCaseAreTwoLinksAndGetIndexIsCaseSensitive)
{
    const std::string lower = dir_.file("a.txt");
    const std::string upper = dir_.file("A.TXT");
    folder_.addLink(lower);
    EXPECT_EQ(folder_.addLink(upper), 1);

    EXPECT_EQ(folder_.getIndex(upper), 1);
    EXPECT_EQ(folder_.getIndex(lower), 0);
    // Matches both stored links when case is ignored and neither when it counts, so the throw
    // shows that getIndex compares the exact text.
    const std::string mixed = (dir_.path() / "A.txt").string();
    EXPECT_EQ(errorText<std::logic_error>([&] { folder_.getIndex(mixed); }),
              "CFileFolder::getIndex() -- file path not found");
}

TEST_F(FileFolderTest, DeleteLinkMovesTheOthersUpAndRefusesAnIndexPastTheEnd)
{
    const std::string a = dir_.file("a");
    const std::string b = dir_.file("b");
    const std::string c = dir_.file("c");
    for (const std::string& path : {a, b, c})
        folder_.addLink(path);

    // Removing index 0 moves c from index 2 to 1; an index kept from before a deletion may name
    // another link afterwards.
    folder_.deleteLink(0);
    EXPECT_EQ(linksOf(folder_), (std::vector<std::string>{b, c}));
    EXPECT_EQ(folder_.getIndex(c), 1);

    // Two links remain, so 2 is the first index past the end. The three calls share one message.
    EXPECT_EQ(errorText<std::out_of_range>([&] { folder_.deleteLink(2); }), "invalid vector<T> subscript");
    EXPECT_EQ(errorText<std::out_of_range>([&] { folder_.getLink(2); }), "invalid vector<T> subscript");
    EXPECT_EQ(errorText<std::out_of_range>([&] { folder_.getLinkProperties(5); }), "invalid vector<T> subscript");
    EXPECT_EQ(linksOf(folder_), (std::vector<std::string>{b, c}));
}

TEST_F(FileFolderTest, PropertiesGiveNamePathAndSizeUpToASparseFiveGibibyteFile)
{
    // 5 GiB is 5,368,709,120, above the 32-bit limit of 4,294,967,295. A size cut to 32 bits would
    // come back as 1,073,741,824.
    constexpr std::uintmax_t kFiveGiB = std::uintmax_t{5} << 30;
    const std::uintmax_t sizes[] = {0, 1, 1025, kFiveGiB};
    for (const std::uintmax_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string name = "file " + std::to_string(size) + ".bin";
        const std::string path = dir_.file(name, size);
        // The folder is shared by all rounds, so the index grows from 0 to 3 and must be taken
        // from addLink.
        const auto index = static_cast<std::size_t>(folder_.addLink(path));

        const CFileLinkProperties properties = folder_.getLinkProperties(index);
        EXPECT_EQ(properties.displayName, name);
        EXPECT_EQ(properties.path, path);
        EXPECT_EQ(properties.size, size);
    }
}

TEST_F(FileFolderTest, PropertiesOfAFileThatIsGoneOrADirectoryNowFail)
{
    const std::string path = dir_.file("soon gone.txt", 10);
    folder_.addLink(path);
    // The link stays in the folder when its file disappears; the properties are read from the disk
    // at the time of the call, which is why it fails now.
    std::filesystem::remove(path);
    const char* error = "CFileFolder::getLinkProperties SHGetFileInfo returned an error";
    EXPECT_EQ(errorText<std::logic_error>([&] { folder_.getLinkProperties(0); }), error);

    // The path exists again but names a directory, and that gives the same error as a missing
    // file.
    std::filesystem::create_directory(path);
    EXPECT_EQ(errorText<std::logic_error>([&] { folder_.getLinkProperties(0); }), error);
}

TEST_F(FileFolderTest, ShallowCopyTakesNameFlagAndLinks)
{
    folder_.setName("Manuals");
    folder_.setExpanded(true);
    folder_.addLink(dir_.file("a"));
    CFileFolder copy;
    // With a link of its own beforehand, the copy can equal the source only if shallowCopy
    // replaces the list instead of appending to it.
    copy.addLink(dir_.file("old"));

    copy.shallowCopy(folder_);

    EXPECT_EQ(project_test::describe(copy), project_test::describe(folder_));
}

} // namespace
} // namespace gui
