// Opening and saving projects of 1, 10 and 50 meters, each built from a
// generated description of 2,000 parameters (every data type, enumerations,
// linked limits and units, two locales, ten groups), with its parameter
// folders.
//
// What a user does is open a project in a fresh program, so every open runs
// in a fresh process: this program builds the three project files once, then
// starts itself once per open (sizes interleaved, several rounds) and takes
// the median of each size. The child opens the file as the load message does
// and saves it as the document does (the whole file in memory, then a
// temporary file renamed over the target), and reports both times and its
// resident memory before and after the open. Memory per parameter is the
// difference between 50 and 10 meters over the 80,000 parameters between
// them, so what every process has anyway cancels out.
//
//   build/release/bench/project/project_bench [rounds]
//
// The exit status is 1 when a target is missed: 10 meters open within 0.5 s
// and save within 0.3 s, at most 2 KB per parameter.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_replace_writer.h"
#include "flow_meter_persona_manager.h"
#include "folder_tree.h"
#include "message_add_folder.h"
#include "message_create_folder.h"
#include "message_load_project.h"
#include "persona_manager_access.h"
#include "project_drive_folder.h"
#include "project_folder.h"
#include "project_parameter_folder.h"
#include "proxy_folder_tree.h"

#include "generated_description.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using calvora_bench::generatedDescription;
using calvora_bench::kParameterCount;

constexpr std::array<int, 3> kMeterCounts = {1, 10, 50};
constexpr int kDefaultRounds = 5;
constexpr double kOpenTargetMs = 500.0;
constexpr double kSaveTargetMs = 300.0;
constexpr double kBytesPerParameterTarget = 2048.0;
// Per-meter times of 10 and 50 meters within this factor count as linear.
constexpr double kLinearFactor = 1.5;

const char* const kChildSwitch = "--open";
const std::string kDescriptionName = "bench_meter.dsc";

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The process's resident memory in KiB, from /proc.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    throw std::runtime_error("no VmRSS in /proc/self/status");
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

persona::CFlowMeterPersonaDescriptor benchDescriptor(const fs::path& directory)
{
    return persona::CFlowMeterPersonaDescriptor((directory / kDescriptionName).string(), "", "Bench meter", "None", 1,
                                                0, "Ostra", "", 1, 0, 0, 0, 0, 0);
}

// The program's description manager and proxy tree, installed while it lives.
class InstalledProject {
public:
    InstalledProject()
    {
        gui::setPersonaManagerAccessor([this]() -> const persona::CFlowMeterPersonaManager& { return manager_; });
        gui::setProxyFolderTree(&tree_);
        tree_.getRoot()->setName("root");
    }
    ~InstalledProject()
    {
        gui::setProxyFolderTree(nullptr);
        gui::setPersonaManagerAccessor({});
    }
    InstalledProject(const InstalledProject&) = delete;
    InstalledProject& operator=(const InstalledProject&) = delete;

    gui::CFolderTree& tree() { return tree_; }
    const persona::CFlowMeterPersonaManager& manager() const { return manager_; }

private:
    persona::CFlowMeterPersonaManager manager_;
    gui::CFolderTree tree_;
};

// Heap bytes in use, as the allocator counts them.
long heapInUseKiB()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// The child: one open and one save in this fresh process, reported on one
// line as "open_ms save_ms rss_before_kib rss_after_kib heap_after_kib
// same_bytes".
int openAndSave(const std::string& file)
{
    InstalledProject project;
    const long before = residentKiB();
    auto start = std::chrono::steady_clock::now();
    project.tree().notify(gui::CMessageLoadProject(typeid(InstalledProject), file));
    const double openMs = millisecondsSince(start);
    const long after = residentKiB();
    const long heap = heapInUseKiB();

    const std::string saved = file + ".saved";
    start = std::chrono::steady_clock::now();
    std::ostringstream out;
    project.tree().saveProject(out);
    gui::CFileReplaceWriter::replaceFile(saved, out.str());
    const double saveMs = millisecondsSince(start);

    const bool same = readFile(saved) == readFile(file);
    fs::remove(saved);
    std::printf("%.3f %.3f %ld %ld %ld %d\n", openMs, saveMs, before, after, heap, same ? 1 : 0);
    return same ? 0 : 1;
}

void addMeter(InstalledProject& project, const fs::path& directory, const std::string& name)
{
    auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
    meter->setPersona(project.manager().createPersona(benchDescriptor(directory)));
    meter->setDeviceAddress(5);
    gui::CProjectDriveFolder& added = *meter;
    project.tree().notify(gui::CMessageAddFolder(typeid(InstalledProject), meter.get(), "\\root\\Project", name));
    meter.release(); // the project owns it now
    added.createParameterFolders(typeid(gui::CProjectParameterFolder), project.tree());
    if (added.getParameters().size() != static_cast<std::size_t>(kParameterCount))
        throw std::runtime_error("a meter got " + std::to_string(added.getParameters().size()) + " parameters");
}

std::string projectFile(const fs::path& directory, int meters)
{
    return (directory / ("bench_" + std::to_string(meters) + ".cvz")).string();
}

// The three project files: one project grows meter by meter and is saved at
// each size.
void writeProjects(const fs::path& directory)
{
    std::ofstream(directory / kDescriptionName, std::ios::binary) << generatedDescription();
    InstalledProject project;
    project.tree().notify(gui::CMessageCreateFolder(typeid(InstalledProject), typeid(gui::CProjectFolder), "\\root",
                                                    "Project", persona::CParameterGroup(-1)));
    int made = 0;
    for (const int meters : kMeterCounts) {
        while (made < meters)
            addMeter(project, directory, "Meter " + std::to_string(++made));
        std::ofstream out(projectFile(directory, meters), std::ios::binary);
        project.tree().saveProject(out);
    }
}

