/*
 * Checks the text record that folders write with store and read with load: class name, folder
 * name, expanded flag and, for a file folder, a link count and the links, each ended by a TAB. A
 * table of folders with their exact bytes drives a round trip and a test that cuts every record at
 * every length. The remaining tests load or store single records with odd flags, bad counts,
 * oversized fields or a class name already consumed. A refused load has to leave the target
 * unchanged, which is checked by comparing its description or name before and after.
 */
#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "factory.h"
#include "file_folder.h"
#include "folder_test_support.h"
#include "generic_folder.h"
#include "project_folder.h"
#include "record_io.h"

namespace gui {
namespace {

using project_test::describe;

std::string recordOf(IFolder& folder)
{
    std::ostringstream os;
    folder.store(os, std::locale::classic());
    return os.str();
}

// A file folder holding two links that were read from a file (links read
// from a project file are taken without addLink's checks).
std::unique_ptr<CFileFolder> fileFolderWithLinks(const std::string& name, const std::string& first,
                                                 const std::string& second)
{
    auto folder = std::make_unique<CFileFolder>();
    // Flag 1 and count 2 are fixed, so the folder comes out expanded with exactly two links. A TAB
    // inside an argument would split it into two fields and shift the rest.
    std::istringstream is("CFileFolder\t" + name + "\t1\t2\t" + first + "\t" + second + "\t");
    folder->load(is, std::locale::classic());
    return folder;
}

// make builds a new folder at each call, and golden is the complete record expected from it,
// including the last TAB.
struct RecordCase {
    const char* label;
    std::function<std::unique_ptr<IFolder>()> make;
    std::string golden;
};

std::vector<RecordCase> recordCases()
{
    // The lambdas below capture these strings by value, because the returned cases outlive this
    // function's locals.
    const std::string longName(300, 'n');
    const std::string longPath = "/data/" + std::string(5000, 'p') + ".pdf";
    return {
        {"generic",
         [] {
             auto folder = std::make_unique<CGenericFolder>();
             folder->setName("Meters");
             folder->setExpanded(true);
             return folder;
         },
         "CGenericFolder\tMeters\t1\t"},
        {"project",
         [] {
             // Nothing is set here: a new project folder already carries the name Project and is
             // not expanded.
             std::unique_ptr<IFolder> folder = std::make_unique<CProjectFolder>();
             return folder;
         },
         "CProjectFolder\tProject\t0\t"},
        {"generic with a 300-character name",
         [longName] {
             auto folder = std::make_unique<CGenericFolder>();
             folder->setName(longName);
             return folder;
         },
         "CGenericFolder\t" + longName + "\t0\t"},
        {"file folder with two links", [] { return fileFolderWithLinks("Manuals", "/doc/a.pdf", "/doc/b b.txt"); },
         "CFileFolder\tManuals\t1\t2\t/doc/a.pdf\t/doc/b b.txt\t"},
        {"file folder with a 300-character name and a 5,000-character path",
         [longName, longPath] { return fileFolderWithLinks(longName, longPath, "/x"); },
         "CFileFolder\t" + longName + "\t1\t2\t" + longPath + "\t/x\t"},
    };
}

TEST(FolderRecordTest, RecordsHaveTheirExactBytesAndReadBackIntoAFreshFolder)
{
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<IFolder> original = c.make();
        EXPECT_EQ(recordOf(*original), c.golden);

        // typeid applied to a reference of a polymorphic class yields the class of the object
        // itself, so the factory makes a folder of the same class as the original.
        const IFolder& originalFolder = *original;
        std::unique_ptr<IFolder> copy = CFactory::getInstance().createFolder(typeid(originalFolder));
        std::istringstream is(c.golden);
        copy->load(is, std::locale::classic());
        EXPECT_EQ(describe(*copy), describe(*original));
        EXPECT_EQ(recordOf(*copy), c.golden);
        // A byte left unread would be taken for the start of whatever follows in a longer file.
        EXPECT_EQ(is.peek(), std::char_traits<char>::eof()) << "the record must be read to its last TAB";
    }
}

TEST(FolderRecordTest, EveryCutOfARecordThrowsAndChangesNothing)
{
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<IFolder> source = c.make();
        const IFolder& sourceFolder = *source;
        std::unique_ptr<IFolder> target = CFactory::getInstance().createFolder(typeid(sourceFolder));
        target->setName("before");
        // The target gets a name and a child, and below a link if it is a file folder, so that a
        // load which fails halfway has something to damage visibly.
        target->createChild(typeid(CGenericFolder), "child");
        if (auto* files = dynamic_cast<CFileFolder*>(target.get())) {
            std::istringstream old("CFileFolder\tbefore\t0\t1\t/old\t");
            files->load(old, std::locale::classic());
            // Loading a file folder destroys its children, so the child made above is gone and has
            // to be created again.
            files->createChild(typeid(CGenericFolder), "child");
        }
        const std::string before = describe(*target);

        // The length stops one short of the full record. For the 24 characters of
        // "CGenericFolder\tMeters\t1\t" the last cut is 23, where just the final TAB is missing;
        // that must fail too, since an unended field may have lost characters.
        for (std::size_t length = 0; length < c.golden.size(); ++length) {
            std::istringstream is(c.golden.substr(0, length));
            try {
                target->load(is, std::locale::classic());
                ADD_FAILURE() << "no exception for a cut at " << length;
            } catch (const std::runtime_error& error) {
                // The message has to start its complaint with the class being loaded, for example
                // "CFileFolder::load -- ".
                EXPECT_NE(std::string(error.what()).find(std::string(source->getClassName()) + "::load -- "),
                          std::string::npos)
                    << error.what();
            }
            // ASSERT ends the test at the first damaged target, because later cuts would be
            // compared with a folder that is already wrong.
            ASSERT_EQ(describe(*target), before) << "cut at " << length;
        }
    }
}

