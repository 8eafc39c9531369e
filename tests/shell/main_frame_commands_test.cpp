// The main window's commands over a project with meters: the option
// dialogs (stored on OK only), the device password entry for the grid or
// device page the right pane shows, the menus' states for device and
// parameter folders, printing two meters and a filtered "All Parameters",
// the export, and the dialogs the frame installs for the project layer.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "command_ids.h"
#include "command_router.h"
#include "comm_tolerance_dlg.h"
#include "custom_parameter_folder.h"
#include "device_folder_view.h"
#include "document.h"
#include "drives_aliases_dlg.h"
#include "file_dialog_service.h"
#include "fixed_metrics_report_device.h"
#include "flow_meter_persona_manager.h"
#include "folder_tree.h"
#include "folder_view.h"
#include "gui_test_helpers.h"
#include "main_frame.h"
#include "memory_settings_store.h"
#include "message_add_folder.h"
#include "message_service.h"
#include "modbus_driver_folder.h"
#include "parameter_folder_window.h"
#include "password_dlg.h"
#include "password_entry.h"
#include "persona_manager_access.h"
#include "print_dialog_service.h"
#include "progress_dlg.h"
#include "progress_window.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "read_parameter_visitor.h"
#include "read_write_option_dlg.h"
#include "right_pane.h"
#include "scripted_file_dialog_service.h"
#include "scripted_message_service.h"
#include "settings_store.h"
#include "shell_test_support.h"
#include "write_parameter_visitor.h"

namespace {

using gui::CommandId;
namespace cmd = gui::cmd;

// Runs the main frame's commands through its command router against a document and persona manager
// that the fixture owns, with small test views in the right pane. A modal dialog holds up the
// command that opens it, so the tests arrange its answer first, through onNextModal or ModalWatch,
// and then run the command. Printing is forwarded to a recording device, and the results are read
// from there, the document, the settings store or files in a temporary directory. The gui services
// are global: setup installs them before the frame exists and teardown removes them after it is
// gone.
const std::string kAllParameters = "All Parameters";

// The meters differ in their description file only; the remaining values are the same for each of
// them.
persona::CFlowMeterPersonaDescriptor sampleDescriptor(const std::string& file)
{
    return persona::CFlowMeterPersonaDescriptor(std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/" + file, "",
                                                "Sample meter", "None", 7, 0, "Ostra Metering", "", 1, 0, 0, 0, 0, 0);
}

// A grid of one parameter folder, as the right pane shows one.
class TestGrid : public gui::CParameterFolderWindow {
public:
    explicit TestGrid(gui::CParameterFolder& folder) : folder_(folder) {}
    gui::CParameterFolder* getFolder() const override { return &folder_; }
    void onCellEdited(int, int, const gui::TypedValue&) override {}
    // The grid is its own view, so the pane can be given one object as both view and window.
    QWidget* createView(QWidget*, gui::IFolder*) override { return this; }
    void refreshView() override { populateGrid(); }

private:
    // Not owned. The folder belongs to the document's tree, which is why teardown destroys the
    // frame with its grids before it renews the document.
    gui::CParameterFolder& folder_;
};

// A device page: shows one device and nothing to edit.
class TestDevicePage : public QWidget, public gui::IFolderView, public gui::IDeviceFolderView {
public:
    explicit TestDevicePage(gui::CProjectDriveFolder& device) : device_(device) {}
    QWidget* createView(QWidget*, gui::IFolder*) override { return this; }
    void refreshView() override {}
    void releaseFolder() override {}
    // This is how the password command reaches the device when a page is shown instead of a
    // parameter grid.
    gui::CProjectDriveFolder* getDeviceFolder() const override { return &device_; }

private:
    gui::CProjectDriveFolder& device_;
};

// The right pane: holds the folder window it shows.
class TestRightPane : public QWidget, public gui::IRightPane {
public:
    gui::IFolderView* getActiveFolderView() const override { return shown_; }
    // Takes over the window. Both callers pass the same object twice, once as the view interface
    // and once as the widget. The name hides QWidget::show() for code that holds a TestRightPane.
    void show(gui::IFolderView* view, QWidget* window)
    {
        // Deleting the old window also ends the old view, so shown_ is replaced right after it. On
        // the first call the pointer is null and the delete does nothing.
        delete window_;
        window_ = window;
        shown_ = view;
        if (window_ != nullptr)
            window_->setParent(this);
    }

private:
    gui::IFolderView* shown_ = nullptr;
    // Owned through Qt: it becomes a child of the pane and is deleted with it unless another
    // window replaces it first.
    QWidget* window_ = nullptr;
};

// Answers every modal window that opens with `answer` and remembers their
// titles, so that a command that should show none can be seen not to.
class ModalWatch {
public:
    // Starts polling at once, so the watch must exist before the command runs and stay alive while
    // it does.
    explicit ModalWatch(std::function<void(QDialog&)> answer) : answer_(std::move(answer))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // A modal dialog runs its own event loop, in which this timer keeps firing; that is
            // how the dialog is found while the command that opened it is still waiting.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // The title is taken before the answer, which may close the dialog. A dialog that
                // the answer leaves open is recorded again on the next tick.
                titles.push_back(dialog->windowTitle().toStdString());
                answer_(*dialog);
            }
        });
        timer_.start(10);
    }
    std::vector<std::string> titles;

