// Export of a parameter folder to a TAB-separated text file, through the
// command the main window routes: the bytes written, what is left out or
// masked, and failures that must leave an existing file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "application_locale.h"
#include "command_ids.h"
#include "custom_parameter_folder.h"
#include "export_parameters_command.h"
#include "file_dialog_service.h"
#include "file_folder.h"
#include "generic_folder.h"
#include "message_load_project.h"
#include "message_service.h"
#include "meter_test_support.h"
#include "parameter.h"
#include "parameter_export.h"
#include "parameter_proxy.h"
#include "property.h"
#include "property_int_value.h"
#include "property_string_value.h"
#include "scripted_file_dialog_service.h"
#include "scripted_message_service.h"
#include "text_file_writer.h"

namespace {

using namespace project_test;

// Binary mode keeps CR LF pairs as they are stored, so comparisons are byte for byte. A path that
// cannot be opened gives an empty string rather than an error, so a match with non-empty text also
// proves that the file exists.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole content of path. The stream is closed on return, so the bytes are handed over
// before the export under test touches the file.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The expected bytes of a full export of the fixture's "All Parameters". The stored-project test
// takes its header line from here too, so a change to the data file reaches both.
std::string golden()
{
    return readFile(std::string(CALVORA_TEST_DATA_DIR) + "/export/all_parameters.txt");
}

// Names of the entries directly in the directory, sorted because directory_iterator promises no
// order. Comparing the complete list is what shows that no temporary file stayed beside the
// target.
std::vector<std::string> filesIn(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A meter of export_meter.dsc at "\root\Project\Meter" whose "All
// Parameters" also holds a parameter with neither "Setup 1" nor "Unit" and
// a proxy of a meter that no longer exists; the command is routed as the
// main window routes it, with scripted dialogs and messages.
class ParameterExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui::setMessageService(messages);
        gui::setFileDialogService(files);
        meter = &p.addMeter("\\root\\Project", "Meter", "export_meter.dsc");
        all = &p.parameterFolder("\\root\\Project\\Meter\\All Parameters");

        // "Hide" is 0, so this parameter is not left out as a hidden one; it tests a row with no
        // property behind its last two columns.
        auto bare = std::make_unique<gui::CParameter>();
        bare->addProperty(gui::CProperty("ID", std::make_unique<gui::CPropertyStringValue>("50", 0, 80), 0, true));
        bare->addProperty(gui::CProperty("Name", std::make_unique<gui::CPropertyStringValue>("Bare", 0, 80), 0, true));
        bare->addProperty(gui::CProperty("Hide", std::make_unique<gui::CPropertyIntValue>(0), 0, true));
        // The meter takes ownership here. The proxy on the next line is built from the parameter
        // found by ID, so the order of the two calls matters.
        meter->addParameter(std::move(bare));
        all->addParameter(std::make_unique<gui::CParameterProxy>(*meter->findParameterID("50")));

        // Starts as a proxy of the existing parameter 7. Only its alias is then turned to a path
        // where no folder stands, so it has no parameter to lead to.
        auto stale = std::make_unique<gui::CParameterProxy>(*meter->findParameterID("7"));
        stale->renameAlias("\\root\\Project\\Gone");
        all->addParameter(std::move(stale));
        // The command takes its folder from the tree's current folder; a test that needs another
        // one sets it again.
        p.project.tree.setCurrentFolder(all);
    }
    // A scripted dialog answer or message that was not used up fails the test here. The services
    // are set for the whole process, so they are taken out again before the next test.
    void TearDown() override
    {
        EXPECT_EQ(files->pending(), 0u);
        EXPECT_EQ(messages->pending(), 0u);
        gui::setFileDialogService(nullptr);
        gui::setMessageService(nullptr);
    }

    // Runs the command as the menu does: only when its update enables it.
    void runExport()
    {
        // A failed ASSERT leaves only this function, and the calling test goes on to its own
        // checks. The result of onUpdateCommand says whether the id belongs to this command;
        // state.enabled says whether it may run now.
        gui::CCommandState state;
        ASSERT_TRUE(command.onUpdateCommand(gui::cmd::kExportParameters, state));
        ASSERT_TRUE(state.enabled);
        ASSERT_TRUE(command.onCommand(gui::cmd::kExportParameters));
    }

    // Has to stand before command, which is built from its tree: members are initialised in the
    // order of their declaration.
    MeterProject p;
    gui::CProjectDriveFolder* meter = nullptr;
    gui::CProjectParameterFolder* all = nullptr;
    gui::CExportParametersCommand command{p.project.tree};
    TemporaryDirectory dir;
    // Shared with the gui's service, so a test can script answers before the run and read what was
    // shown after it.
    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    std::shared_ptr<testing_support::CScriptedFileDialogService> files =
        std::make_shared<testing_support::CScriptedFileDialogService>();
};

