// The Qt message box, file dialog and print dialog services, driven with
// clicks and keys on the offscreen platform, and the model's message
// callbacks reaching the message service.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFontMetrics>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "application_locale.h"
#include "gui_test_helpers.h"
#include "message_callbacks.h"
#include "modbus_parameter_read_request_item.h"
#include "number_text.h"
#include "parameter.h"
#include "parameter_read_response.h"
#include "parameter_updater.h"
#include "property_int_value.h"
#include "property_string_value.h"
#include "proxy_folder_tree.h"
#include "qt_file_dialog_service.h"
#include "qt_message_service.h"
#include "qt_print_dialog_service.h"
#include "read_value_buffer.h"
#include "scripted_message_service.h"
#include "scripted_print_dialog_service.h"

namespace {

using testing_support::onNextModal;
using testing_support::saveScreenshot;

// ---------------------------------------------------------------- message box

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QString> buttons;
    QString screenshot;
};

// Copies what the checks need while the box is still open, because they run after showMessage has
// returned. The screenshot is taken last, and its name is empty if it could not be saved, as the
// callers' isEmpty check assumes. A modal of another type records a failure and gives back a
// default ShownBox.
ShownBox describe(QWidget* modal, const QString& screenshotName)
{
    ShownBox shown;
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
        // ASSERT macros return without a value and so cannot be used in a function that returns
        // ShownBox; the failure is added by hand and the return follows.
        ADD_FAILURE() << "the modal window is no message box";
        return shown;
    }
    shown.title = box->windowTitle();
    shown.text = box->text();
    shown.icon = box->icon();
    // Qt marks a button's keyboard mnemonic with an ampersand, so a button text of "&No" is kept
    // as "No".
    for (QAbstractButton* button : box->buttons())
        shown.buttons.push_back(button->text().remove('&'));
    shown.screenshot = saveScreenshot(box, screenshotName);
    return shown;
}