struct ChildResult {
    double openMs = 0;
    double saveMs = 0;
    long rssBeforeKiB = 0;
    long rssAfterKiB = 0;
    long heapAfterKiB = 0;
};

ChildResult runChild(const std::string& self, const std::string& file)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string program = self;
    std::string childSwitch = kChildSwitch;
    std::string path = file;
    char* arguments[] = {program.data(), childSwitch.data(), path.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("could not start " + self);
    }
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildResult result;
    int same = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(output.c_str(), "%lf %lf %ld %ld %ld %d", &result.openMs, &result.saveMs, &result.rssBeforeKiB,
                    &result.rssAfterKiB, &result.heapAfterKiB, &same) != 6 ||
        same != 1)
        throw std::runtime_error("the open of " + file + " failed or did not save the same bytes: " + output);
    return result;
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct SizeFigures {
    int meters = 0;
    double openMs = 0;
    double saveMs = 0;
    long rssAfterKiB = 0;
    long heapAfterKiB = 0;
};

int report(const std::vector<SizeFigures>& sizes)
{
    std::printf("%7s %10s %10s %14s %12s %14s\n", "meters", "open ms", "save ms", "open ms/meter", "save ms/meter",
                "RSS after MiB");
    for (const SizeFigures& size : sizes)
        std::printf("%7d %10.1f %10.1f %14.1f %12.1f %14.1f\n", size.meters, size.openMs, size.saveMs,
                    size.openMs / size.meters, size.saveMs / size.meters, size.rssAfterKiB / 1024.0);
    const SizeFigures& ten = sizes[1];
    const SizeFigures& fifty = sizes[2];
    const double parametersBetween = static_cast<double>(fifty.meters - ten.meters) * kParameterCount;
    const double bytesPerParameter =
        static_cast<double>(fifty.rssAfterKiB - ten.rssAfterKiB) * 1024.0 / parametersBetween;
    const double heapPerParameter =
        static_cast<double>(fifty.heapAfterKiB - ten.heapAfterKiB) * 1024.0 / parametersBetween;
    const double openGrowth = (fifty.openMs / fifty.meters) / (ten.openMs / ten.meters);
    const double saveGrowth = (fifty.saveMs / fifty.meters) / (ten.saveMs / ten.meters);
    std::printf("resident memory per parameter (50 - 10 meters) / %.0f: %.0f bytes\n", parametersBetween,
                bytesPerParameter);
    std::printf("heap in use per parameter, the same way: %.0f bytes\n", heapPerParameter);
    std::printf("per-meter time at 50 over 10 meters: open %.2f, save %.2f\n", openGrowth, saveGrowth);

    bool met = true;
    auto check = [&met](bool ok, const char* what) {
        std::printf("%-44s %s\n", what, ok ? "met" : "MISSED");
        met = met && ok;
    };
    check(ten.openMs <= kOpenTargetMs, "10 meters open within 0.5 s");
    check(ten.saveMs <= kSaveTargetMs, "10 meters save within 0.3 s");
    check(bytesPerParameter <= kBytesPerParameterTarget, "at most 2 KB per loaded parameter");
    check(openGrowth <= kLinearFactor && saveGrowth <= kLinearFactor, "open and save linear in the meters");
    return met ? 0 : 1;
}

int measure(const std::string& self, int rounds)
{
    const fs::path directory = fs::temp_directory_path() / ("calvora_project_bench_" + std::to_string(::getpid()));
    fs::create_directories(directory);
    int status = 1;
    try {
        writeProjects(directory);
        std::vector<std::vector<ChildResult>> runs(kMeterCounts.size());
        for (int round = 0; round < rounds; ++round)
            for (std::size_t size = 0; size < kMeterCounts.size(); ++size)
                runs[size].push_back(runChild(self, projectFile(directory, kMeterCounts[size])));
        std::vector<SizeFigures> sizes;
        for (std::size_t size = 0; size < kMeterCounts.size(); ++size) {
            SizeFigures figures;
            figures.meters = kMeterCounts[size];
            std::vector<double> opens, saves;
            std::vector<long> after, heap;
            for (const ChildResult& run : runs[size]) {
                opens.push_back(run.openMs);
                saves.push_back(run.saveMs);
                after.push_back(run.rssAfterKiB);
                heap.push_back(run.heapAfterKiB);
            }
            figures.openMs = median(opens);
            figures.saveMs = median(saves);
            figures.rssAfterKiB = median(after);
            figures.heapAfterKiB = median(heap);
            sizes.push_back(figures);
        }
        std::printf("project files: %s (10 meters: %.1f MB), %d rounds, medians\n", directory.c_str(),
                    static_cast<double>(fs::file_size(projectFile(directory, 10))) / 1e6, rounds);
        status = report(sizes);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "project_bench: %s\n", error.what());
    }
    std::error_code ignored;
    fs::remove_all(directory, ignored);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 3 && std::string(argv[1]) == kChildSwitch)
            return openAndSave(argv[2]);
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
        return measure(fs::canonical("/proc/self/exe").string(), rounds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "project_bench: %s\n", error.what());
        return 1;
    }
}
