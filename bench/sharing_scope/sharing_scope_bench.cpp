// What the sharing of equal texts and values (sharing_scope.h) saves where
// the program makes many of them, on the loads a user waits for:
// - opening projects of 10 and 50 meters of the generated description of
//   2,000 parameters, every meter as it was made (the meters repeat every
//   record) and every meter with values of its own;
// - adding meters to a project: the parameters built from a description and
//   their folders, for the sample meter and the generated description.
//
// Every load runs in a fresh process, as a user's open does; rounds
// interleave the loads and the figures are medians. For each load it
// reports the time, the heap in use after it (what the project keeps), the
// resident memory after it and the peak during it over that.
//
// A technique of the sharing scope is judged by building this benchmark also
// from a tree without it and naming that build after the rounds: every
// build then runs every load in each round, so a machine whose load drifts
// weighs on all of them alike, and each build's figures are reported.
//
//   build/release/bench/sharing_scope/sharing_scope_bench [rounds [other-build...]]

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "message_create_folder.h"
#include "message_load_project.h"
#include "project_folder.h"

#include "bench_project.h"
#include "generated_description.h"

namespace {

namespace fs = std::filesystem;

using calvora_bench::InstalledProject;

constexpr int kDefaultRounds = 7;
constexpr const char* kOpenSwitch = "--open";
constexpr const char* kAddSwitch = "--add";
// The parameters the sample meter's description gives.
constexpr std::size_t kSampleParameters = 34;

// One load: a project file to open, or a description whose meters are added.
struct Load {
    std::string label;
    bool addsMeters; // else opens the project `file`
    std::string file;
    int meters;             // meters of the description `file` added
    std::size_t parameters; // of each of them
};

struct Figures {
    double ms = 0;
    double cpuMs = 0;
    long heapKiB = 0;
    long residentKiB = 0;
    long peakOverKiB = 0;
};

// The processor time of this process so far: on a busy machine it varies
// far less from run to run than the time on the clock.
std::chrono::duration<double, std::milli> processorTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The child's one line: "ms cpu_ms heap_kib resident_kib peak_kib".
void printFigures(double ms, double cpuMs)
{
    const long peak = calvora_bench::memoryKiB("VmHWM:");
    const long resident = calvora_bench::residentKiB();
    std::printf("%.3f %.3f %ld %ld %ld\n", ms, cpuMs, calvora_bench::heapInUseKiB(), resident, peak);
}

void createProjectFolder(InstalledProject& project)
{
    project.tree().notify(gui::CMessageCreateFolder(typeid(InstalledProject), typeid(gui::CProjectFolder), "\\root",
                                                    "Project", persona::CParameterGroup(-1)));
}

int openProject(const std::string& file)
{
    InstalledProject project;
    calvora_bench::resetPeak();
    const auto start = std::chrono::steady_clock::now();
    const auto cpuStart = processorTime();
    project.tree().notify(gui::CMessageLoadProject(typeid(InstalledProject), file));
    printFigures(calvora_bench::millisecondsSince(start), (processorTime() - cpuStart).count());
    return 0;
}

int addMeters(const std::string& description, int meters, std::size_t parameters)
{
    InstalledProject project;
    createProjectFolder(project);
    calvora_bench::resetPeak();
    const auto start = std::chrono::steady_clock::now();
    const auto cpuStart = processorTime();
    for (int number = 1; number <= meters; ++number)
        calvora_bench::addMeter(project, description, 0, number, false, parameters);
    printFigures(calvora_bench::millisecondsSince(start) / meters, (processorTime() - cpuStart).count() / meters);
    return 0;
}

Figures runLoad(const std::string& build, const Load& load)
{
    std::vector<std::string> arguments = {build, load.addsMeters ? kAddSwitch : kOpenSwitch, load.file};
    if (load.addsMeters) {
        arguments.push_back(std::to_string(load.meters));
        arguments.push_back(std::to_string(load.parameters));
    }
    const std::string output = calvora_bench::runChild(build, arguments);
    Figures figures;
    long peak = 0;
    if (std::sscanf(output.c_str(), "%lf %lf %ld %ld %ld", &figures.ms, &figures.cpuMs, &figures.heapKiB,
                    &figures.residentKiB, &peak) != 5)
        throw std::runtime_error("a load of " + load.file + " gave no figures: " + output);
    figures.peakOverKiB = peak - figures.residentKiB;
    return figures;
}

// One project of meters of the generated description, grown meter by meter
// and saved as it reaches each size: the file of each size, in order.
std::vector<fs::path> writeProjects(const fs::path& description, const std::string& name, const std::vector<int>& sizes,
                                    bool ownValues)
{
    InstalledProject project;
    createProjectFolder(project);
    std::vector<fs::path> files;
    int made = 0;
    for (const int meters : sizes) {
        while (made < meters)
            calvora_bench::addMeter(project, description, 0, ++made, ownValues);
        files.push_back(description.parent_path() / (name + "_" + std::to_string(meters) + ".cvz"));
        std::ofstream out(files.back(), std::ios::binary);
        project.tree().saveProject(out);
        if (!out)
            throw std::runtime_error("could not write " + files.back().string());
    }
    return files;
}

std::vector<Load> prepareLoads(const fs::path& directory)
{
    const fs::path description = directory / "bench_meter.dsc";
    std::ofstream(description, std::ios::binary) << calvora_bench::generatedDescription();
    const std::vector<fs::path> asMade = writeProjects(description, "as_made", {10, 50}, false);
    const std::vector<fs::path> ownValues = writeProjects(description, "own_values", {50}, true);
    return {
        {"open, 10 meters as made", false, asMade[0].string(), 0, 0},
        {"open, 50 meters as made", false, asMade[1].string(), 0, 0},
        {"open, 50 meters, own values", false, ownValues[0].string(), 0, 0},
        {"add 20 sample meters", true, CALVORA_SAMPLE_DESCRIPTION, 20, kSampleParameters},
        {"add 5 generated meters", true, description.string(), 5, calvora_bench::kParameterCount},
    };
}

void report(const std::string& build, const std::vector<Load>& loads, const std::vector<std::vector<Figures>>& runs)
{
    std::printf("\n%s\n", build.c_str());
    std::printf("%-32s %10s %10s %12s %14s %14s\n", "load", "ms", "CPU ms", "heap MiB", "resident MiB",
                "peak over MiB");
    for (std::size_t load = 0; load < loads.size(); ++load) {
        std::vector<double> ms, cpuMs;
        std::vector<long> heap, resident, peakOver;
        for (const Figures& figures : runs[load]) {
            ms.push_back(figures.ms);
            cpuMs.push_back(figures.cpuMs);
            heap.push_back(figures.heapKiB);
            resident.push_back(figures.residentKiB);
            peakOver.push_back(figures.peakOverKiB);
        }
        const char* unit = loads[load].addsMeters ? " (ms per meter)" : "";
        std::printf("%-32s %10.2f %10.2f %12.2f %14.2f %14.2f%s\n", loads[load].label.c_str(),
                    calvora_bench::median(ms), calvora_bench::median(cpuMs), calvora_bench::median(heap) / 1024.0,
                    calvora_bench::median(resident) / 1024.0, calvora_bench::median(peakOver) / 1024.0, unit);
    }
}

int measure(const std::vector<std::string>& builds, int rounds)
{
    return calvora_bench::inScratchDirectory("sharing_scope_bench", [&](const fs::path& directory) {
        const std::vector<Load> loads = prepareLoads(directory);
        // runs[build][load][round]
        std::vector<std::vector<std::vector<Figures>>> runs(builds.size(),
                                                            std::vector<std::vector<Figures>>(loads.size()));
        for (int round = 0; round < rounds; ++round)
            for (std::size_t load = 0; load < loads.size(); ++load)
                for (std::size_t build = 0; build < builds.size(); ++build)
                    runs[build][load].push_back(runLoad(builds[build], loads[load]));
        std::printf("%d rounds interleaved, each load in a fresh process, medians\n", rounds);
        for (std::size_t build = 0; build < builds.size(); ++build)
            report(builds[build], loads, runs[build]);
        return 0;
    });
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 3 && std::string(argv[1]) == kOpenSwitch)
            return openProject(argv[2]);
        if (argc == 5 && std::string(argv[1]) == kAddSwitch)
            return addMeters(argv[2], std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 10));
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
        std::vector<std::string> builds = {fs::canonical("/proc/self/exe").string()};
        for (int other = 2; other < argc; ++other)
            builds.push_back(fs::canonical(argv[other]).string());
        return measure(builds, rounds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sharing_scope_bench: %s\n", error.what());
        return 1;
    }
}
