// A whole meter read as the program reads it: "Read from Device" on a device
// folder of the sample description, through the read visitor, the Qt transfer
// pump (a nested event loop), the Qt invoker and the progress dialog
// (offscreen, closing itself when finished), against the simulator pacing
// its line at 19200 baud.
//
// The floor is what the wire needs at the least: for every request (the
// identification included) its bytes and its reply's bytes at 10 bits a
// character, the silent period the link keeps before each request, and the
// meter's 3.5 characters before each reply. The goals: time / floor <= 1.07
// and process CPU (every thread of this process; the simulator runs apart)
// <= 4 % of a core, judged on the medians of rounds that alternate with rounds
// through a window without widgets (what the dialog itself costs). The
// user-interface thread's and the worker's shares and wake-ups are shown
// beside them; a read from a meter that fell silent is measured last.
//   transfer_bench [rounds]

#include <QApplication>
#include <QByteArray>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "driver_manager.h"
#include "flow_meter_persona_manager.h"
#include "message_add_folder.h"
#include "message_service.h"
#include "meter_simulator.h"
#include "progress_dlg.h"
#include "progress_window.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "qt_transfer_pump.h"
#include "qt_ui_thread.h"
#include "read_parameter_visitor.h"
#include "settings_store.h"
#include "simulated_port.h"
#include "transfer_pump.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kComPort = 15;
constexpr int kUnit = 5;
constexpr int kBaud = 19200;
constexpr int kBitsPerCharacter = 10;
constexpr int kSilentPeriodMs = 2;
constexpr int kTimeOutMs = 500;
constexpr int kDefaultRounds = 7;
/// The goals of a whole-meter read through the progress dialog: the process's
/// CPU as a share of one core, and the time over the wire's floor.
constexpr double kCpuGoal = 0.04;
constexpr double kFloorGoal = 1.07;
const char* const kDescription = "korrin_mf32_v206.dsc";

std::string descriptionPath()
{
    return std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/" + kDescription;
}

/// The CPU seconds of every thread of this process (the simulator runs
/// apart), from the scheduler's exact account.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// The CPU seconds of every live thread of this process by thread id, from
/// the scheduler's account, with the times it went to sleep (its wake-ups)
/// and the thread's name.
struct ThreadCpu {
    std::string name;
    double seconds = 0;
    long long sleeps = 0;
};

/// The voluntary context switches of a thread from its status file.
long long sleepsOf(const std::filesystem::path& task)
{
    std::ifstream status(task / "status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(key.size()));
    return 0;
}
using ThreadCpuTable = std::map<int, ThreadCpu>;

ThreadCpuTable threadCpu()
{
    ThreadCpuTable table;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream schedstat(entry.path() / "schedstat");
        std::ifstream comm(entry.path() / "comm");
        double nanoseconds = 0;
        ThreadCpu thread;
        if (!(schedstat >> nanoseconds) || !std::getline(comm, thread.name))
            continue; // the thread ended meanwhile
        thread.seconds = nanoseconds / 1e9;
        thread.sleeps = sleepsOf(entry.path());
        table[std::stoi(entry.path().filename().string())] = thread;
    }
    return table;
}

/// What the transport's worker threads (unnamed threads beside the
/// user-interface thread) or the user-interface thread spent between two
/// snapshots.
ThreadCpu spentBetween(const ThreadCpuTable& before, const ThreadCpuTable& after, bool workers)
{
    static const std::string processName = ThreadCpuTable{threadCpu()}.at(getpid()).name;
    ThreadCpu spent;
    for (const auto& [id, thread] : after) {
        const bool counted = workers ? id != getpid() && thread.name == processName : id == getpid();
        if (!counted)
            continue;
        const auto earlier = before.find(id);
        spent.seconds += thread.seconds - (earlier == before.end() ? 0.0 : earlier->second.seconds);
        spent.sleeps += thread.sleeps - (earlier == before.end() ? 0 : earlier->second.sleeps);
    }
    return spent;
}

/// Answers every box with its default and counts them (a read that shows one
/// did not go as measured).
class CountingMessages : public gui::IMessageService {
public:
    gui::MessageAnswer showMessage(const std::string&, const std::string&, gui::MessageIcon,
                                   gui::MessageButtons) override
    {
        ++shown;
        return gui::MessageAnswer::Ok;
    }
    int shown = 0;
};

/// A progress window without widgets that closes itself when finished: the
/// read's CPU without the dialog's drawing.
class BareWindow : public gui::IProgressWindow {
public:
    bool create() override { return true; }
    void setTitle(const std::string&) override {}
    void setRange(int, int) override {}
    void setPosition(int) override {}
    void addMessage(const std::string&) override {}
    void setHint(const std::string&) override {}
    void finish() override
    {
        closed_ = true;
        if (handler_)
            handler_();
    }
    void finishAndStayOpen() override { finish(); }
    void closeIfWanted() override {}
    bool isStopRequested() const override { return false; }
    bool isClosed() const override { return closed_; }
    void setClosedHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void attach(IObserver*) override {}
    void detach(IObserver*) override {}
    void notify() override {}

private:
    bool closed_ = false;
    std::function<void()> handler_;
};