private:
    std::function<void(QDialog&)> answer_;
    // Declared last and so destroyed first: no tick can reach answer_ or titles after they are
    // gone.
    QTimer timer_;
};

// Takes the place of the print dialog and hands out a printer that writes a PDF, so no real
// printer or user is needed.
class PdfPrintDialog : public gui::IPrintDialogService {
public:
    explicit PdfPrintDialog(QString path) : path_(std::move(path)) {}
    std::unique_ptr<QPrinter> choosePrinter() override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path_);
        return printer;
    }

private:
    QString path_;
};

// Hands everything to a device the test keeps, so that what was printed can
// be read afterwards.
class ForwardingDevice : public gui::IReportDevice {
public:
    // The frame's printing code gets and destroys this object, while the target lives on in the
    // fixture with everything drawn on it.
    explicit ForwardingDevice(gui::IReportDevice& target) : target_(target) {}
    gui::ReportPageGeometry pageGeometry() const override { return target_.pageGeometry(); }
    gui::ReportFontMetrics fontMetrics(int font) const override { return target_.fontMetrics(font); }
    std::size_t charactersThatFit(int font, std::string_view text, int width) const override
    {
        return target_.charactersThatFit(font, text, width);
    }
    void drawText(int font, const gui::ReportRect& rect, std::string_view text, gui::ReportAlignment alignment) override
    {
        target_.drawText(font, rect, text, alignment);
    }
    void drawLine(int x1, int y1, int x2, int y2, int penWidth) override { target_.drawLine(x1, y1, x2, y2, penWidth); }
    bool startDocument(const std::string& name) override { return target_.startDocument(name); }
    bool startPage() override { return target_.startPage(); }
    bool endDocument() override { return target_.endDocument(); }
    void abortDocument() override { target_.abortDocument(); }

private:
    gui::IReportDevice& target_;
};

