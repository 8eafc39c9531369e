// The whole program started with a plant's project on its command line, 50
// meters of 2,000 parameters: the main window and the splash are on screen
// before the project is read, as soon as a start without a file shows its
// window (both measured in this run, in turns), the splash shows on screen
// while the project is read and goes after it, and the project's tree is
// there at the end. A file that cannot be read still says so.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "document.h"
#include "flow_meter_persona_manager.h"
#include "folder_tree.h"
#include "generated_description.h"
#include "gui_test_helpers.h"
#include "ifolder_tree_observer.h"
#include "left_view.h"
#include "main_frame.h"
#include "message_add_folder.h"
#include "message_create_folder.h"
#include "message_load_project.h"
#include "persona_manager_access.h"
#include "program_run.h"
#include "project_drive_folder.h"
#include "project_folder.h"
#include "project_parameter_folder.h"
#include "proxy_folder_tree.h"
#include "splash_wnd.h"

namespace {

constexpr int kMeters = 50;
// The most a user should wait for the first window, in an optimised build
// on a quiet machine.
constexpr qint64 kOnScreenTargetMs = 300;
// A start with the project may show its window this much later than one
// without a file (the median of the starts without, taken in turns with the
// ones with it in this run), whatever the build and the machine's load.
constexpr double kOnScreenAgainstPlainStart = 1.5;
constexpr qint64 kOnScreenSlackMs = 100;
constexpr int kRounds = 3;

struct ProjectWriter {};

// A project of kMeters meters of the generated description. One meter is
// made and saved with the project's own tree and Save; the file holds it
// kMeters times, each copy under its own name (making every meter through
// the tree would take minutes in a sanitizer build).
void writePlantProject(const std::string& directory, const std::string& file)
{
    const std::string description = directory + "/bench_meter.dsc";
    std::ofstream(description, std::ios::binary) << calvora_bench::generatedDescription();
    const std::string templateName = "Template meter";
    std::ostringstream saved;
    {
        persona::CFlowMeterPersonaManager manager;
        gui::CFolderTree tree;
        gui::setPersonaManagerAccessor([&manager]() -> const persona::CFlowMeterPersonaManager& { return manager; });
        gui::setProxyFolderTree(&tree);
        tree.getRoot()->setName("root");
        tree.notify(gui::CMessageCreateFolder(typeid(ProjectWriter), typeid(gui::CProjectFolder), "\\root", "Project",
                                              persona::CParameterGroup(-1)));
        auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
        meter->setPersona(manager.createPersona(persona::CFlowMeterPersonaDescriptor(
            description, "", "Bench meter", "None", 1, 0, "Ostra", "", 1, 0, 0, 0, 0, 0)));
        meter->setDeviceAddress(5);
        gui::CProjectDriveFolder& added = *meter;
        tree.notify(gui::CMessageAddFolder(typeid(ProjectWriter), meter.release(), "\\root\\Project", templateName));
        added.createParameterFolders(typeid(gui::CProjectParameterFolder), tree);
        tree.saveProject(saved);
        gui::setProxyFolderTree(nullptr);
        gui::setPersonaManagerAccessor({});
    }
    // The file's version and the project folder, whose last field counts its
    // children (one), then the meter's records.
    const std::string text = saved.str();
    const std::size_t meterAt = text.find("CProjectDriveFolder\t" + templateName);
    ASSERT_NE(meterAt, std::string::npos);
    const std::string oneChild = "\t1\t";
    ASSERT_EQ(text.compare(meterAt - oneChild.size(), oneChild.size(), oneChild), 0) << text.substr(0, meterAt);
    const std::string projectHead = text.substr(0, meterAt - oneChild.size() + 1);
    const std::string meterRecords = text.substr(meterAt);
    std::ofstream out(file, std::ios::binary);
    out << projectHead << kMeters << '\t';
    for (int number = 1; number <= kMeters; ++number) {
        const std::string name = "Meter " + std::to_string(number);
        std::size_t from = 0;
        for (std::size_t at = meterRecords.find(templateName); at != std::string::npos;
             at = meterRecords.find(templateName, from)) {
            out.write(meterRecords.data() + from, static_cast<std::streamsize>(at - from)) << name;
            from = at + templateName.size();
        }
        out.write(meterRecords.data() + from, static_cast<std::streamsize>(meterRecords.size() - from));
    }
    ASSERT_TRUE(out.flush());
}

bool onScreen(const QWidget* widget)
{
    return widget != nullptr && widget->isVisible() && widget->windowHandle() != nullptr &&
           widget->windowHandle()->isExposed();
}

// What the display shows of a window: its pixels read back from the X
// server, not the widget's own painting.
QImage shownOnDisplay(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

// When the first window of a start was on screen, and what the screen
// showed the moment the read project reached the tree's observers.
class StartWitness : public QObject, public gui::IFolderTreeObserver {
public:
    StartWitness()
    {
        qApp->installEventFilter(this);
        gui::getDocument().getFolderTree().attach(this);
        clock.start();
    }
    ~StartWitness() override
    {
        qApp->removeEventFilter(this);
        detach();
    }
    StartWitness(const StartWitness&) = delete;
    StartWitness& operator=(const StartWitness&) = delete;

    /// The program's document ends with the program: off it before.
    void detach()
    {
        if (attached_)
            gui::getDocument().getFolderTree().detach(this);
        attached_ = false;
    }

    void update(const gui::IMessage& message) override
    {
        if (typeid(message) != typeid(gui::CMessageLoadProject) || loaded)
            return;
        loaded = true;
        loadedAtMs = clock.elapsed();
        windowShownAtLoad = onScreen(e2e::mainWindow());
        splashShownAtLoad = onScreen(CSplashWnd::current());
        if (splashShownAtLoad)
            splashPixelsAtLoad = shownOnDisplay(CSplashWnd::current());
    }

    QElapsedTimer clock;
    qint64 firstOnScreenMs = -1;
    qint64 loadedAtMs = -1;
    bool loaded = false;
    bool windowShownAtLoad = false;
    bool splashShownAtLoad = false;
    QImage splashPixelsAtLoad;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && firstOnScreenMs < 0) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed())
                firstOnScreenMs = clock.elapsed();
        }
        return false;
    }