TEST_F(ParameterExport, AllParametersEqualTheGoldenFile)
{
    const auto target = dir.path() / "all.txt";
    // Scripts the path that the save dialog hands back.
    files->expectSave(target.string());
    runExport();

    EXPECT_EQ(readFile(target), golden());
    EXPECT_TRUE(messages->shown().empty());
    ASSERT_EQ(files->requests().size(), 1u);
    EXPECT_EQ(files->requests()[0].filter, "Text Document (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(files->requests()[0].defaultExtension, "txt");
    EXPECT_EQ(files->requests()[0].initialPath, "");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"all.txt"});
}

TEST_F(ParameterExport, ThePasswordValueNeverReachesTheFile)
{
    // The value has five digits and the mask eight asterisks, so the mask does not follow the
    // value's length. The unit is empty, hence the tab straight before the line end.
    meter->findParameterID("90")->getProperty("Setup 1", gui::applicationLocale()).setString("31337");
    const auto target = dir.path() / "all.txt";
    files->expectSave(target.string());
    runExport();

    const std::string text = readFile(target);
    EXPECT_EQ(text.find("31337"), std::string::npos);
    EXPECT_NE(text.find("90\tPassword\t********\t\r\n"), std::string::npos);
}

TEST_F(ParameterExport, ALongerExistingFileHoldsExactlyTheNewBytes)
{
    const auto target = dir.path() / "old.txt";
    // Filler that would show behind the new text if the export wrote over the old file without
    // cutting it off.
    writeFile(target, std::string(20000, 'x'));
    files->expectSave(target.string());
    runExport();

    EXPECT_EQ(readFile(target), golden());
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"old.txt"});
}

TEST_F(ParameterExport, EveryParameterHiddenGivesTheHeaderAlone)
{
    // The flag is set on the meter's own parameters, to which the folder's proxies lead. The stale
    // proxy has no parameter to hide and must be left out all the same.
    for (const auto& parameter : meter->getParameters())
        parameter->getProperty("Hide", gui::applicationLocale()).setInt(1);
    const auto target = dir.path() / "hidden.txt";
    files->expectSave(target.string());
    runExport();

    // The quotes round ID are part of the file; the other three headings stand bare.
    EXPECT_EQ(readFile(target), "\"ID\"\tName\tSetup 1\tUnit\r\n");
}

TEST_F(ParameterExport, CancelWritesNothing)
{
    // nullopt stands for a dialog closed without a choice. The command still counts as handled,
    // since runExport expects true from it.
    files->expectSave(std::nullopt);
    runExport();
    EXPECT_TRUE(filesIn(dir.path()).empty());
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(ParameterExport, ATargetInAMissingDirectoryIsReportedWithPathAndReason)
{
    // "missing" is not created, so the file cannot be opened. expect is given only a part of the
    // message, the path; the reason is checked separately below.
    const auto target = dir.path() / "missing" / "all.txt";
    files->expectSave(target.string());
    messages->expect(target.string());
    runExport();

    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_NE(messages->shown()[0].text.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Error);
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

// The file-size limit cuts the export short as a full disk would; it is set
// in a child process so that nothing else of the test run meets it.
TEST_F(ParameterExport, AShortWriteIsReportedAndLeavesTheOldFileAndNoTemporaryFile)
{
    const auto target = dir.path() / "old.txt";
    const std::string old = "the previous export\r\n";
    writeFile(target, old);
    // The child works on a copy of the fixture, so what its services record is lost to the parent.
    // The pipe carries the message texts back.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails
        // with EFBIG instead, whose text is "File too large".
        std::signal(SIGXFSZ, SIG_IGN);
        // 40 bytes hold the header line of 24 and 16 more, so the export cannot be completed.
        const rlimit limit{40, 40};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Scripted after the fork, in the child alone: the parent's services have nothing pending,
        // and its TearDown checks still hold.
        files->expectSave(target.string());
        messages->expect(target.string());
        command.onCommand(gui::cmd::kExportParameters);
        // The child uses no EXPECT, because a failure noted in its copy of the test would not
        // reach the parent's results.
        std::string report;
        for (const auto& shown : messages->shown())
            report += shown.text + "\n";
        // The file-size limit does not apply to a pipe, so the report may be longer than 40 bytes.
        // _exit then ends the child without running TearDown, destructors or exit handlers on its
        // copy of the test.
        const ssize_t written = ::write(pipeEnds[1], report.data(), report.size());
        ::close(pipeEnds[1]);
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    // read returns 0 only when no write end is open any more, which is why the parent has closed
    // its own first. A report longer than 512 bytes arrives in several rounds.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    // Waits only after the pipe is drained; the other way round, a child blocked on a full pipe
    // would never finish.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(report, "Could not write \"" + target.string() + "\": File too large\n");
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"old.txt"});
}