// A file that cannot be opened gives an empty array, which the callers' checks on content turn
// into a failure.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MainFrameCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new store for each test, so an option stored by one test does not show up in the next.
        gui::setSettingsStore(std::make_shared<gui::CMemorySettingsStore>());
        gui::setMessageService(messages);
        gui::setFileDialogService(files);
        // The accessor refers to this fixture's manager, so teardown must clear it before the
        // fixture goes away.
        gui::setPersonaManagerAccessor([this]() -> const persona::CFlowMeterPersonaManager& { return manager; });
        document.onNewDocument();
        document.setReadVisitor(std::make_unique<gui::CReadParameterVisitor>());
        // The visitor gets a function instead of a value, so it can see a write option that is
        // changed after this point.
        document.setWriteVisitor(
            std::make_unique<gui::CWriteParameterVisitor>([this] { return document.getWriteOption(); }));
        gui::CMainFrame::Options options;
        options.document = &document;
        // The printer from the print dialog is ignored here: drawing goes to the recorder, and the
        // tests read its pages and texts instead of a PDF.
        options.printerDevice = [this](QPrinter&) -> std::unique_ptr<gui::IReportDevice> {
            return std::make_unique<ForwardingDevice>(printed);
        };
        frame = std::make_unique<gui::CMainFrame>(std::move(options));
        pane = new TestRightPane;
        frame->setRightView(pane);
        frame->show();
        // The menu, key and visibility checks need a window that is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    void TearDown() override
    {
        EXPECT_EQ(messages->pending(), 0u);
        EXPECT_EQ(files->pending(), 0u);
        // The frame goes first, because its options point to the document and its grids refer to
        // the document's folders.
        frame.reset();
        document.setReadVisitor(nullptr);
        // Dropped by hand because its function captures the fixture.
        document.setWriteVisitor(nullptr);
        // Done while the accessor and the services are still installed, so whatever the change of
        // project asks of them is still there.
        document.onNewDocument();
        gui::setPersonaManagerAccessor({});
        gui::setMessageService(nullptr);
        gui::setFileDialogService(nullptr);
        gui::setPrintDialogService(nullptr);
        gui::setSettingsStore(nullptr);
    }

    // Adds a meter below the project in the way the program does, through a folder message to the
    // tree, and then gives it its parameter folders.
    gui::CProjectDriveFolder& addMeter(const std::string& name, const std::string& file)
    {
        auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
        // The persona must be in place before the parameter folders are created further down,
        // since it carries the device description.
        meter->setPersona(manager.createPersona(sampleDescriptor(file)));
        meter->setDeviceAddress(5);
        // Taken before release() empties the pointer; the tree keeps this same object, so the
        // reference stays good for the caller.
        gui::CProjectDriveFolder& added = *meter;
        document.getFolderTree().notify(
            gui::CMessageAddFolder(typeid(MainFrameCommandsTest), meter.release(), "\\root\\Project", name));
        // Creates, among others, the "All Parameters" folder that allParameters() looks up by
        // path.
        added.createParameterFolders(typeid(gui::CProjectParameterFolder), document.getFolderTree());
        return added;
    }

    // The meter must have been added under this name: "Meter" leads to \root\Project\Meter\All
    // Parameters. A folder of another type there would throw std::bad_cast.
    gui::CProjectParameterFolder& allParameters(const std::string& meter)
    {
        return dynamic_cast<gui::CProjectParameterFolder&>(
            *document.getFolderTree().findFolder("\\root\\Project\\" + meter + "\\" + kAllParameters));
    }

    void showGrid(gui::CParameterFolder& folder)
    {
        auto* grid = new TestGrid(folder);
        pane->show(grid, grid);
    }

    QAction* action(CommandId id) const { return frame->commandRouter().action(id); }

    // Opens the menu the way a user would and returns the action afterwards, so that its state is
    // the one set for the folder now selected.
    QAction* shownIn(const QString& menuTitle, CommandId id)
    {
        QMenu* menu = frame->menu(menuTitle);
        // popup() does not block, unlike exec(). It announces the menu before showing it, which is
        // when states can be brought up to date; hiding it again leaves them as they are.
        menu->popup(QPoint(10, 10));
        QApplication::processEvents();
        menu->hide();
        return action(id);
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    std::shared_ptr<testing_support::CScriptedFileDialogService> files =
        std::make_shared<testing_support::CScriptedFileDialogService>();
    // Declared before the document and so destroyed after it: the meters' personas were created by
    // this manager.
    persona::CFlowMeterPersonaManager manager;
    gui::CQuenfoldDoc document;
    // Outlives the frame, so the pages can be read after the device that forwarded them is gone.
    gui::CFixedMetricsReportDevice printed;
    std::unique_ptr<gui::CMainFrame> frame;
    TestRightPane* pane = nullptr;
};

// ---- option dialogs --------------------------------------------------------

struct OptionCase {
    const char* name;
    CommandId id;
    // Reads the option back from the document, which lets one loop check both dialogs.
    std::function<int(gui::CQuenfoldDoc&)> option;
};

// Both options start at 1, and "changed" stands for 0. Each dialog is opened three times:
// cancelled, accepted, and once more to see which button it starts with.
TEST_F(MainFrameCommandsTest, ReadAndWriteOptionsAreStoredOnOkOnly)
{
    const OptionCase cases[] = {
        {"write", cmd::kWriteOptions, [](gui::CQuenfoldDoc& d) { return d.getWriteOption(); }},
        {"read", cmd::kReadOptions, [](gui::CQuenfoldDoc& d) { return d.getReadOption(); }},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // If an option were not 1 at the start, the Cancel step below would prove nothing.
        ASSERT_EQ(c.option(document), 1);
        // Cancel after choosing "changed": the option stays.
        testing_support::onNextModal([](QWidget* modal) {
            QTest::mouseClick(modal->findChild<QRadioButton*>("changed"), Qt::LeftButton);
            static_cast<QDialog*>(modal)->reject();
        });
        // run() returns only after the dialog has closed, so the handler for it has to be
        // registered first.
        EXPECT_TRUE(frame->commandRouter().run(c.id));
        EXPECT_EQ(c.option(document), 1);
        // OK stores it.
        QString title;
        testing_support::onNextModal([&title](QWidget* modal) {
            title = modal->windowTitle();
            QTest::mouseClick(modal->findChild<QRadioButton*>("changed"), Qt::LeftButton);
            static_cast<QDialog*>(modal)->accept();
        });
        EXPECT_TRUE(frame->commandRouter().run(c.id));
        EXPECT_EQ(c.option(document), 0);
        EXPECT_EQ(title, c.id == cmd::kReadOptions ? "Read From Drives ..." : "Write to Drive(s) ...");
        // The dialog opens on the stored option.
        bool startedOnChanged = false;
        testing_support::onNextModal([&startedOnChanged](QWidget* modal) {
            startedOnChanged = modal->findChild<QRadioButton*>("changed")->isChecked();
            static_cast<QDialog*>(modal)->reject();
        });
        EXPECT_TRUE(frame->commandRouter().run(c.id));
        EXPECT_TRUE(startedOnChanged);
    }
}

