// A value typed into the "Setup 1" cell of a meter's grid and written back
// to the meter, all through the program's widgets: the meter made from the
// simulator over the infrared medium, its "Flow" group clicked in the tree,
// the cell edited with Enter and the value editor, Write Selected Params
// chosen from the Tools menu, the questions on the way answered. The
// simulator's register then holds exactly the typed value and the cell is
// shown in step with the meter.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document.h"
#include "gui_test_helpers.h"
#include "meter_simulator.h"
#include "new_flow_meter_dlg.h"
#include "parameter_edit_number_dlg.h"
#include "parameter_folder_window.h"
#include "password_dlg.h"
#include "program_run.h"
#include "progress_dlg.h"
#include "qsettings_store.h"

namespace {

constexpr const char* kFlowGroupPath = "\\root\\Project\\Meter 1\\All Parameters\\Flow";
// Holding registers of the sample meter (float32, high word first): the
// full-scale flow (4:0102) and the sensor's limits for it (4:2001, 4:2003).
constexpr int kFullScaleAddress = 101;
constexpr int kLowestFullScaleAddress = 2000;
constexpr int kHighestFullScaleAddress = 2002;
// The access password (4:0580, five registers, two characters each).
constexpr int kPasswordAddress = 579;
constexpr int kPasswordRegisters = 5;
constexpr const char* kTypedValue = "237.5";
constexpr float kTypedNumber = 237.5f;
constexpr const char* kPassword = "4711";

std::string registerText(const std::vector<std::uint16_t>& registers)
{
    std::string text;
    for (std::uint16_t value : registers)
        for (const auto byte : {static_cast<char>(value >> 8), static_cast<char>(value & 0xff)})
            if (byte != '\0')
                text += byte;
    return text;
}

std::vector<std::uint16_t> floatRegisters(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xffff)};
}

QPushButton* dialogButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    return buttons != nullptr ? buttons->button(which) : nullptr;
}

// What the write asked on its way and what its progress window said.
struct WriteRun {
    bool limitsAsked = false;
    bool passwordAsked = false;
    bool finished = false;
    std::string stopText;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
};

// Answers, from whatever event loop runs, the questions a write may ask
// (the limits question with Yes, the password dialog with kPassword) and
// closes the progress window once the write is done, keeping its lines.
void answerWrite(WriteRun& run)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &run] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            if (box->text().contains("limits") && yes != nullptr) {
                run.limitsAsked = true;
                e2e::checkScreenshot(box, "write_limits_question");
                QTest::mouseClick(yes, Qt::LeftButton);
            } else {
                // Anything else is a failure the test reports.
                run.messages.push_back(box->text().toStdString());
                QTest::keyClick(box, Qt::Key_Escape);
            }
            return;
        }
        if (auto* password = qobject_cast<gui::CPasswordDlg*>(modal)) {
            run.passwordAsked = true;
            QTest::keyClicks(password->passwordEdit(), kPassword);
            e2e::checkScreenshot(password, "write_password");
            QTest::mouseClick(dialogButton(password, QDialogButtonBox::Ok), Qt::LeftButton);
            return;
        }
        gui::CProgressDlg* progress = e2e::shownProgressDialog();
        if (progress == nullptr || !progress->isFinished())
            return;
        timer->stop();
        timer->deleteLater();
        run.finished = true;
        if (auto* list = progress->findChild<QListWidget*>("messageList"))
            for (int i = 0; i < list->count(); ++i)
                run.lines.push_back(list->item(i)->text().toStdString());
        e2e::checkScreenshot(progress, "write_done");
        if (auto* stop = progress->findChild<QPushButton*>("stopButton")) {
            run.stopText = stop->text().toStdString();
            QTest::mouseClick(stop, Qt::LeftButton);
        }
    });
    timer->start(20);
}

// The meter made from the connected one over the infrared medium (Edit,
// New, Flow Meter on "Project", automatic), its read closed with Done.
void makeMeterOverInfrared()
{
    testing_support::onNextModal(
        [](QWidget* modal) {
            auto* dialog = qobject_cast<gui::CNewFlowMeterDlg*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->windowTitle().toStdString();
            QComboBox* driver = dialog->driverCombo();
            const int irdaIndex = driver->findText("Modbus/IrDA");
            ASSERT_GE(irdaIndex, 0);
            driver->setCurrentIndex(irdaIndex);
            dialog->nameEdit()->clear();
            QTest::keyClicks(dialog->nameEdit(), "Meter 1");
            QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        },
        20000);
    bool read = false;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &read] {
        gui::CProgressDlg* progress = e2e::shownProgressDialog();
        if (progress == nullptr || !progress->isFinished())
            return;
        timer->stop();
        timer->deleteLater();
        read = true;
        QTest::mouseClick(progress->findChild<QPushButton*>("stopButton"), Qt::LeftButton);
    });
    timer->start(20);
    e2e::chooseMenu({"Edit", "New", "Flow Meter"});
    ASSERT_TRUE(read) << "the new meter was not read";
}

gui::CParameterFolderWindow* shownGrid()
{
    for (auto* grid : e2e::mainWindow()->findChildren<gui::CParameterFolderWindow*>())
        if (grid->isVisible())
            return grid;
    return nullptr;
}

int columnHeaded(const gui::CParameterFolderWindow& grid, const std::string& heading)
{
    for (int column = 0; column < grid.gridColumnCount(); ++column)
        if (grid.getHeadingText(column) == heading)
            return column;
    return -1;
}

