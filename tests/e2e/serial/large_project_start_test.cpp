// The whole program started with a large project on its command line: the
// main window and the splash are on screen before the project is read, the
// splash is still there when the project arrives, and the project is shown
// once the event loop turns. Reading the project is the longest step of such
// a start; the time until the windows were on screen is reported.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>

#include "document.h"
#include "flow_meter_persona_manager.h"
#include "folder_tree.h"
#include "generated_description.h"
#include "ifolder_tree_observer.h"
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

constexpr int kMeters = 3;
// What a start may take before its windows are on screen, also in a
// sanitizer build on a loaded machine (a release build takes a tenth).
constexpr qint64 kOnScreenLimitMs = 2000;

struct ProjectWriter {};

// A project of kMeters meters of the generated 2,000-parameter description,
// written with the project's own tree and Save.
void writeLargeProject(const std::string& directory, const std::string& file)
{
    const std::string description = directory + "/large_meter.dsc";
    std::ofstream(description, std::ios::binary) << calvora_bench::generatedDescription();
    persona::CFlowMeterPersonaManager manager;
    gui::CFolderTree tree;
    gui::setPersonaManagerAccessor([&manager]() -> const persona::CFlowMeterPersonaManager& { return manager; });
    gui::setProxyFolderTree(&tree);
    tree.getRoot()->setName("root");
    tree.notify(gui::CMessageCreateFolder(typeid(ProjectWriter), typeid(gui::CProjectFolder), "\\root", "Project",
                                          persona::CParameterGroup(-1)));
    for (int number = 1; number <= kMeters; ++number) {
        auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
        meter->setPersona(manager.createPersona(persona::CFlowMeterPersonaDescriptor(
            description, "", "Large meter", "None", 1, 0, "Ostra", "", 1, 0, 0, 0, 0, 0)));
        meter->setDeviceAddress(number);
        gui::CProjectDriveFolder& added = *meter;
        tree.notify(gui::CMessageAddFolder(typeid(ProjectWriter), meter.release(), "\\root\\Project",
                                           "Meter " + std::to_string(number)));
        added.createParameterFolders(typeid(gui::CProjectParameterFolder), tree);
    }
    std::ofstream out(file, std::ios::binary);
    tree.saveProject(out);
    gui::setProxyFolderTree(nullptr);
    gui::setPersonaManagerAccessor({});
}

bool onScreen(const QWidget* widget)
{
    return widget != nullptr && widget->isVisible() && widget->windowHandle() != nullptr &&
           widget->windowHandle()->isExposed();
}

// What the screen showed the moment the read project reached the tree's
// observers, and when the first window was on screen.
class LoadWitness : public QObject, public gui::IFolderTreeObserver {
public:
    LoadWitness() { qApp->installEventFilter(this); }
    ~LoadWitness() override { qApp->removeEventFilter(this); }

    void update(const gui::IMessage& message) override
    {
        if (typeid(message) != typeid(gui::CMessageLoadProject) || loaded)
            return;
        loaded = true;
        windowShownAtLoad = onScreen(e2e::mainWindow());
        splashShownAtLoad = onScreen(CSplashWnd::current());
        loadedAtMs = clock.elapsed();
    }

    QElapsedTimer clock;
    qint64 firstOnScreenMs = -1;
    qint64 loadedAtMs = -1;
    bool loaded = false;
    bool windowShownAtLoad = false;
    bool splashShownAtLoad = false;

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
};

TEST(LargeProjectStartTest, TheWindowAndTheSplashAreOnScreenWhileTheProjectIsRead)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string project = scratch.filePath("plant.cvz").toStdString();
    writeLargeProject(scratch.path().toStdString(), project);

    LoadWitness witness;
    gui::getDocument().getFolderTree().attach(&witness);
    witness.clock.start();
    bool projectShown = false;
    const int code = e2e::runProgram(
        [&] {
            // The program's document ends with the program.
            gui::getDocument().getFolderTree().detach(&witness);
            projectShown = gui::getDocument().getFolderTree().findFolder("\\root\\Project\\Meter " +
                                                                         std::to_string(kMeters)) != nullptr;
            e2e::dismissSplash();
        },
        {QString::fromStdString(project)});
    EXPECT_EQ(code, 0);

    ASSERT_TRUE(witness.loaded) << "the project was never read";
    EXPECT_TRUE(witness.windowShownAtLoad) << "the main window was not on screen while the project was read";
    EXPECT_TRUE(witness.splashShownAtLoad) << "the splash was gone before the project was there";
    EXPECT_TRUE(projectShown);
    ASSERT_GE(witness.firstOnScreenMs, 0);
    std::cout << kMeters << " meters of 2,000 parameters: first window on screen after " << witness.firstOnScreenMs
              << " ms, the project read after " << witness.loadedAtMs << " ms\n";
    RecordProperty("on_screen_ms", static_cast<int>(witness.firstOnScreenMs));
    RecordProperty("loaded_ms", static_cast<int>(witness.loadedAtMs));
    EXPECT_LT(witness.firstOnScreenMs, witness.loadedAtMs);
    EXPECT_LT(witness.firstOnScreenMs, kOnScreenLimitMs);
}

} // namespace
