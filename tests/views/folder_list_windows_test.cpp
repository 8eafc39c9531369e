// The folder list windows in the right pane: list modes, the file window's
// columns, sizes, links and their desktop verbs.

#include <QApplication>
#include <QHeaderView>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "command_ids.h"
#include "driver_folder_window.h"
#include "file_folder.h"
#include "file_folder_window.h"
#include "file_link_shell.h"
#include "generic_folder.h"
#include "generic_folder_window.h"
#include "gui_test_helpers.h"
#include "message_file_folder_add_link.h"
#include "message_scan_drive_found.h"
#include "message_scan_drive_not_found.h"
#include "modbus_driver_folder.h"
#include "panes_fixture.h"
#include "scripted_file_dialog_service.h"

namespace panes_test {
namespace {

// Exercises the list windows of the right pane much as a user would: a folder is clicked in the
// tree, the active view is cast to its window class, and the cells of its model are compared. File
// links arrive either as a message to the folder tree or through a scripted open dialog, and
// refusals are matched against scripted messages. The fixture builds the folders before each test
// and installs the dialog service. Printing is checked with small shell scripts in place of "lp";
// the print program is a global setting, so teardown puts it back.
const std::string kSite = "\\root\\Project\\Site";
const std::string kFiles = "\\root\\Project\\Files";

class ListWindowsTest : public PanesTest {
protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        // Site comes before its contents because they name it by path. The order in which its
        // three children are added is the order the list mode test expects to see.
        addFolder(typeid(gui::CGenericFolder), kProject, "Site");
        addMeter(kSite, "Meter A");
        addFolder(typeid(gui::CFileFolder), kSite, "Manuals");
        addFolder(typeid(gui::CGenericFolder), kSite, "Spare");
        addFolder(typeid(gui::CFileFolder), kProject, "Files");
        dialogs = std::make_shared<testing_support::CScriptedFileDialogService>();
        gui::setFileDialogService(dialogs);
        settle();
    }

    void TearDown() override
    {
        gui::setFileDialogService(nullptr);
        // Tests point this at scripts in their scratch directory, which must not stay in force for
        // the next test.
        gui::setFilePrintProgram("lp");
        PanesTest::TearDown();
    }

    // Writes the given number of bytes to a file in the scratch directory and returns its full
    // path. An existing file of that name is overwritten, which one test uses to bring a deleted
    // file back. The stream is a temporary, so the file is closed before the path is returned.
    std::string makeFile(const std::string& name, std::size_t bytes)
    {
        const std::string path = scratch.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }

    // Adds the link by message, without the open dialog and its scripted answer; the folder is
    // addressed by its path.
    void link(const std::string& path)
    {
        document->getFolderTree().notify(gui::CMessageFileFolderAddLink(typeid(ListWindowsTest), kFiles, path));
    }

    // Looks up the active view on each call, so it stays right after the pane has changed views.
    // It gives null when the active view is of another kind.
    gui::CFileFolderWindow* fileWindow() { return dynamic_cast<gui::CFileFolderWindow*>(pane->getActiveFolderView()); }

    // Reads one column from top to bottom in the model's row order, so comparisons also check the
    // sorting. Every row needs an item in that column, as the pointer is not tested; a model
    // without rows gives an empty vector.
    std::vector<std::string> column(const QStandardItemModel& model, int c) const
    {
        std::vector<std::string> texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.push_back(model.item(row, c)->text().toStdString());
        return texts;
    }