TEST(FolderRecordTest, MalformedNumbersAndAbsurdCountsAreRefused)
{
    // The rows cover a flag that is a word, an empty flag, a count that is a word, a negative
    // count, a count above the signed 32-bit maximum of 2,147,483,647, and a count of 3 followed
    // by two links.
    const char* records[] = {
        "CGenericFolder\tname\tyes\t",
        "CProjectFolder\tname\t\t",
        "CFileFolder\tname\t0\tmany\t",
        "CFileFolder\tname\t0\t-1\t",
        "CFileFolder\tname\t0\t4000000000\t/a\t",
        "CFileFolder\tname\t0\t3\t/a\t/b\t",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        const std::string className = std::string(record).substr(0, std::string(record).find('\t'));
        // The record's first field selects the class. Wrapping every branch in the same pointer
        // type is what lets the conditional expression compile.
        std::unique_ptr<IFolder> folder = className == "CGenericFolder"   ? std::unique_ptr<IFolder>(new CGenericFolder)
                                          : className == "CProjectFolder" ? std::unique_ptr<IFolder>(new CProjectFolder)
                                                                          : std::unique_ptr<IFolder>(new CFileFolder);
        const std::string before = describe(*folder);
        std::istringstream is(record);
        EXPECT_THROW(folder->load(is, std::locale::classic()), std::runtime_error);
        EXPECT_EQ(describe(*folder), before);
    }
}

TEST(FolderRecordTest, AnyNonZeroExpandedFlagReadsAsExpandedAndIsWrittenAsOne)
{
    CGenericFolder folder;
    // Flag 7 is read as true and stored as 1, so the number itself does not survive a round trip.
    std::istringstream is("CGenericFolder\tname\t7\t");
    folder.load(is, std::locale::classic());
    EXPECT_TRUE(folder.isExpanded());
    EXPECT_EQ(recordOf(folder), "CGenericFolder\tname\t1\t");
}

TEST(FolderRecordTest, AfterTheProjectFileReaderTookTheClassNameOnlyItsTabIsSkipped)
{
    // The file's reader reads the class name as a word and leaves its TAB.
    std::istringstream is("CFileFolder\tDocs\t0\t1\t/doc/a.pdf\t");
    std::string word;
    is >> word;
    ASSERT_EQ(word, "CFileFolder");

    CFileFolder folder;
    // The stream now begins with the TAB in front of Docs. Skipping more than that one character
    // would lose the name, and taking it as the end of an empty name would shift every field after
    // it.
    folder.load(is, std::locale::classic());
    EXPECT_EQ(folder.getName(), "Docs");
    EXPECT_EQ(folder.getLinkCount(), 1);
    EXPECT_EQ(folder.getLink(0), "/doc/a.pdf");
}

TEST(FolderRecordTest, LoadingAFileFolderReplacesLinksAndDestroysChildren)
{
    CFileFolder folder;
    folder.createChild(typeid(CFileFolder), "inner");
    std::istringstream first("CFileFolder\ta\t0\t1\t/one\t");
    folder.load(first, std::locale::classic());
    EXPECT_EQ(IFolder::getChildCount(&folder), 0u);

    // A count of 0 is valid and must remove /one, not keep it. The second load also shows that a
    // folder can be loaded repeatedly.
    std::istringstream second("CFileFolder\tb\t1\t0\t");
    folder.load(second, std::locale::classic());
    EXPECT_EQ(describe(folder), "CFileFolder:b+()[]");
}

TEST(FolderRecordTest, ATabThatReachedANameIsWrittenAsABlank)
{
    CGenericFolder folder;
    // setName takes the TAB, whereas createChild refuses such a name. Written unchanged, it would
    // end the name at "a" and leave "b" where the flag belongs, so store puts a blank in its
    // place.
    folder.setName("a\tb");
    EXPECT_EQ(recordOf(folder), "CGenericFolder\ta b\t0\t");
}

TEST(FolderRecordTest, FieldsOverTheCapAreRefused)
{
    CGenericFolder folder;
    folder.setName("kept");
    // One character over the limit, in a record that is otherwise well formed, so the length is
    // the sole reason for the refusal.
    std::istringstream is("CGenericFolder\t" + std::string(kMaxRecordFieldLength + 1, 'x') + "\t0\t");
    EXPECT_THROW(folder.load(is, std::locale::classic()), std::runtime_error);
    EXPECT_EQ(folder.getName(), "kept");
}

} // namespace
} // namespace gui
