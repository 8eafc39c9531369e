// The command router costs nothing while nobody uses the program: no update
// runs and the process sleeps.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include <chrono>
#include <ctime>

#include "command_router.h"

namespace {

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class EverythingEnabled : public gui::ICommandTarget {
public:
    bool onCommand(gui::CommandId) override { return true; }
    bool onUpdateCommand(gui::CommandId id, gui::CCommandState& state) override
    {
        state.enable(id % 2 == 0);
        ++updates;
        return true;
    }
    long updates = 0;
};

TEST(CommandRouterIdleTest, AnIdleWindowAsksNoUpdateAndSleeps)
{
    EverythingEnabled target;
    gui::CCommandRouter router;
    router.setTargets({&target});
    QMainWindow window;
    QToolBar* toolbar = window.addToolBar("Standard");
    for (gui::CommandId id = 32770; id < 32870; ++id)
        toolbar->addAction(router.action(id, QString::number(id)));
    window.resize(800, 400);
    window.show();
    QTest::qWait(200); // settle after showing

    const long updatesBefore = target.updates;
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    QTest::qWait(2000);
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

    EXPECT_EQ(target.updates - updatesBefore, 0);
    // qWait itself wakes every few milliseconds; the bound leaves room for it.
    EXPECT_LT(cpu / wall, 0.01) << cpu << " s of CPU in " << wall << " s";
}

} // namespace