    std::shared_ptr<testing_support::CScriptedFileDialogService> dialogs;
};

TEST_F(ListWindowsTest, TheFourListModesOnAFolderWithThreeChildren)
{
    clickInTree(kSite);
    auto* list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(column(list->model(), 0), (std::vector<std::string>{"Meter A", "Manuals", "Spare"}));
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(list->model().item(row, 0)->icon().isNull());

    // Details, the start: one column "Folders", 200 wide.
    EXPECT_EQ(list->currentView(), list->detailsView());
    EXPECT_TRUE(list->detailsView()->isVisible());
    EXPECT_EQ(list->model().headerData(0, Qt::Horizontal).toString(), "Folders");
    EXPECT_EQ(list->detailsView()->columnWidth(0), 200);

    // Modes 0, 2 and 3 share one QListView and differ in icon size and view mode, whereas details,
    // the starting mode, uses a view of its own.
    struct Mode {
        int mode;
        int iconSize;
        QListView::ViewMode viewMode;
    };
    for (const Mode m :
         {Mode{0, 32, QListView::IconMode}, Mode{2, 16, QListView::ListMode}, Mode{3, 16, QListView::ListMode}}) {
        pane->setListMode(m.mode);
        auto* shown = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
        // Changing the mode must keep the same window and switch views inside it, so the pointer
        // taken at the start stays usable.
        ASSERT_EQ(shown, list);
        EXPECT_EQ(list->currentView(), list->listView()) << m.mode;
        EXPECT_TRUE(list->listView()->isVisible()) << m.mode;
        EXPECT_EQ(list->listView()->iconSize(), QSize(m.iconSize, m.iconSize)) << m.mode;
        EXPECT_EQ(list->listView()->viewMode(), m.viewMode) << m.mode;
        EXPECT_EQ(list->model().rowCount(), 3) << m.mode;
        testing_support::saveScreenshot(window.get(), QString("list_mode_%1").arg(m.mode));
    }
    // The loop ended with mode 3, so this checks the flow of that mode.
    EXPECT_EQ(list->listView()->flow(), QListView::TopToBottom); // list mode

    // A window made after the change takes the mode.
    pane->setListMode(0);
    clickInTree(kProject);
    auto* later = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getListMode(), 0);
    EXPECT_EQ(later->listView()->iconSize(), QSize(32, 32));
}

TEST_F(ListWindowsTest, TheDriverPageIsAnEmptyReportListWithTwoColumns)
{
    addFolder(typeid(gui::CModbusDriverFolder), kProject, "Modbus");
    // The pane is set to large icons before the page opens, yet the page must still report mode 1:
    // it does not take over the pane's mode.
    pane->setListMode(0);
    clickInTree(kProject + std::string("\\Modbus"));
    auto* page = dynamic_cast<gui::CDriverFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getListMode(), 1);
    EXPECT_EQ(page->model().rowCount(), 0);
    EXPECT_EQ(page->model().headerData(0, Qt::Horizontal).toString(), "Address/Device Type");
    EXPECT_EQ(page->model().headerData(1, Qt::Horizontal).toString(), "Software Version");
}