private:
    bool attached_ = true;
};

// A start without a file, ended as soon as its event loop runs: when its
// first window was on screen.
qint64 plainStartOnScreenMs()
{
    StartWitness witness;
    const int code = e2e::runProgram([&] { witness.detach(); });
    EXPECT_EQ(code, 0);
    EXPECT_GE(witness.firstOnScreenMs, 0) << "no window came on screen";
    return witness.firstOnScreenMs;
}

struct PlantStart {
    qint64 onScreenMs = -1;
    qint64 loadedAtMs = -1;
};

// A start with the plant's project: the splash on screen while the project is
// read, gone after it, the project in the tree at the end.
PlantStart plantStart(const std::string& project)
{
    StartWitness witness;
    const std::string lastMeter = "\\root\\Project\\Meter " + std::to_string(kMeters);
    bool splashGone = false;
    bool busyAtEnd = true;
    bool meterInTreeView = false;
    bool meterInProject = false;
    const int code = e2e::runProgram(
        [&] {
            witness.detach();
            meterInProject = gui::getDocument().getFolderTree().findFolder(lastMeter) != nullptr;
            // No key press: the splash goes by itself once the project is there.
            splashGone = e2e::waitUntil([] { return CSplashWnd::current() == nullptr; });
            auto* frame = qobject_cast<gui::CMainFrame*>(e2e::mainWindow());
            busyAtEnd = frame == nullptr || frame->isBusy();
            meterInTreeView =
                gui::CLeftView::current() != nullptr && gui::CLeftView::current()->findFolderItem(lastMeter) != nullptr;
        },
        {QString::fromStdString(project)}, 240000);
    EXPECT_EQ(code, 0);

    EXPECT_TRUE(witness.loaded) << "the project was never read";
    EXPECT_TRUE(witness.windowShownAtLoad) << "the main window was not on screen while the project was read";
    EXPECT_TRUE(witness.splashShownAtLoad) << "the splash was not on screen while the project was read";
    EXPECT_TRUE(e2e::showsSomething(witness.splashPixelsAtLoad)) << "the display showed no splash picture";
    EXPECT_TRUE(splashGone) << "the splash stayed after the project was there";
    EXPECT_FALSE(busyAtEnd) << "the status bar still shows the program busy";
    EXPECT_TRUE(meterInProject) << lastMeter << " is not in the project";
    EXPECT_TRUE(meterInTreeView) << lastMeter << " is not in the tree";
    EXPECT_GE(witness.firstOnScreenMs, 0);
    EXPECT_LT(witness.firstOnScreenMs, witness.loadedAtMs) << "the window came after the project was read";
    return {witness.firstOnScreenMs, witness.loadedAtMs};
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TEST(LargeProjectStartTest, TheWindowAndTheSplashAreOnScreenAsSoonAsWithoutAFileWhileTheProjectIsRead)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string project = scratch.filePath("plant.cvz").toStdString();
    ASSERT_NO_FATAL_FAILURE(writePlantProject(scratch.path().toStdString(), project));

    // The first start of this process pays once for what every later start
    // finds ready (fonts, the display's resources): it is not counted.
    plainStartOnScreenMs();
    std::vector<qint64> plain;
    std::vector<qint64> withProject;
    for (int round = 0; round < kRounds; ++round) {
        plain.push_back(plainStartOnScreenMs());
        const PlantStart start = plantStart(project);
        withProject.push_back(start.onScreenMs);
        std::cout << "round " << round + 1 << ": on screen after " << plain.back() << " ms without a file, "
                  << start.onScreenMs << " ms with " << kMeters << " meters (read after " << start.loadedAtMs
                  << " ms)\n";
    }
    const qint64 plainMs = median(plain);
    const qint64 projectMs = median(withProject);
    const qint64 againstPlainMs =
        static_cast<qint64>(kOnScreenAgainstPlainStart * static_cast<double>(plainMs)) + kOnScreenSlackMs;
    std::cout << "medians: on screen after " << plainMs << " ms without a file, " << projectMs << " ms with " << kMeters
              << " meters (target " << kOnScreenTargetMs << " ms, against the start without a file " << againstPlainMs
              << " ms)\n";
    RecordProperty("plain_on_screen_ms", static_cast<int>(plainMs));
    RecordProperty("project_on_screen_ms", static_cast<int>(projectMs));
    // Within the target, or, on a machine too busy for it, within what a
    // start without a file took there.
    EXPECT_LE(projectMs, std::max(kOnScreenTargetMs, againstPlainMs));
}

} // namespace
