// A new flow meter made from the connected meter (Edit, New, Flow Meter on
// "Project", automatic) over the emulated infrared medium, against the
// meter simulator playing the sample meter: the meter's folder appears and
// its parameters hold the simulator's values; saved, reopened and saved
// again it gives the same bytes; its "All Parameters" export holds the
// values.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include "document.h"
#include "gui_test_helpers.h"
#include "meter_simulator.h"
#include "new_flow_meter_dlg.h"
#include "program_run.h"
#include "progress_dlg.h"
#include "project_drive_folder.h"
#include "qsettings_store.h"
#include "x_input.h"

namespace {

constexpr const char* kMeterPath = "\\root\\Project\\Meter 1";
// Holding registers of the sample meter: the product code (4:0001) and the
// full-scale flow (4:0102, float32, high word first).
constexpr int kProductCodeAddress = 0;
constexpr int kFullScaleAddress = 101;

// Runs action on the transfer's progress window once it is finished (looked
// for every 20 ms from whatever event loop runs).
void onProgressFinished(std::function<void(gui::CProgressDlg*)> action)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        gui::CProgressDlg* progress = e2e::shownProgressDialog();
        if (progress == nullptr || !progress->isFinished())
            return;
        timer->stop();
        timer->deleteLater();
        action(progress);
    });
    timer->start(20);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string setup1(gui::CProjectDriveFolder& meter, const char* id)
{
    gui::IParameter* parameter = meter.findParameterID(id);
    return parameter == nullptr ? "<none>" : parameter->getProperty("Setup 1", std::locale::classic()).getString();
}

TEST(ProgramNewMeterTest, AnAutomaticNewMeterOverInfraredReadsTheSimulatorsValues)
{
    QTemporaryDir irda;
    ASSERT_TRUE(irda.isValid());
    const auto sim = e2e::startSampleMeter(irda.path().toStdString());
    // Values that are not the description's defaults: they can only come
    // from the meter.
    sim->setHolding(1, kProductCodeAddress, {31});
    const auto bits = std::bit_cast<std::uint32_t>(12.5f);
    sim->setHolding(1, kFullScaleAddress,
                    {static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xffff)});
    {
        gui::CQSettingsStore settings;
        settings.writeProfileInt("Pirnet Settings", "TimeOut", 300);
    }

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString saved = scratch.filePath("meter.cvz");
    const QString savedAgain = scratch.filePath("meter-again.cvz");
    const QString exported = scratch.filePath("meter.txt");

    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            testing_support::onNextModal(
                [](QWidget* modal) {
                    auto* dialog = qobject_cast<gui::CNewFlowMeterDlg*>(modal);
                    ASSERT_NE(dialog, nullptr) << modal->windowTitle().toStdString();
                    QComboBox* driver = dialog->driverCombo();
                    const int irdaIndex = driver->findText("Modbus/IrDA");
                    ASSERT_GE(irdaIndex, 0);
                    driver->setCurrentIndex(irdaIndex);
                    EXPECT_TRUE(dialog->automaticButton()->isChecked());
                    dialog->nameEdit()->clear();
                    QTest::keyClicks(dialog->nameEdit(), "Meter 1");
                    e2e::checkScreenshot(dialog, "new_flow_meter");
                    auto* buttons = dialog->findChild<QDialogButtonBox*>();
                    ASSERT_NE(buttons, nullptr);
                    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                },
                20000);
            // The command pumps the transfer until the progress window closes.
            bool finished = false;
            e2e::XInput input;
            onProgressFinished([&](gui::CProgressDlg* progress) {
                finished = true;
                e2e::checkScreenshot(progress, "new_meter_read");
                auto* done = progress->findChild<QPushButton*>("stopButton");
                ASSERT_NE(done, nullptr);
                // A real click: press, release and what follows come from
                // the X server, each in its own turn of the event loop.
                input.click(done);
            });
            e2e::chooseMenu({"Edit", "New", "Flow Meter"});
            EXPECT_TRUE(finished) << "no read progress";

            auto* meter =
                dynamic_cast<gui::CProjectDriveFolder*>(gui::getDocument().getFolderTree().findFolder(kMeterPath));
            ASSERT_NE(meter, nullptr) << "no meter folder";
            EXPECT_EQ(setup1(*meter, "1"), "31");
            EXPECT_EQ(setup1(*meter, "11"), "12.5");
            EXPECT_EQ(setup1(*meter, "2"), "Brisa Tarvo");
            e2e::checkScreenshot(e2e::mainWindow(), "main_window_with_meter");

            // Saved, opened again and saved again: the same bytes.
            testing_support::onNextModal([&](QWidget* dialog) { e2e::answerFileDialog(dialog, saved); });
            e2e::chooseMenu({"File", "Save As"});
            ASSERT_FALSE(gui::getDocument().isModified());
            testing_support::onNextModal([&](QWidget* dialog) { e2e::answerFileDialog(dialog, saved); });
            e2e::chooseMenu({"File", "Open"});
            EXPECT_EQ(e2e::mainWindow()->windowTitle(), "meter.cvz - Calvora");
            auto* reopened =
                dynamic_cast<gui::CProjectDriveFolder*>(gui::getDocument().getFolderTree().findFolder(kMeterPath));
            ASSERT_NE(reopened, nullptr) << "no meter folder after reopening";
            EXPECT_EQ(setup1(*reopened, "1"), "31");
            EXPECT_EQ(setup1(*reopened, "11"), "12.5");
            testing_support::onNextModal([&](QWidget* dialog) { e2e::answerFileDialog(dialog, savedAgain); });
            e2e::chooseMenu({"File", "Save As"});

            // "All Parameters" exported: the values the meter gave.
            e2e::clickTreeItem(std::string(kMeterPath) + "\\All Parameters");
            testing_support::onNextModal([&](QWidget* dialog) { e2e::answerFileDialog(dialog, exported); });
            e2e::chooseMenu({"File", "Export parameters to file"});
        },
        {}, 45000);
    EXPECT_EQ(code, 0);

    EXPECT_EQ(fileBytes(saved), fileBytes(savedAgain));
    EXPECT_FALSE(fileBytes(saved).isEmpty());
    const QString text = QString::fromUtf8(fileBytes(exported));
    EXPECT_TRUE(text.contains("Full scale")) << text.toStdString();
    EXPECT_TRUE(text.contains("12.5")) << text.toStdString();
    EXPECT_TRUE(text.contains("Brisa Tarvo")) << text.toStdString();
}

} // namespace