// Typed into the in-place editor (true) or the value editor dialog (false).
class ProgramWriteValueTest : public testing::TestWithParam<bool> {};

TEST_P(ProgramWriteValueTest, AValueTypedIntoTheGridIsWhatTheMetersRegisterHolds)
{
    const bool inlineEdit = GetParam();
    QTemporaryDir irda;
    ASSERT_TRUE(irda.isValid());
    const auto sim = e2e::startSampleMeter(irda.path().toStdString());
    sim->setHolding(1, kFullScaleAddress, floatRegisters(12.5f));
    sim->setHolding(1, kLowestFullScaleAddress, floatRegisters(1.0f));
    sim->setHolding(1, kHighestFullScaleAddress, floatRegisters(400.0f));
    {
        gui::CQSettingsStore settings;
        settings.writeProfileInt("Pirnet Settings", "TimeOut", 300);
    }

    WriteRun write;
    std::string before;
    std::string edited;
    std::string after;
    QColor editedColour;
    QColor afterColour;
    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            makeMeterOverInfrared();
            if (testing::Test::HasFatalFailure())
                return;
            // The option the grid edits with (on when the program starts
            // afresh) holds for the grids shown after it is switched.
            if (gui::getDocument().isInlineEdit() != inlineEdit)
                e2e::chooseMenu({"Tools", "Options", "Inline Edit"});
            e2e::clickTreeItem(kFlowGroupPath);
            gui::CParameterFolderWindow* grid = shownGrid();
            ASSERT_NE(grid, nullptr) << "no grid in the right pane";
            ASSERT_EQ(grid->isInlineEdit(), inlineEdit) << "Inline Edit did not switch the grid";
            const int row = grid->findRowById("11");
            ASSERT_GT(row, 0) << "no full-scale row";
            const int column = columnHeaded(*grid, "Setup 1");
            ASSERT_GE(column, gui::CParameterFolderWindow::kFirstValueColumn) << "no Setup 1 column";
            before = grid->getCellText(row, column);

            // Clicked, then Enter: the cell's editor opens; the value is
            // typed over the old one.
            const QModelIndex cell = grid->model()->index(row - 1, column);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            if (inlineEdit) {
                QTest::keyClick(grid, Qt::Key_Return);
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                ASSERT_NE(editor, nullptr) << "no in-place editor";
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(editor, kTypedValue);
                e2e::checkScreenshot(grid, "write_value_inline_editor");
                QTest::keyClick(editor, Qt::Key_Return);
            } else {
                testing_support::onNextModal([](QWidget* modal) {
                    auto* editor = qobject_cast<gui::CParameterEditNumberDlg*>(modal);
                    ASSERT_NE(editor, nullptr) << modal->windowTitle().toStdString();
                    auto* value = editor->findChild<QLineEdit*>("value");
                    ASSERT_NE(value, nullptr);
                    value->setFocus();
                    QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(value, kTypedValue);
                    e2e::checkScreenshot(editor, "write_value_editor");
                    QTest::mouseClick(dialogButton(editor, QDialogButtonBox::Ok), Qt::LeftButton);
                });
                QTest::keyClick(grid, Qt::Key_Return);
            }
            ASSERT_TRUE(e2e::waitUntil([&] { return grid->getCellText(row, column) != before; }, 2000))
                << "the cell kept its value";
            edited = grid->getCellText(row, column);
            editedColour = grid->getCellTextColour(row, column);
            e2e::checkScreenshot(e2e::mainWindow(), "write_value_edited");

            answerWrite(write);
            e2e::chooseMenu({"Tools", "Write Selected Params"});
            ASSERT_TRUE(e2e::waitUntil([] { return e2e::shownProgressDialog() == nullptr; }, 10000))
                << "the write's progress window stays";
            // The pane may have refilled its grid meanwhile: look it up again.
            grid = shownGrid();
            ASSERT_NE(grid, nullptr);
            const int rowAfter = grid->findRowById("11");
            ASSERT_GT(rowAfter, 0);
            after = grid->getCellText(rowAfter, column);
            afterColour = grid->getCellTextColour(rowAfter, column);
            e2e::checkScreenshot(e2e::mainWindow(), "write_value_written");
        },
        {}, 45000);
    EXPECT_EQ(code, 0);

    EXPECT_EQ(before, "12.5");
    EXPECT_EQ(edited, kTypedValue);
    EXPECT_EQ(editedColour.rgb(), QColor(255, 0, 0).rgb()) << "an edited cell is out of step until written";
    EXPECT_TRUE(write.passwordAsked) << "the meter has a password parameter";
    EXPECT_TRUE(write.messages.empty()) << write.messages.front();
    ASSERT_TRUE(write.finished) << "the write did not finish";
    EXPECT_EQ(write.stopText, "Done");
    EXPECT_EQ(sim->holding(1, kFullScaleAddress, 2), floatRegisters(kTypedNumber));
    EXPECT_EQ(registerText(sim->holding(1, kPasswordAddress, kPasswordRegisters)), kPassword)
        << "the password entered went ahead of the value";
    EXPECT_EQ(after, kTypedValue);
    EXPECT_EQ(afterColour.rgb(), QColor(0, 0, 0).rgb()) << "the written cell is in step";
    for (const std::string& line : write.lines)
        EXPECT_EQ(line.find(kPassword), std::string::npos) << "the progress window shows the password: " << line;
}

INSTANTIATE_TEST_SUITE_P(EditModes, ProgramWriteValueTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Inline" : "Dialog"; });

} // namespace