TEST(QtMessageServiceTest, AYesNoBoxAnsweredByClickingNo)
{
    ShownBox shown;
    // The handler has to be registered before showMessage, since that call returns only once the
    // box has been answered.
    onNextModal([&](QWidget* modal) {
        // The description comes before the click, because the click closes the box.
        shown = describe(modal, "message_box_yes_no");
        auto* box = qobject_cast<QMessageBox*>(modal);
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    gui::CQtMessageService service;
    const gui::MessageAnswer answer = service.showMessage("Write the values to the meter?", "Write to Device",
                                                          gui::MessageIcon::Question, gui::MessageButtons::YesNo);
    EXPECT_EQ(answer, gui::MessageAnswer::No);
    EXPECT_EQ(shown.title, "Write to Device");
    EXPECT_EQ(shown.text, "Write the values to the meter?");
    EXPECT_EQ(shown.icon, QMessageBox::Question);
    EXPECT_EQ(shown.buttons.size(), 2U);
    EXPECT_FALSE(shown.screenshot.isEmpty());
}

TEST(QtMessageServiceTest, EscapeAnswersAsTheBoxIsDismissed)
{
    struct Case {
        gui::MessageButtons buttons;
        gui::MessageAnswer dismissed;
    };
    // Escape gives Cancel where the box has that button, No in a Yes/No box, and Ok where Ok is
    // the only button. The answer is therefore always one the caller offered.
    for (const Case& c : {Case{gui::MessageButtons::YesNo, gui::MessageAnswer::No},
                          Case{gui::MessageButtons::YesNoCancel, gui::MessageAnswer::Cancel},
                          Case{gui::MessageButtons::OkCancel, gui::MessageAnswer::Cancel},
                          Case{gui::MessageButtons::Ok, gui::MessageAnswer::Ok}}) {
        // Each round opens a box of its own, so each round registers its own handler first.
        onNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        gui::CQtMessageService service;
        EXPECT_EQ(service.showMessage("Close?", "", gui::MessageIcon::Warning, c.buttons), c.dismissed);
    }
}

TEST(QtMessageServiceTest, EnterTakesTheFirstButtonAndAnEmptyCaptionIsTheProgramsName)
{
    ShownBox shown;
    onNextModal([&](QWidget* modal) {
        shown = describe(modal, "message_box_error");
        QTest::keyClick(modal, Qt::Key_Return);
    });
    gui::CQtMessageService service;
    // No button is named in the handler: Return goes to the box itself, so Retry comes back only
    // if the service made the first button of the pair the default one.
    EXPECT_EQ(service.showMessage("Connection to the device failed", "", gui::MessageIcon::Error,
                                  gui::MessageButtons::RetryCancel),
              gui::MessageAnswer::Retry);
    EXPECT_EQ(shown.title, "Calvora");
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
}

// A box with a short text is still as wide as its title (in the bold font a
// title bar uses), so the window system does not cut the title off.
TEST(QtMessageServiceTest, ABoxIsWideEnoughForItsTitle)
{
    const QString title = "Auto configaration status report: no meter answered on the line";
    int boxWidth = 0;
    int titleWidth = 0;
    onNextModal([&](QWidget* modal) {
        // The title is measured from a bold copy of the box's own font, so the width follows
        // whatever font the platform gives the box. Both widths are taken in the handler, while
        // the box is on screen with its final size.
        QFont bold = modal->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(title);
        boxWidth = modal->width();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    gui::CQtMessageService service;
    service.showMessage("No device found ", title.toStdString(), gui::MessageIcon::None, gui::MessageButtons::Ok);
    // Had the handler never run, both widths would still be 0 and the comparison below would pass
    // as 0 >= 0; this check rules that out.
    ASSERT_GT(titleWidth, 0);
    EXPECT_GE(boxWidth, titleWidth);
}

// ---------------------------------------------------------------- file dialog

TEST(QtFileDialogServiceTest, TurnsTheProgramsFilterIntoQtsFilterList)
{
    // The program's filter alternates description and pattern between single bars and ends with a
    // double bar, while Qt wants the entries joined by ";;". A description that already shows its
    // pattern, as in "Text Document (*.txt)", is taken unchanged. "Descriptions|*.mnu;*.ini||" has
    // none, so the patterns are appended in brackets with a space in place of the semicolon,
    // giving "Descriptions (*.mnu *.ini)". An empty filter stays empty.
    struct Case {
        std::string filter;
        QString expected;
    };
    for (const Case& c : {
             Case{"Text Document (*.txt)|*.txt|All Files (*.*)|*.*||", "Text Document (*.txt);;All Files (*.*)"},
             Case{"Calvora Projects (*.cvz)|*.cvz|All files (*.*)|*.*||", "Calvora Projects (*.cvz);;All files (*.*)"},
             Case{"Descriptions|*.mnu;*.ini||", "Descriptions (*.mnu *.ini)"},
             Case{"", ""},
         }) {
        EXPECT_EQ(gui::CQtFileDialogService::qtFilter(c.filter), c.expected) << c.filter;
    }
}

TEST(QtFileDialogServiceTest, TypingANameWithoutExtensionSavesWithTheDefaultExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString title;
    QStringList filters;
    onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        // "fileNameEdit" is the object name of the name field in Qt's own widget file dialog, so
        // this lookup depends on the dialog not being a native one.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Selecting everything first makes the typed name replace any text the dialog put there.
        name->selectAll();
        QTest::keyClicks(name, "export");
        saveScreenshot(dialog, "file_dialog_save");
        QTest::keyClick(name, Qt::Key_Return);
    });
    gui::CQtFileDialogService service;
    // The request holds the title, the filter, the default extension and the starting place, here
    // the folder with a closing slash. The typed "export" has no extension, so "txt" is added and
    // the result is the folder plus "/export.txt".
    const std::optional<std::string> path =
        service.getSaveFileName({"Export parameters", "Text Document (*.txt)|*.txt|All Files (*.*)|*.*||", "txt",
                                 dir.path().toStdString() + "/"});
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir.path().toStdString() + "/export.txt");
    EXPECT_EQ(title, "Export parameters");
    // The two filter entries must arrive as two separate names, which shows that Qt split the
    // converted filter at ";;".
    EXPECT_EQ(filters, (QStringList{"Text Document (*.txt)", "All Files (*.*)"}));
}

TEST(QtFileDialogServiceTest, CancelGivesNoPath)
{
    QTemporaryDir dir;
    onNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    gui::CQtFileDialogService service;
    // A dismissed dialog is reported as an empty optional, so a caller can tell it from a path
    // without comparing strings.
    EXPECT_FALSE(service.getOpenFileName({"Open", "Calvora Projects (*.cvz)|*.cvz||", "cvz", dir.path().toStdString()})
                     .has_value());
}

// ---------------------------------------------------------------- print dialog

void clickDialogButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    // The buttons are looked up by their standard role, not by their text, so the helper does not
    // depend on labels or language. A failed ASSERT leaves only this helper, not the test that
    // called it.
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* button = buttons->button(which);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(QtPrintDialogServiceTest, AcceptedGivesAPrinterThatWritesTheProposedPdf)
{
    QTemporaryDir dir;
    const QString pdf = dir.path() + "/report.pdf";
    bool wasPrintDialog = false;
    onNextModal([&](QWidget* modal) {
        // Only the outcome of the cast is kept, because the dialog pointer must not be used once
        // choosePrinter has returned.
        wasPrintDialog = qobject_cast<QPrintDialog*>(modal) != nullptr;
        saveScreenshot(modal, "print_dialog");
        clickDialogButton(modal, QDialogButtonBox::Ok);
    });
    gui::CQtPrintDialogService service;
    // The proposal has to be set before choosePrinter, which shows the dialog; accepting with Ok
    // and no typing then yields exactly this file.
    service.setProposedOutputFile(pdf);
    std::unique_ptr<QPrinter> printer = service.choosePrinter();
    EXPECT_TRUE(wasPrintDialog);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer->outputFileName(), pdf);
    {
        // The inner block ends the painter at its closing brace. Its destructor finishes the
        // painting and with it the PDF, which must be complete before the file is opened below.
        QPainter painter;
        ASSERT_TRUE(painter.begin(printer.get()));
        painter.drawText(100, 100, "Calvora");
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with the signature "%PDF", so this tells real output from a file that was
    // merely created.
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}

TEST(QtPrintDialogServiceTest, CancelledGivesNoPrinter)
{
    QTemporaryDir dir;
    onNextModal([](QWidget* modal) { clickDialogButton(modal, QDialogButtonBox::Cancel); });
    gui::CQtPrintDialogService service;
    service.setProposedOutputFile(dir.path() + "/never.pdf");
    EXPECT_EQ(service.choosePrinter(), nullptr);
    // Setting a proposed file must not create it; with the dialog cancelled nothing may appear on
    // the disk.
    EXPECT_FALSE(QFile::exists(dir.path() + "/never.pdf"));
}

TEST(ScriptedPrintDialogServiceTest, AnswersFromItsScriptAndFailsOnAnUnexpectedDialog)
{
    QTemporaryDir dir;
    // The service is shared because the test goes on asking it for its count after the program's
    // global reference has been dropped.
    auto service = std::make_shared<testing_support::CScriptedPrintDialogService>();
    service->expectPrint(dir.path() + "/first.pdf");
    // The script is used up in order: the first dialog gets a printer for first.pdf, and this
    // empty entry makes the second one count as cancelled.
    service->expectPrint(std::nullopt);
    gui::setPrintDialogService(service);
    const std::unique_ptr<QPrinter> printer = gui::printDialogService()->choosePrinter();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->outputFileName(), dir.path() + "/first.pdf");
    EXPECT_EQ(gui::printDialogService()->choosePrinter(), nullptr);
    // The script is empty at the third call, so the service reports a test failure. The macro
    // catches that failure and requires its text to contain "did not expect", which keeps this
    // test itself passing.
    EXPECT_NONFATAL_FAILURE(gui::printDialogService()->choosePrinter(), "did not expect");
    gui::setPrintDialogService(nullptr);
    // The unexpected call is counted too: one print, one cancel and one beyond the script make 3.
    EXPECT_EQ(service->asked(), 3);
    // Without a service of its own the program prints nothing.
    EXPECT_EQ(gui::printDialogService()->choosePrinter(), nullptr);
}