// The steps build on each other: each one finds in the dialog what the steps before it left
// stored, first 0 and then -3 twice.
TEST_F(MainFrameCommandsTest, FaultToleranceIsStoredOnOkOnly)
{
    struct Step {
        const char* typed;
        bool ok;
        const char* shownBefore;
        int stored;
        const char* refusal; // the box OK shows, the dialog staying open
    };
    const Step steps[] = {
        {"-3", true, "0", -3, nullptr},  // nothing stored yet: 0; a negative number is taken as typed
        {"7", false, "-3", -3, nullptr}, // Cancel keeps it
        {"abc", true, "-3", -3, "Enter a whole number from -2147483648 to 2147483647."}, // no number: refused
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        if (step.refusal != nullptr)
            messages->expect(step.refusal);
        QString shown;
        bool openAfterOk = false;
        // Capturing the locals by reference is fine because the dialog is over before run()
        // returns and the loop goes on.
        testing_support::onNextModal([&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>("failures");
            shown = edit->text();
            // Selected so that the typed text replaces the old number: "7" typed over "-3" gives 7
            // and not -37.
            edit->selectAll();
            QTest::keyClicks(edit, step.typed);
            if (step.ok)
                QTest::keyClick(edit, Qt::Key_Return);
            // Still open in two cases: no Return was pressed, or the text was refused. An accepted
            // number has closed the dialog by now.
            openAfterOk = modal->isVisible();
            // Without this a dialog that stayed open would keep run() from returning.
            if (openAfterOk)
                static_cast<QDialog*>(modal)->reject();
        });
        EXPECT_TRUE(frame->commandRouter().run(cmd::kCommTolerance));
        EXPECT_EQ(shown.toStdString(), step.shownBefore);
        // The three steps give false, true through !step.ok, and true through the refusal.
        EXPECT_EQ(openAfterOk, step.refusal != nullptr || !step.ok);
        EXPECT_EQ(messages->pending(), 0u);
        // The default of 99 is not a value any step expects, so a missing entry cannot pass for a
        // stored one.
        EXPECT_EQ(gui::settingsStore()->getProfileInt("Options", "No Of Failures", 99), step.stored);
    }
}

// ---- device password -------------------------------------------------------

TEST_F(MainFrameCommandsTest, EnterPasswordDoesNothingWithoutAShownDeviceOrPasswordId)
{
    // Alive for the whole test: a dialog that opens against expectation is rejected and leaves its
    // title behind instead of blocking the run.
    ModalWatch watch([](QDialog& dialog) { dialog.reject(); });
    // Nothing shown.
    EXPECT_TRUE(frame->commandRouter().run(cmd::kEnterPassword));
    // No right pane at all.
    frame->setRightView(nullptr);
    EXPECT_TRUE(frame->commandRouter().run(cmd::kEnterPassword));
    // The fixture's pointer is renewed along with the frame's view, because showGrid works through
    // it.
    frame->setRightView(pane = new TestRightPane);
    // A device whose description names no password parameter.
    gui::CProjectDriveFolder& plain = addMeter("Plain", "korrin_mf10_v103.dsc");
    // Confirms that the description really names no password parameter, as otherwise the silence
    // below would have another cause.
    ASSERT_TRUE(plain.getPersona().getPasswordParameterId().empty());
    showGrid(allParameters("Plain"));
    EXPECT_TRUE(frame->commandRouter().run(cmd::kEnterPassword));
    // The watch needs a running event loop to tick. Fifty milliseconds at ten per tick also
    // catches a dialog that opens late.
    QTest::qWait(50);
    EXPECT_TRUE(watch.titles.empty());
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(MainFrameCommandsTest, AMissingPasswordParameterIsWarnedAbout)
{
    gui::CProjectDriveFolder& meter = addMeter("Meter", "korrin_mf32_v206.dsc");
    // The device has a password id now, but no parameter with it. That is a different case from an
    // empty id, which is passed over in silence.
    meter.getPersona().setPasswordParameterId("999");
    showGrid(allParameters("Meter"));
    messages->expect("This device does not have a password!");
    ModalWatch watch([](QDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(frame->commandRouter().run(cmd::kEnterPassword));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].caption, "Warning");
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Warning);
    EXPECT_TRUE(watch.titles.empty());
    EXPECT_FALSE(meter.getPersona().isPasswordEntered());
}