/// The progress dialog, telling when the transfer sets its range (the
/// identification before it does not).
class SilencingDialog : public gui::CProgressDlg {
public:
    explicit SilencingDialog(std::function<void()> onTransferStart) : onTransferStart_(std::move(onTransferStart)) {}
    void setRange(int lower, int upper) override
    {
        onTransferStart_();
        gui::CProgressDlg::setRange(lower, upper);
    }

private:
    std::function<void()> onTransferStart_;
};

struct Measure {
    double seconds = 0;
    double cpuShare = 0;
    double uiThreadShare = 0;     ///< of cpuShare, the user-interface thread's part
    double workerShare = 0;       ///< of cpuShare, the transport's worker's part
    long long uiThreadSleeps = 0; ///< times the user-interface thread went to sleep
    long long workerSleeps = 0;   ///< the same for the worker
    Clock::time_point start;
    Clock::time_point end;
    double floorRatio = 0; ///< time over the wire's floor
};

/// Reads the folder's list, or with `wholeMeter` every parameter of the
/// device, limits included (as after a new meter was made).
Measure timedRead(gui::IFolder& folder, bool wholeMeter)
{
    gui::CReadParameterVisitor reader;
    folder.accept(reader);
    const double cpu = processCpuSeconds();
    const ThreadCpuTable threadsBefore = threadCpu();
    const auto start = Clock::now();
    if (wholeMeter)
        reader.readAllParameters();
    else
        reader.onReadFromDevice();
    const auto end = Clock::now();
    const std::chrono::duration<double> took = end - start;
    const double processCpu = processCpuSeconds() - cpu;
    const ThreadCpuTable threadsAfter = threadCpu();
    const ThreadCpu ui = spentBetween(threadsBefore, threadsAfter, false);
    const ThreadCpu worker = spentBetween(threadsBefore, threadsAfter, true);
    return {took.count(),
            processCpu / took.count(),
            ui.seconds / took.count(),
            worker.seconds / took.count(),
            ui.sleeps,
            worker.sleeps,
            start,
            end};
}

double median(std::vector<Measure> rounds, double Measure::*figure)
{
    std::sort(rounds.begin(), rounds.end(), [&](const Measure& a, const Measure& b) { return a.*figure < b.*figure; });
    const std::size_t middle = rounds.size() / 2;
    return rounds.size() % 2 == 1 ? rounds[middle].*figure : (rounds[middle - 1].*figure + rounds[middle].*figure) / 2;
}