// ---------------------------------------------------------------- callbacks

constexpr const char* kMeterPath = "\\root\\Project\\Meter 1";

// One object plays both the folder tree and the device folder in it, so a lookup by path followed
// by a lookup by ID ends at the single parameter held here.
class OneMeter : public gui::IProxyDeviceFolder, public gui::IProxyFolderTree {
public:
    gui::IParameter* findParameterID(std::string id) override
    {
        // The caller gets a pointer to a member that stays owned by this object. An unknown ID
        // throws instead of giving null.
        if (id == "123")
            return &parameter;
        throw std::range_error("CProjectDriveFolder::findParameterID -- Parameter ID not found");
    }
    gui::IProxyDeviceFolder* findDeviceFolder(const std::string& path) override
    {
        // Both sides are lowered, so the path matches whatever its ASCII case.
        if (gui::toLowerAscii(path) == gui::toLowerAscii(kMeterPath))
            return this;
        throw std::logic_error("CFolderTree::findFolder -- Cannot find folder path specified.");
    }
    gui::CParameter parameter{-1, true, 1};
};

TEST(MessageCallbacksTest, TheUpdatersLimitErrorReachesTheMessageService)
{
    OneMeter meter;
    meter.parameter.addProperty(
        gui::CProperty("ID", std::make_unique<gui::CPropertyStringValue>("123", 0, 20), 1, true));
    meter.parameter.addProperty(
        gui::CProperty("DRIVE ALIAS", std::make_unique<gui::CPropertyStringValue>(kMeterPath, 0, 40), 1, true));
    // The value starts at 5 within the limits 0 to 100; the response below brings 500, which
    // breaks the upper one.
    meter.parameter.addProperty(
        gui::CProperty("Setup 1", std::make_unique<gui::CPropertyIntValue>(5, 0, 100), 1, true));
    meter.parameter.setDataType(gui::CParameter::kSint32);
    // The global tree holds a plain pointer to a local object, so it has to be cleared before the
    // test ends.
    gui::setProxyFolderTree(&meter);

    auto messages = std::make_shared<testing_support::CScriptedMessageService>();
    messages->expect("is not between");
    gui::setMessageService(messages);

    ReadValueBuffer buffer;
    buffer.value = 500; // above the maximum 100
    // The path and the number 123 repeat the "DRIVE ALIAS" and "ID" properties set above; they are
    // what ties the response to this parameter.
    const comm::CModbusParameterReadRequestItem item(kMeterPath, 1, 0, 123, 400001, 1, 0, 0, gui::CParameter::kSint32);
    CParameterUpdater::update(comm::CParameterReadResponse(item, buffer, typeid(OneMeter), true, "No error\n"),
                              gui::errorBoxCallback());

    // Both globals are reset before the checks, because a failing ASSERT returns at once and would
    // otherwise leave the tree pointing at a destroyed meter.
    gui::setMessageService(nullptr);
    gui::setProxyFolderTree(nullptr);
    EXPECT_EQ(messages->pending(), 0U);
    const auto shown = messages->shown();
    // ASSERT is needed here, since the following lines read element 0.
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].caption, "Max Min error...");
    EXPECT_EQ(shown[0].icon, gui::MessageIcon::Error);
    EXPECT_EQ(shown[0].buttons, gui::MessageButtons::Ok);
    // A refused value must not mark the parameter as matching the device.
    EXPECT_FALSE(meter.parameter.isSynchronized());
}

TEST(MessageCallbacksTest, TheUserMessageIsAPlainOkBox)
{
    auto messages = std::make_shared<testing_support::CScriptedMessageService>();
    messages->expect("Access denied !");
    gui::setMessageService(messages);
    // The callback is fetched and called directly, without an updater, so the check covers just
    // the way from callback to message service.
    gui::userMessageCallback()("Access denied !");
    gui::setMessageService(nullptr);
    EXPECT_EQ(messages->pending(), 0U);
    ASSERT_EQ(messages->shown().size(), 1U);
    EXPECT_EQ(messages->shown()[0].buttons, gui::MessageButtons::Ok);
}

} // namespace