TEST_F(ParameterExport, EnabledExactlyForProjectAndCustomParameterFolders)
{
    auto& custom = p.project.create(typeid(gui::CCustomParameterFolder), "\\root\\Project", "Custom");
    auto& generic = p.project.create(typeid(gui::CGenericFolder), "\\root\\Project", "Group");
    auto& fileFolder = p.project.create(typeid(gui::CFileFolder), "\\root\\Project", "Files");
    const struct {
        gui::IFolder* folder;
        bool enabled;
    } cases[] = {
        {nullptr, false},     {&p.project.project(), false},
        {meter, false},       {all, true},
        {&custom, true},      {&generic, false},
        {&fileFolder, false}, {p.project.tree.getRoot(), false},
    };
    for (const auto& c : cases) {
        p.project.tree.setCurrentFolder(c.folder);
        // A fresh state for each folder, so that "enabled" cannot carry over from the case before.
        // The command claims its id for every folder in the table, even where it is disabled.
        gui::CCommandState state;
        ASSERT_TRUE(command.onUpdateCommand(gui::cmd::kExportParameters, state));
        EXPECT_EQ(state.enabled, c.enabled) << (c.folder ? gui::IFolder::getPath(c.folder) : "none");
    }
    gui::CCommandState other;
    // The next id is another command's, so neither call may claim it.
    EXPECT_FALSE(command.onUpdateCommand(gui::cmd::kExportParameters + 1, other));
    EXPECT_FALSE(command.onCommand(gui::cmd::kExportParameters + 1));
}

TEST_F(ParameterExport, NoCurrentFolderShowsItsMessage)
{
    // runExport would stop at its enabled check here. Called directly, the command reports the
    // missing folder and still returns true as handled.
    p.project.tree.setCurrentFolder(nullptr);
    messages->expect("No folder selected!");
    EXPECT_TRUE(command.onCommand(gui::cmd::kExportParameters));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Error);
}

// Folders of a project file written by hand, whose parameters carry no
// "Hide" property: each is exported with the rows it shows. "Favourites" also
// names a parameter of a meter that is not in the project, which is left out.
struct StoredFolderExport {
    const char* folder;
    // The rows after the header line. Each ends with CR LF, and an empty unit leaves a tab right
    // before it.
    const char* body;
};

const StoredFolderExport kStoredFolderExports[] = {
    {"\\root\\Project\\Plant\\Meter 1\\All Parameters\\Setup",
     "12\tFlow unit\tm3/h\t\r\n20\tFull scale\t1500\tm3/h\r\n"},
    {"\\root\\Project\\Plant\\Meter 1\\All Parameters",
     "12\tFlow unit\tm3/h\t\r\n20\tFull scale\t1500\tm3/h\r\n30\tRange limit\t6000\t\r\n"},
    {"\\root\\Project\\Favourites", "30\tRange limit\t6000\t\r\n"},
};

TEST(ParameterExportOfAStoredProject, EachFolderWritesTheRowsItShows)
{
    // An empty type that only supplies the type_info the load message asks for.
    struct LoadView {};
    MeterProject p;
    p.project.tree.notify(gui::CMessageLoadProject(typeid(LoadView), std::string(CALVORA_TEST_DATA_DIR) +
                                                                         "/projects/device_subtree.cvz"));
    TemporaryDirectory dir;
    // The + 2 takes in the CR LF itself, so a row's body can follow directly.
    const std::string header = golden().substr(0, golden().find("\r\n") + 2);
    for (const StoredFolderExport& row : kStoredFolderExports) {
        // A path that led to another kind of folder would throw std::bad_cast. All rows use one
        // target, so each later export also has to replace the file of the row before.
        auto& folder = dynamic_cast<gui::CParameterFolder&>(p.folder(row.folder));
        const auto target = dir.path() / "stored.txt";
        gui::exportParameters(folder, target.string());
        EXPECT_EQ(readFile(target), header + row.body) << row.folder;
    }
}

TEST(TextFileWriter, SeparatorsAsTheirCodesSay)
{
    TemporaryDirectory dir;
    const auto target = dir.path() / "separators.txt";
    gui::CTextFileWriter writer;
    // Without an open file write returns 0 and drops the text: "not open" does not occur in the
    // expected bytes.
    EXPECT_EQ(writer.write("not open", gui::CTextFileWriter::kCrLf), 0);
    writer.open(target.string());
    ASSERT_TRUE(writer.isOpen());
    // Each digit is followed by the separator of its own code: 0 none, 1 CR LF, 2 a comma, 3 a
    // tab, 4 a comma and CR LF, 5 a tab and CR LF. Code 6 adds nothing; the tab and line end after
    // "6" come from writeSeparator.
    for (int code = 0; code <= 6; ++code)
        EXPECT_EQ(writer.write(std::to_string(code), code), 0);
    EXPECT_EQ(writer.writeSeparator(gui::CTextFileWriter::kTabCrLf), 0);
    EXPECT_FALSE(std::filesystem::exists(target)); // nothing replaced before close
    EXPECT_EQ(writer.close(), 0);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(readFile(target), "01\r\n2,3\t4,\r\n5\t\r\n6\t\r\n");
}

} // namespace