void printMedians(const char* what, const std::vector<Measure>& rounds)
{
    std::printf("median of %zu rounds, %s: time / floor %.3f (goal <= %.2f), CPU %.1f %% of a core (goal <= %.0f %%), "
                "user-interface thread %.1f %%, worker %.1f %%\n",
                rounds.size(), what, median(rounds, &Measure::floorRatio), kFloorGoal,
                median(rounds, &Measure::cpuShare) * 100, kCpuGoal * 100, median(rounds, &Measure::uiThreadShare) * 100,
                median(rounds, &Measure::workerShare) * 100);
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

/// Where the time beyond the floor went: before the identification, between
/// the identification's reply and the first read (the dialog opens), the
/// largest gap between a reply and the next request, and after the last reply.
void printBreakdown(calvora::test::MeterSimulator& sim, const Measure& read)
{
    const auto requests = sim.requestLog();
    const auto replies = sim.replyLog();
    if (requests.size() < 2 || replies.size() != requests.size())
        return;
    double largestGap = 0;
    double gaps = 0;
    for (std::size_t i = 2; i < requests.size(); ++i) {
        const double gap = millisecondsBetween(replies[i - 1].endTime, requests[i].time);
        gaps += gap;
        largestGap = std::max(largestGap, gap);
    }
    std::printf("  before the identification %.1f ms, identification to first read %.1f ms, between reads %.1f ms "
                "(largest %.1f ms), after the last reply %.1f ms\n",
                millisecondsBetween(read.start, requests[0].time),
                millisecondsBetween(replies[0].endTime, requests[1].time), gaps, largestGap,
                millisecondsBetween(replies.back().endTime, read.end));
}

double wireFloorSeconds(calvora::test::MeterSimulator& sim)
{
    const double character = static_cast<double>(kBitsPerCharacter) / kBaud;
    double floor = 0;
    for (const auto& request : sim.requestLog())
        floor += static_cast<double>(request.raw.size()) * character + kSilentPeriodMs / 1000.0;
    for (const auto& reply : sim.replyLog())
        floor += static_cast<double>(reply.raw.size()) * character + 3.5 * character;
    return floor;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    calvora::test::MeterSimulator sim;
    sim.loadMap(kUnit, descriptionPath(), "none");
    sim.setSlaveId(kUnit, {{"product_code", "7"}, {"device_version_major", "1"}, {"option_module_text", "None"}});
    sim.setPacing(true, kBaud);

    auto store = calvora::test::installSimulatedPort(
        sim, {.comPort = kComPort, .timeOutMs = kTimeOutMs, .silentPeriodMs = kSilentPeriodMs, .baudRate = kBaud});
    store->writeProfileInt("Progress Dlg", "Close when finished", 1);
    auto messages = std::make_shared<CountingMessages>();
    gui::setMessageService(messages);

    auto ui = std::make_shared<gui::CQtUiThread>();
    comm::CDriverManager::setUiThread(ui);
    gui::CQtTransferPump pump;
    gui::setTransferPump(&pump);
    // The meter falls silent, when asked, once the identification passed:
    // as the transfer sets the progress window's range.
    bool silenceNext = false;
    bool bareWindow = false;
    gui::setProgressWindowFactory([&]() -> std::unique_ptr<gui::IProgressWindow> {
        if (bareWindow)
            return std::make_unique<BareWindow>();
        return std::make_unique<SilencingDialog>([&] {
            if (silenceNext)
                sim.injectFault("silence", 1000);
        });
    });

    persona::CFlowMeterPersonaManager manager;
    gui::CQuenfoldDoc& document = gui::getDocument();
    document.onNewDocument();
    auto folder = std::make_unique<gui::CProjectDriveFolder>(0);
    folder->setPersona(manager.createPersona(persona::CFlowMeterPersonaDescriptor(
        descriptionPath(), "", "Sample meter", "None", 7, 0, "Ostra Metering", "", 1, 0, 0, 0, 0, 0)));
    folder->setDeviceAddress(kUnit);
    gui::CProjectDriveFolder& meter = *folder;
    document.getFolderTree().notify(
        gui::CMessageAddFolder(typeid(gui::CQuenfoldDoc), folder.release(), "\\root\\Project", "Meter"));
    meter.createParameterFolders(typeid(gui::CProjectParameterFolder), document.getFolderTree());
    const auto parameters = meter.getParameters().size();

    // What showing and closing the progress dialog alone costs.
    {
        const double cpu = processCpuSeconds();
        const auto start = Clock::now();
        gui::CProgressDlg dialog;
        dialog.create();
        QApplication::processEvents();
        dialog.finish();
        QApplication::processEvents();
        const std::chrono::duration<double> took = Clock::now() - start;
        std::printf("progress dialog shown and closed: %.1f ms, CPU %.1f ms\n", took.count() * 1000,
                    (processCpuSeconds() - cpu) * 1000);
    }

    // A first read starts what later reads find running.
    timedRead(meter, true);

    // Rounds with the dialog and with a bare window alternate, so that both
    // see the same load; the verdict is on the medians.
    std::vector<Measure> withDialog;
    std::vector<Measure> bare;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    for (int run = 0; run < 2 * rounds; ++run) {
        bareWindow = run % 2 == 1;
        sim.clearLog();
        Measure read = timedRead(meter, true);
        read.floorRatio = read.seconds / wireFloorSeconds(sim);
        const auto requests = sim.requestLog().size();
        std::printf("%s: %zu parameters (%zu requests) %.3f s, time / floor %.3f, CPU %.1f %% of a core "
                    "(user-interface thread %.1f %%, worker %.1f %%), wake-ups a request: user-interface thread %.1f, "
                    "worker %.1f\n",
                    bareWindow ? "bare window" : "progress dialog", parameters, requests, read.seconds, read.floorRatio,
                    read.cpuShare * 100, read.uiThreadShare * 100, read.workerShare * 100,
                    static_cast<double>(read.uiThreadSleeps) / static_cast<double>(requests),
                    static_cast<double>(read.workerSleeps) / static_cast<double>(requests));
        if (!bareWindow)
            printBreakdown(sim, read);
        (bareWindow ? bare : withDialog).push_back(read);
    }
    bareWindow = false;
    printMedians("progress dialog", withDialog);
    printMedians("bare window", bare);
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    int status = 0;
    if (median(withDialog, &Measure::cpuShare) > kCpuGoal || median(withDialog, &Measure::floorRatio) > kFloorGoal)
        status = 1;

    // A meter that fell silent: every request of a group waits out its time-out.
    gui::IFolder& group = *meter.getChildren().at(0)->getChildren().at(1);
    silenceNext = true;
    sim.clearLog();
    const Measure silent = timedRead(group, false);
    std::printf("silent meter: %.3f s for %zu requests (time-out %d ms), CPU %.1f %% of a core\n", silent.seconds,
                sim.requestLog().size(), kTimeOutMs, silent.cpuShare * 100);
    if (silent.cpuShare >= 0.05)
        status = 1;
    if (messages->shown != 0)
        std::printf("note: %d message boxes were shown\n", messages->shown);

    gui::setProgressWindowFactory({});
    gui::setTransferPump(nullptr);
    ui->close();
    comm::CDriverManager::release();
    comm::CDriverManager::setUiThread(nullptr);
    gui::resetDocument();
    gui::setMessageService(nullptr);
    gui::setSettingsStore(nullptr);
    return status;
}