// The scan's results reach the driver folder as messages; its page lists
// each device found, in address order, and the project file never holds them.
TEST_F(ListWindowsTest, TheDriverPageListsEachDeviceTheScanFoundAndTheProjectFileKeepsNone)
{
    // The reference is kept because the scan messages below go straight to this folder; the cast
    // throws if addFolder made another kind.
    auto& driverFolder =
        dynamic_cast<gui::CModbusDriverFolder&>(addFolder(typeid(gui::CModbusDriverFolder), kProject, "Modbus"));
    clickInTree(kProject + std::string("\\Modbus"));
    auto* page = dynamic_cast<gui::CDriverFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(page, nullptr);
    // Varies only the address, type and version, the three values the page's two columns show.
    const auto found = [](int address, const std::string& type, const std::string& version) {
        return comm::CMessageScanDriveFound(typeid(PanesTest), address, type, version, "None", "None", "", "");
    };
    driverFolder.receive(found(7, "Brisa Tarvo", "3.02"));
    EXPECT_EQ(column(page->model(), 0), (std::vector<std::string>{"7/Brisa Tarvo"}));
    EXPECT_EQ(column(page->model(), 1), (std::vector<std::string>{"3.02"}));
    // A reply that nothing was found at address 4 must not add a row.
    driverFolder.receive(comm::CMessageScanDriveNotFound(typeid(PanesTest), 4));
    driverFolder.receive(found(2, "Other meter", "1.10"));
    // An address that answers again replaces its entry.
    driverFolder.receive(found(7, "Brisa Tarvo", "3.03"));
    // Replies came for addresses 7, 2 and 7 again. The rows follow the address rather than the
    // order of arrival, and the second reply for 7 turned 3.02 into 3.03 instead of adding a third
    // row.
    EXPECT_EQ(column(page->model(), 0), (std::vector<std::string>{"2/Other meter", "7/Brisa Tarvo"}));
    EXPECT_EQ(column(page->model(), 1), (std::vector<std::string>{"1.10", "3.03"}));
    // The entries are no folders: nothing to copy.
    page->selectRow(0);
    gui::CCommandState copy;
    // The page answers for Copy itself, hence true, but leaves it disabled although a row is
    // selected.
    ASSERT_TRUE(page->onUpdateCommand(gui::cmd::kCopy, copy));
    EXPECT_FALSE(copy.enabled);
    testing_support::saveScreenshot(window.get(), "driver_page_found");

    const std::string path = scratch.filePath("found.cvz").toStdString();
    ASSERT_TRUE(document->onSaveDocument(path));
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Finding the folder's own record first shows that the driver folder was saved, so the missing
    // device name means its entries were left out.
    EXPECT_NE(bytes.find("CModbusDriverFolder\tModbus\t"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("Brisa Tarvo"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("3.02"), std::string::npos) << bytes;
}

TEST_F(ListWindowsTest, FileSizesInKilobytesRoundedUp)
{
    EXPECT_EQ(gui::CFileFolderWindow::sizeText(0), "0 KB");
    // The sizes lie around the rounding step: 0 bytes stay 0 KB, 1 byte and 1024 bytes both give 1
    // KB, and 1025 bytes give 2 KB.
    link(makeFile("a_empty.txt", 0));
    link(makeFile("b_one.txt", 1));
    link(makeFile("c_kilo.txt", 1024));
    link(makeFile("d_more.txt", 1025));
    const std::string sparse = scratch.filePath("e_sparse.bin").toStdString();
    {
        const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // Extends the file to 5 GiB without writing the data. That is 5368709120 bytes, more than
        // 32 bits can hold, and must show as 5242880 KB. The off_t operand keeps the
        // multiplication from being done in int.
        ASSERT_EQ(::ftruncate(fd, off_t{5} * 1024 * 1024 * 1024), 0);
        ::close(fd);
    }
    link(sparse);
    clickInTree(kFiles);
    gui::CFileFolderWindow* files = fileWindow();
    ASSERT_NE(files, nullptr);
    const QStandardItemModel& model = files->model();
    EXPECT_EQ(column(model, 0),
              (std::vector<std::string>{"a_empty.txt", "b_one.txt", "c_kilo.txt", "d_more.txt", "e_sparse.bin"}));
    EXPECT_EQ(column(model, 2), (std::vector<std::string>{"0 KB", "1 KB", "1 KB", "2 KB", "5242880 KB"}));
    EXPECT_EQ(column(model, 3)[4], sparse);
    EXPECT_FALSE(model.item(0, 1)->text().isEmpty());
    std::vector<std::string> headings;
    for (int c = 0; c < model.columnCount(); ++c)
        headings.push_back(model.headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(headings, (std::vector<std::string>{"File Name", "Type", "Size", "Location"}));
    EXPECT_EQ(files->detailsView()->columnWidth(0), 150);
    EXPECT_EQ(files->detailsView()->columnWidth(3), 200);
    testing_support::saveScreenshot(window.get(), "file_window");
}

TEST_F(ListWindowsTest, LinkRefusalsShowTheirTextsAndTheOtherFilesAreLinked)
{
    const std::string manual = makeFile("manual.pdf", 10);
    const std::string shortcut = makeFile("desk.LNK", 10);
    const std::string directory = scratch.filePath("folder").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(directory)));
    clickInTree(kFiles);
    gui::CFileFolderWindow* files = fileWindow();
    ASSERT_NE(files, nullptr);
    struct Case {
        std::string path;
        std::string text;
    };
    // The order matters: the second case is a duplicate only because the first one linked the same
    // file. The shortcut has its extension in capitals, which must be recognised too.
    const Case cases[] = {
        {manual, ""},
        {manual, "A link to " + manual + " already exists."},
        {shortcut, shortcut + " is a shortcut and cannot be linked."},
        {directory, directory + " could not be linked."},
        {scratch.filePath("missing.txt").toStdString(),
         scratch.filePath("missing.txt").toStdString() + " could not be linked."},
    };
    for (const Case& c : cases) {
        // Each insert uses up one scripted dialog answer, so exactly one is queued per case.
        dialogs->expectOpen(c.path);
        if (!c.text.empty())
            messages->expect(c.text);
        fileWindow()->onInsertLink();
        // Nothing pending means that the expected refusal was really shown.
        EXPECT_EQ(messages->pending(), 0u) << c.text;
    }
    EXPECT_EQ(dialogs->requests().front().title, "Insert a Link to the project");
    EXPECT_EQ(dialogs->requests().front().filter, "All Files (*.*)|*.*||");
    // Five attempts leave one link: the duplicate did not add a second row, and the refusals after
    // it did not disturb the first.
    EXPECT_EQ(column(fileWindow()->model(), 3), std::vector<std::string>{manual});
}

TEST_F(ListWindowsTest, ThreeSelectedLinksAreDeletedAtOnce)
{
    for (const char* name : {"one.txt", "two.txt", "three.txt", "four.txt"})
        link(makeFile(name, 3));
    clickInTree(kFiles);
    gui::CFileFolderWindow* files = fileWindow();
    ASSERT_NE(files, nullptr);
    QItemSelectionModel* selection = files->currentView()->selectionModel();
    // Rows are sorted by name: four, one, three, two. Selecting 0, 2 and 3 therefore leaves
    // "one.txt" in row 1. The gap in the selection matters, since row numbers shift when links are
    // removed one after another.
    for (int row : {0, 2, 3})
        selection->select(files->model().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    files->currentView()->setFocus();
    QTest::keyClick(files->currentView(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(column(fileWindow()->model(), 0), std::vector<std::string>{"one.txt"});
    // The folder is checked as well as the window, so that a row which merely vanished from the
    // view would not pass.
    auto& links = dynamic_cast<gui::CFileFolder&>(folder(kFiles));
    ASSERT_EQ(links.getLinkCount(), 1);
    EXPECT_EQ(links.getLink(0), scratch.filePath("one.txt").toStdString());
}

TEST_F(ListWindowsTest, OpenAndPrintOfLinksThatCannotBeHandedOn)
{
    const std::string vanishing = makeFile("gone.txt", 5);
    const std::string kept = makeFile("kept.txt", 5);
    link(vanishing);
    link(kept);
    clickInTree(kFiles);
    gui::CFileFolderWindow* files = fileWindow();
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->model().rowCount(), 2);
    // Removed only after the window has listed it, so the row is still there to select while its
    // file is gone.
    ASSERT_EQ(::unlink(vanishing.c_str()), 0);
    files->selectRow(0);
    messages->expect("The specified file could not be located\nFile: " + vanishing);
    files->onOpen();
    EXPECT_EQ(messages->pending(), 0u);
    EXPECT_EQ(messages->shown().back().icon, gui::MessageIcon::Warning);
    messages->expect("The specified file could not be located\nFile: " + vanishing);
    files->onPrint();
    EXPECT_EQ(messages->pending(), 0u);

    files->selectRow(1);
    // A program that does not exist fails to start, so this message comes during onPrint itself,
    // unlike the failure of a command that has already started.
    gui::setFilePrintProgram(scratch.filePath("no-such-lp").toStdString());
    messages->expect("File could not be launched, verify that a program is associated with files of this type\nFile: " +
                     kept);
    files->onPrint();
    EXPECT_EQ(messages->pending(), 0u);

    const std::string locked = makeFile("locked.txt", 5);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    if (::access(locked.c_str(), R_OK) != 0) { // root reads anything
        EXPECT_EQ(gui::openFileLink(locked), 33133u);
    }
}

// A linked file deleted outside the program: after Save and Open its link
// is still listed, marked, so that it can be deleted and the file linked
// again once it is back.
TEST_F(ListWindowsTest, ALinkWhoseFileIsGoneStaysListedAfterReopenAndCanBeDeletedAndLinkedAgain)
{
    const std::string manual = makeFile("manual.pdf", 10);
    const std::string kept = makeFile("kept.txt", 5);
    link(manual);
    link(kept);
    const std::string project = scratch.filePath("links.cvz").toStdString();
    // Saved while both files exist, then one is deleted, so that opening the project meets a
    // stored link without a file.
    ASSERT_TRUE(document->onSaveDocument(project));
    ASSERT_EQ(::unlink(manual.c_str()), 0);
    ASSERT_TRUE(document->onOpenDocument(project));
    clickInTree(kFiles);
    gui::CFileFolderWindow* files = fileWindow();
    ASSERT_NE(files, nullptr);
    // Sorted by name, so the missing manual is in row 1, the row selected below. It shows "File
    // not found" as its type and has no size, but keeps its location.
    EXPECT_EQ(column(files->model(), 0), (std::vector<std::string>{"kept.txt", "manual.pdf"}));
    EXPECT_EQ(column(files->model(), 1)[1], "File not found");
    EXPECT_EQ(column(files->model(), 2), (std::vector<std::string>{"1 KB", ""}));
    EXPECT_EQ(column(files->model(), 3), (std::vector<std::string>{kept, manual}));

    files->selectRow(1);
    messages->expect("The specified file could not be located\nFile: " + manual);
    files->onOpen();
    EXPECT_EQ(messages->pending(), 0u);

    files->currentView()->setFocus();
    QTest::keyClick(files->currentView(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(column(fileWindow()->model(), 3), std::vector<std::string>{kept});
    ASSERT_EQ(dynamic_cast<gui::CFileFolder&>(folder(kFiles)).getLinkCount(), 1);

    // The same path comes back with a new size: 2000 bytes round up to 2 KB, which shows that the
    // row was read afresh.
    ASSERT_EQ(makeFile("manual.pdf", 2000), manual);
    dialogs->expectOpen(manual);
    fileWindow()->onInsertLink();
    // The one message is from the attempt to open the missing file; linking it again must add
    // none.
    EXPECT_TRUE(messages->shown().size() == 1u) << messages->shown().back().text;
    EXPECT_EQ(column(fileWindow()->model(), 2), (std::vector<std::string>{"1 KB", "2 KB"}));
    EXPECT_EQ(column(fileWindow()->model(), 3), (std::vector<std::string>{kept, manual}));
}

// A project file edited by hand may hold a link that is no full path. It is
// kept as it stands, but never followed: it would name a file relative to
// whatever the current directory happens to be.
TEST_F(ListWindowsTest, ALinkThatIsNoFullPathIsKeptAsStoredButNeitherOpenedNorPrinted)
{
    const std::string manual = makeFile("manual.txt", 5);
    link(manual);
    const std::string project = scratch.filePath("links.cvz").toStdString();
    ASSERT_TRUE(document->onSaveDocument(project));
    std::string bytes;
    {
        std::ifstream in(project, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The tab is part of the search so that the match ends where the stored path ends. Only the
    // path is replaced, and the tab that separates it from the next field stays.
    const std::size_t at = bytes.find(manual + '\t');
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, manual.size(), "manual.txt");
    std::ofstream(project, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_TRUE(document->onOpenDocument(project));
    // The file is there, relative to the current directory.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));

    auto& links = dynamic_cast<gui::CFileFolder&>(folder(kFiles));
    ASSERT_EQ(links.getLinkCount(), 1);
    EXPECT_EQ(links.getLink(0), "manual.txt") << "kept as stored";
    clickInTree(kFiles);
    gui::CFileFolderWindow* files = fileWindow();
    ASSERT_NE(files, nullptr);
    files->selectRow(0);
    const std::string printed = scratch.filePath("printed").toStdString();
    const std::string printer = makeFile("fake-lp", 0);
    // The script writes its arguments to a file, so the existence of that file tells whether the
    // print program ran.
    std::ofstream(printer, std::ios::trunc) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >" << printed << "\n";
    ASSERT_EQ(::chmod(printer.c_str(), 0700), 0);
    gui::setFilePrintProgram(printer);
    // A file of this name does exist in the current directory, so the refusal must come from the
    // form of the path and not from a failed search.
    messages->expect("The specified file could not be located\nFile: manual.txt");
    files->onOpen();
    messages->expect("The specified file could not be located\nFile: manual.txt");
    files->onPrint();
    EXPECT_EQ(messages->pending(), 0u);
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(printed))) << "lp never ran";

    ASSERT_TRUE(document->onSaveDocument(project));
    std::ifstream in(project, std::ios::binary);
    const std::string saved(std::istreambuf_iterator<char>(in), {});
    // The tabs on both sides make sure the whole field is "manual.txt" and not the end of a full
    // path.
    EXPECT_NE(saved.find("\tmanual.txt\t"), std::string::npos) << "saved again as it stood";
}

// Whatever a full path holds, "lp" takes it as the file, never as an option.
TEST_F(ListWindowsTest, PrintHandsLpTheFileBehindTheEndOfItsOptions)
{
    const std::string dashed = makeFile("-o landscape.txt", 5);
    const std::string printed = scratch.filePath("printed").toStdString();
    const std::string printer = makeFile("fake-lp", 0);
    // The output is written under another name and then moved into place, so the loop waiting for
    // the file cannot find it half written.
    std::ofstream(printer, std::ios::trunc)
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" >" << printed << ".part && mv " << printed << ".part " << printed << "\n";
    ASSERT_EQ(::chmod(printer.c_str(), 0700), 0);
    gui::setFilePrintProgram(printer);
    ASSERT_EQ(gui::printFileLink(dashed), 0u);
    const QString output = QString::fromStdString(printed);
    // Waits up to 500 times 20 ms, about ten seconds, and stops as soon as the output appears.
    for (int wait = 0; wait < 500 && !QFile::exists(output); ++wait) // lp runs detached
        QTest::qWait(20);
    ASSERT_TRUE(QFile::exists(output));
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The script prints one argument per line, so this also shows that the space in the file name
    // did not split the path in two.
    EXPECT_EQ(file.readAll().toStdString(), "--\n" + dashed + "\n");
}

// A printing command that fails after it started (no printer, no default
// destination) is not left unsaid: its own words and the file are shown.
TEST_F(ListWindowsTest, APrintingCommandThatFailsSaysWhatItReported)
{
    const std::string manual = makeFile("manual.txt", 5);
    link(manual);
    const std::string printer = makeFile("fake-lp", 0);
    // The script starts properly, then writes to its error output and ends with 1, which makes the
    // failure visible only after onPrint has handed the job over.
    std::ofstream(printer, std::ios::trunc)
        << "#!/bin/sh\necho 'lp: Error - no default destination available.' >&2\nexit 1\n";
    ASSERT_EQ(::chmod(printer.c_str(), 0700), 0);
    gui::setFilePrintProgram(printer);
    clickInTree(kFiles);
    gui::CFileFolderWindow* files = fileWindow();
    ASSERT_NE(files, nullptr);
    files->selectRow(0);
    // The beginning of the text is enough for the scripted match; the full wording is compared
    // once the message has arrived.
    messages->expect("The file could not be printed");
    files->onPrint();
    // Printing does not hold the program up: the failure comes when the
    // command ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages->shown().empty(); }, 20000));
    gui::setFilePrintProgram("lp");
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text,
              "The file could not be printed. The printing command \"" + printer +
                  "\" reported: lp: Error - no default destination available.\nFile: " + manual);
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Warning);
}

// Two file folders of one name side by side: Insert Link on the second, the
// one clicked, links into it, and deleting that link leaves the first's.
TEST_F(ListWindowsTest, LinksGoToTheFileFolderTheUserChoseAmongNamesakes)
{
    const std::string manual = makeFile("manual.txt", 5);
    link(manual);
    // Added only after the link above was made, so that link belongs to the first folder. The path
    // now fits both folders, so the second is taken as the project's last child.
    addFolder(typeid(gui::CFileFolder), kProject, "Files");
    auto* second = dynamic_cast<gui::CFileFolder*>(folder(kProject).getChildren().back());
    ASSERT_NE(second, nullptr);
    settle();
    auto& first = dynamic_cast<gui::CFileFolder&>(folder(kFiles));
    ASSERT_NE(second, &first);

    QTreeWidgetItem* projectItem = treeItem(kProject);
    QTreeWidgetItem* secondItem = projectItem->child(projectItem->childCount() - 1);
    ASSERT_EQ(secondItem->text(0), "Files");
    // Scrolled into view first, because the click is aimed at the item's rectangle inside the
    // viewport.
    tree->scrollToItem(secondItem);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(secondItem).center());
    settle();
    // Names and paths are equal, so only comparing the folder objects shows that the click chose
    // the second one.
    ASSERT_EQ(document->getFolderTree().getCurrentFolder(), second);
    const std::string drawing = makeFile("drawing.txt", 3);
    dialogs->expectOpen(drawing);
    tree->onInsertLink();
    settle();
    ASSERT_EQ(second->getLinkCount(), 1);
    EXPECT_EQ(second->getLink(0), drawing);
    ASSERT_EQ(first.getLinkCount(), 1);
    EXPECT_EQ(first.getLink(0), manual);
    gui::CFileFolderWindow* files = fileWindow();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->model().rowCount(), 1);

    files->selectRow(0);
    // Deletes through the window of the second folder; the link in its namesake must still be
    // there afterwards.
    EXPECT_TRUE(files->onCommand(gui::cmd::kDeleteLink));
    settle();
    EXPECT_EQ(second->getLinkCount(), 0);
    ASSERT_EQ(first.getLinkCount(), 1);
    EXPECT_EQ(first.getLink(0), manual);
}

TEST_F(ListWindowsTest, TheFileMenusWithAndWithoutASelection)
{
    link(makeFile("one.txt", 3));
    clickInTree(kFiles);
    gui::CFileFolderWindow* files = fileWindow();
    ASSERT_NE(files, nullptr);
    services.leftActive = false;
    std::unique_ptr<QMenu> menu(files->makeContextMenu());
    std::vector<std::pair<std::string, bool>> items;
    // Entries are compared as text, slash and command id, together with their enabled state. A
    // separator has neither text nor id and so reads "/".
    for (QAction* action : menu->actions())
        items.emplace_back(action->text().toStdString() + "/" + action->property("commandId").toString().toStdString(),
                           action->isEnabled());
    EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{{"Insert &Link.../32794", true},
                                                                {"Insert &File.../32795", false}}));
    files->selectRow(0);
    // The caller owns the menu it gets; reset deletes the first one along with its actions before
    // the list is filled again.
    menu.reset(files->makeContextMenu());
    items.clear();
    for (QAction* action : menu->actions())
        items.emplace_back(action->text().toStdString() + "/" + action->property("commandId").toString().toStdString(),
                           action->isEnabled());
    EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                         {"&Open/32800", true}, {"&Print/32801", true}, {"/", true}, {"&Delete/32816", true}}));
}

} // namespace
} // namespace panes_test