// Return on the empty field makes the command ask a second time; the second dialog gets a password
// that is longer than the device allows.
TEST_F(MainFrameCommandsTest, AnEmptyPasswordAsksAgainAndTheSavedProjectHoldsNoPassword)
{
    gui::CProjectDriveFolder& meter = addMeter("Meter", "korrin_mf32_v206.dsc");
    showGrid(allParameters("Meter"));
    int asked = 0;
    std::vector<int> limits;
    std::vector<bool> hidden;
    // Called once for each dialog: the Return at the end closes the one it was given, and the next
    // tick finds the one that follows.
    ModalWatch watch([&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("password");
        ASSERT_NE(edit, nullptr);
        limits.push_back(edit->maxLength());
        hidden.push_back(edit->echoMode() == QLineEdit::Password);
        if (++asked == 2) {
            EXPECT_FALSE(testing_support::saveScreenshot(&dialog, "main_frame_password").isEmpty());
            // Seventeen characters are typed into a field limited to eight, so the held password
            // is the first eight, "Zq7Wx9Kp".
            QTest::keyClicks(edit, "Zq7Wx9Kp-too-long");
        }
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(frame->commandRouter().run(cmd::kEnterPassword));
    EXPECT_EQ(watch.titles, (std::vector<std::string>{"Enter password", "Enter password"}));
    // The password parameter's "Max" is 8.
    EXPECT_EQ(limits, (std::vector<int>{8, 8}));
    EXPECT_EQ(hidden, (std::vector<bool>{true, true}));
    ASSERT_TRUE(meter.getPersona().isPasswordEntered());
    EXPECT_EQ(meter.getPersona().getEnteredPassword(), "Zq7Wx9Kp");

    QTemporaryDir dir;
    const QString path = dir.filePath("plant.cvz");
    ASSERT_TRUE(document.onSaveDocument(path.toStdString()));
    const QByteArray saved = fileBytes(path);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_FALSE(saved.contains("Zq7Wx9Kp"));
    // The first four characters are looked for as well, so a password stored only in part would
    // also be noticed.
    EXPECT_FALSE(saved.contains("Zq7W"));
}

// A page offers a device without any parameter grid, and the command has to find the persona
// through it all the same.
TEST_F(MainFrameCommandsTest, TheDevicePageAsksTooStartingWithTheHeldPasswordAndCancelKeepsIt)
{
    gui::CProjectDriveFolder& meter = addMeter("Meter", "korrin_mf32_v206.dsc");
    meter.getPersona().setEnteredPassword("held");
    auto* page = new TestDevicePage(meter);
    pane->show(page, page);
    std::string shown;
    ModalWatch watch([&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("password");
        shown = edit->text().toStdString();
        // Replaces "held" in the field with "other" before cancelling, so an edit that slipped
        // through would show in the persona.
        edit->selectAll();
        QTest::keyClicks(edit, "other");
        dialog.reject();
    });
    EXPECT_TRUE(frame->commandRouter().run(cmd::kEnterPassword));
    EXPECT_EQ(watch.titles.size(), 1u);
    EXPECT_EQ(shown, "held");
    EXPECT_EQ(meter.getPersona().getEnteredPassword(), "held");
}

// The shown grid belongs to a folder the user made, not to one created with the meter; the
// password must still reach the meter above it.
TEST_F(MainFrameCommandsTest, ACustomFolderBelowTheDeviceReachesItsDevice)
{
    gui::CProjectDriveFolder& meter = addMeter("Meter", "korrin_mf32_v206.dsc");
    // The cast to a reference throws std::bad_cast if the new child is of another type, so the
    // test stops there.
    auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(
        *gui::IFolder::createUniqueChild(&meter, typeid(gui::CCustomParameterFolder), "Picks"));
    showGrid(picks);
    ModalWatch watch([](QDialog& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>("password"), "abc");
        dialog.accept();
    });
    EXPECT_TRUE(frame->commandRouter().run(cmd::kEnterPassword));
    EXPECT_EQ(meter.getPersona().getEnteredPassword(), "abc");
}

// ---- menu states -----------------------------------------------------------

TEST_F(MainFrameCommandsTest, MenusShowTheStatesOfDeviceAndParameterFolders)
{
    gui::CProjectDriveFolder& meter = addMeter("Meter", "korrin_mf32_v206.dsc");
    gui::IFolder& all = allParameters("Meter");
    struct Case {
        const char* kind;
        gui::IFolder* folder;
        bool deletable;
        bool exportable;
        std::vector<CommandId> newItems;
    };
    // A device can be deleted and can take new folders but cannot be exported; its "All
    // Parameters" folder is the reverse.
    const Case cases[] = {
        {"device", &meter, true, false, {cmd::kNewFileFolder, cmd::kNewParameterFolder}},
        {"project parameter", &all, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // As the tree selects a folder: current, then visited.
        document.getFolderTree().setCurrentFolder(c.folder);
        document.visitFolder(c.folder);
        EXPECT_TRUE(shownIn("File", cmd::kPrintSelected)->isEnabled());
        EXPECT_EQ(shownIn("File", cmd::kExportParameters)->isEnabled(), c.exportable);
        EXPECT_TRUE(shownIn("Tools", cmd::kReadFromDevice)->isEnabled());
        EXPECT_TRUE(shownIn("Tools", cmd::kWriteToDevice)->isEnabled());
        // Neither folder of this test offers the aliases; the application test at the end selects
        // the project folder to open them.
        EXPECT_FALSE(shownIn("Tools", cmd::kShowDeviceAliases)->isEnabled());
        for (CommandId id : {cmd::kEnterPassword, cmd::kReadOptions, cmd::kWriteOptions, cmd::kCommTolerance})
            EXPECT_TRUE(shownIn("Tools", id)->isEnabled()) << id;
        EXPECT_TRUE(shownIn("Tools", cmd::kInlineEdit)->isChecked());
        for (CommandId id : {cmd::kEditUndo, cmd::kCut})
            EXPECT_FALSE(shownIn("Edit", id)->isEnabled()) << id;
        for (CommandId id : {cmd::kSortAscending, cmd::kSortDescending})
            EXPECT_FALSE(shownIn("View", id)->isEnabled()) << id;
        EXPECT_FALSE(shownIn("Help", cmd::kHelp)->isEnabled());
        EXPECT_EQ(shownIn("Edit", cmd::kDelete)->isEnabled(), c.deletable);
        std::vector<CommandId> newItems;
        // Separators are left out. An entry that is neither of the two known commands goes in as
        // 0, so the comparison fails on it instead of missing it.
        for (QAction* item : frame->newFolderMenu()->actions())
            if (!item->isSeparator())
                newItems.push_back(item == action(cmd::kNewFileFolder)        ? cmd::kNewFileFolder
                                   : item == action(cmd::kNewParameterFolder) ? cmd::kNewParameterFolder
                                                                              : 0);
        EXPECT_EQ(newItems, c.newItems);
        // With nothing to create, the submenu itself is disabled.
        EXPECT_EQ(frame->newFolderMenu()->isEnabled(), !c.newItems.empty());
    }
}

// A parameter folder reaches its meter through the device folder above it;
// one without (New Parameter Folder on the project, or a project file that
// holds one) offers no transfer rather than one that does nothing.
TEST_F(MainFrameCommandsTest, ReadAndWriteToDeviceNeedADeviceFolderAboveAParameterFolder)
{
    gui::CProjectDriveFolder& meter = addMeter("Meter", "korrin_mf32_v206.dsc");
    gui::CFolderTree& tree = document.getFolderTree();
    // Creates the folder through the document's own command and takes the parent's last child as
    // the new one, which relies on new children being added at the end.
    auto newFolderBelow = [&](gui::IFolder& parent, CommandId command) -> gui::IFolder& {
        tree.setCurrentFolder(&parent);
        EXPECT_TRUE(document.onCommand(command));
        return *parent.getChildren().back();
    };
    gui::IFolder& project = *tree.findFolder("\\root\\Project");
    struct Case {
        const char* kind;
        gui::IFolder* folder;
        bool transferable;
    };
    // The entries are evaluated from top to bottom, so the folders are created while the table is
    // filled and all exist when the loop starts. The two custom folders differ in their parent
    // alone, which isolates the device above as the deciding point.
    const Case cases[] = {
        {"custom folder below the meter", &newFolderBelow(meter, cmd::kNewParameterFolder), true},
        {"custom folder below the project", &newFolderBelow(project, cmd::kNewParameterFolder), false},
        {"project parameter folder below the project", &newFolderBelow(project, cmd::kNewProjectParameterFolder),
         false},
        {"the meter's own parameters", &allParameters("Meter"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        tree.setCurrentFolder(c.folder);
        document.visitFolder(c.folder);
        EXPECT_EQ(shownIn("Tools", cmd::kReadFromDevice)->isEnabled(), c.transferable);
        EXPECT_EQ(shownIn("Tools", cmd::kWriteToDevice)->isEnabled(), c.transferable);
    }
    EXPECT_TRUE(messages->shown().empty());
}

// ---- printing --------------------------------------------------------------

std::vector<std::string> textsOf(const std::vector<gui::CFixedMetricsReportDevice::DrawnText>& drawn)
{
    // Keeps the order in which the texts were drawn.
    std::vector<std::string> texts;
    for (const auto& text : drawn)
        texts.push_back(text.text);
    return texts;
}

// Compares whole texts, not parts: "Device Address: 5" must have been drawn in one piece to be
// found.
bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(MainFrameCommandsTest, TwoMetersPrintOnePageEachTheSecondOnANewPage)
{
    addMeter("Meter 1", "korrin_mf10_v103.dsc");
    addMeter("Meter 2", "korrin_mf10_v103.dsc");
    QTemporaryDir dir;
    // The printer is needed to start the job, but the file is not checked: the fixture's frame
    // draws on the recorder.
    gui::setPrintDialogService(std::make_shared<PdfPrintDialog>(dir.filePath("unused.pdf")));
    EXPECT_TRUE(frame->commandRouter().run(cmd::kPrintProject));
    ASSERT_TRUE(printed.documentEnded());
    // The first meter printed with the first-device flag: no page before it;
    // the second without: its own page.
    EXPECT_EQ(printed.pagesStarted(), 2);
    const std::vector<std::string> first = textsOf(printed.textsOnPage(1));
    const std::vector<std::string> second = textsOf(printed.textsOnPage(2));
    EXPECT_TRUE(contains(first, "Device Address: 5"));
    EXPECT_TRUE(contains(second, "Device Address: 5"));
    // A single address on the first page shows that the second meter did not begin there.
    EXPECT_EQ(std::count(first.begin(), first.end(), "Device Address: 5"), 1);
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(MainFrameCommandsTest, TwoMetersPrintTwoPdfPages)
{
    addMeter("Meter 1", "korrin_mf10_v103.dsc");
    addMeter("Meter 2", "korrin_mf10_v103.dsc");
    // The real printer this time.
    gui::CMainFrame::Options options;
    options.document = &document;
    // This frame gets no printerDevice, so it draws on the printer from the print dialog. The new
    // frame is built before the old one is destroyed by the assignment.
    frame = std::make_unique<gui::CMainFrame>(std::move(options));
    QTemporaryDir dir;
    const QString path = dir.filePath("project.pdf");
    gui::setPrintDialogService(std::make_shared<PdfPrintDialog>(path));
    EXPECT_TRUE(frame->commandRouter().run(cmd::kPrintProject));
    const QByteArray pdf = fileBytes(path);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // The character after "Page" must not be an "s": "/Type /Page" counts as a page, while the
    // "/Type /Pages" node that groups the pages does not.
    const QRegularExpression pageObject("/Type\\s*/Page[^s]");
    // Latin-1 turns each byte into one character, so the binary parts of the PDF cannot upset the
    // search.
    EXPECT_EQ(QString::fromLatin1(pdf).count(pageObject), 2);
}

TEST_F(MainFrameCommandsTest, PrintSelectedOnAFilteredAllParametersPrintsEveryRowAndKeepsTheFilter)
{
    addMeter("Meter", "korrin_mf32_v206.dsc");
    gui::CProjectParameterFolder& all = allParameters("Meter");
    // Without an active filter the test could not tell a full print from a filtered one.
    ASSERT_TRUE(all.isFilterActive());
    ASSERT_GT(all.getParameterList().size(), 10u);
    document.getFolderTree().setCurrentFolder(&all);
    QTemporaryDir dir;
    gui::setPrintDialogService(std::make_shared<PdfPrintDialog>(dir.filePath("unused.pdf")));
    EXPECT_TRUE(frame->commandRouter().run(cmd::kPrintSelected));
    ASSERT_TRUE(printed.documentEnded());
    EXPECT_TRUE(all.isFilterActive());
    // Every row the filter would have left out is there, with its ID; the
    // project's folders leave hidden parameters out of a print.
    const std::vector<std::string> texts = textsOf(printed.texts());
    int rows = 0;
    for (const auto& parameter : all.getParameterList()) {
        // A non-zero "Hide" keeps a parameter out of the print whatever the filter says, so its ID
        // is not expected.
        if (parameter->getProperty("Hide", std::locale::classic()).getInt() != 0)
            continue;
        const std::string id = parameter->getProperty("ID", std::locale::classic()).getString();
        EXPECT_TRUE(contains(texts, id)) << id;
        ++rows;
    }
    // Guards the loop above, which would pass without a single check if every parameter were
    // hidden.
    EXPECT_GT(rows, 10);
    EXPECT_FALSE(contains(texts, "10020")); // hidden
}

// ---- export and the installed dialogs ----------------------------------------

TEST_F(MainFrameCommandsTest, ExportWritesTheCurrentFolder)
{
    addMeter("Meter", "korrin_mf10_v103.dsc");
    // The export works on the tree's current folder, so it is set here; the right pane stays
    // empty.
    document.getFolderTree().setCurrentFolder(&allParameters("Meter"));
    QTemporaryDir dir;
    const QString path = dir.filePath("meter.txt");
    files->expectSave(path.toStdString());
    EXPECT_TRUE(frame->commandRouter().run(cmd::kExportParameters));
    const QByteArray exported = fileBytes(path);
    EXPECT_TRUE(exported.startsWith("\"ID\"\t")) << exported.left(40).toStdString();
    // The file was read without text conversion, so the line ends are seen as they were written.
    EXPECT_TRUE(exported.contains("\r\n"));
}

// Uses a frame of its own with installDialogs set, since the fixture's frame leaves that option at
// its default.
TEST(MainFrameDialogsTest, TheFrameInstallsTheProgramsDialogsWhileItLives)
{
    gui::CQuenfoldDoc document;
    gui::CMainFrame::Options options;
    options.document = &document;
    options.installDialogs = true;
    auto frame = std::make_unique<gui::CMainFrame>(std::move(options));
    std::unique_ptr<gui::IProgressWindow> progress = gui::makeProgressWindow();
    ASSERT_NE(dynamic_cast<gui::CProgressDlg*>(progress.get()), nullptr);
    EXPECT_EQ(dynamic_cast<gui::CProgressDlg*>(progress.get())->parentWidget(), frame.get());
    // Released while the frame still lives: as its parent the frame would delete the dialog as
    // well, and the pointer here would delete it again.
    progress.reset();
    gui::IPasswordEntry* entry = gui::getPasswordEntry();
    ASSERT_NE(entry, nullptr);
    std::string title;
    QWidget* parent = nullptr;
    testing_support::onNextModal([&](QWidget* modal) {
        title = modal->windowTitle().toStdString();
        parent = modal->parentWidget();
        static_cast<QDialog*>(modal)->reject();
    });
    // Rejecting the dialog gives no value at all, which keeps Cancel apart from an empty password.
    EXPECT_EQ(entry->askPassword(8), std::nullopt);
    EXPECT_EQ(title, "Enter password");
    EXPECT_EQ(parent, frame.get());
    frame.reset();
    // The frame takes its dialogs with it, so both lookups give null instead of something parented
    // to a dead window.
    EXPECT_EQ(gui::getPasswordEntry(), nullptr);
    EXPECT_EQ(gui::makeProgressWindow(), nullptr);
}

// Runs the whole application with the real main frame as its window, to see that the dialogs open
// over that frame.
TEST(MainFrameAppTest, AliasesAndSerialSettingsDialogsOpenOverTheFrame)
{
    gui::CQuenfoldApp::Options appOptions = shell_test::quietOptions();
    appOptions.mainWindowFactory = gui::makeMainFrame;
    auto app = shell_test::startApp(std::move(appOptions), {"-Embedding"});
    gui::CMainFrame* frame = shell_test::furnishedFrame(*app);
    ASSERT_NE(frame, nullptr);
    gui::CQuenfoldDoc& document = gui::getDocument();
    // The aliases command is disabled for device and parameter folders, so the project folder is
    // selected first.
    document.getFolderTree().setCurrentFolder(document.getFolderTree().findFolder("\\root\\Project"));
    bool aliases = false;
    QWidget* parent = nullptr;
    testing_support::onNextModal([&](QWidget* modal) {
        // Checked inside the handler, while the dialog still exists; after run() only the recorded
        // results are used.
        aliases = dynamic_cast<gui::CDrivesAliasesDlg*>(modal) != nullptr;
        parent = modal->parentWidget();
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_TRUE(frame->commandRouter().run(cmd::kShowDeviceAliases));
    EXPECT_TRUE(aliases);
    EXPECT_EQ(parent, frame);
    // Looking at the aliases and cancelling must not count as a change to the project.
    EXPECT_FALSE(document.isModified());
    EXPECT_NE(gui::getPasswordEntry(), nullptr);

    // Configure Driver of a driver folder shows the serial settings over
    // the frame.
    {
        // Stands alone, outside the document's tree, and is gone at the end of this block, before
        // the app is.
        gui::CModbusDriverFolder driverFolder;
        QString title;
        parent = nullptr;
        testing_support::onNextModal([&](QWidget* modal) {
            title = modal->windowTitle();
            parent = modal->parentWidget();
            static_cast<QDialog*>(modal)->reject();
        });
        // No window is passed in, so the frame as parent shows that the folder found it through
        // what the frame installed.
        driverFolder.configureDriver();
        EXPECT_EQ(title, "Configure Modbus RTU");
        EXPECT_EQ(parent, frame);
    }
    app.reset();
    EXPECT_EQ(gui::getPasswordEntry(), nullptr);
}

} // namespace
