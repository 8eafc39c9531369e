// Opening a project whose parameter record lists its properties in any
// order. Files the program writes list a parameter's properties by name; a
// file edited by hand, damaged or made to hurt may list them in any order,
// and Open must not take longer for it.
//
// Writes two project files of one meter with one parameter of 160,000
// properties, one in ascending and one in descending name order, opens each
// as the program does (its document's Open), alternating over rounds, and
// checks that both give the same tree: the same folders, the parameter with
// every property and its text, and saved again, the bytes of the ascending
// file.
//
//   build/release/bench/project/property_order_bench [properties]
//
// The exit status is 1 when an open takes 1 s of processor time or longer,
// fails, or the two trees differ.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include <time.h>
#include <unistd.h>

#include "document.h"
#include "drive_folder.h"
#include "folder_tree.h"
#include "parameter.h"
#include "property.h"

#include "property_order_project.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultProperties = 160000;
constexpr double kTargetMs = 1000.0;
constexpr int kRounds = 3;
constexpr const char* kMeterPath = "\\root\\Project\\Meter 1";

struct Opened {
    double milliseconds = 0;    // wall
    double cpuMilliseconds = 0; // this thread's processor time
    std::string savedAgain;     // the loaded tree, written by the program
    std::string problem;        // what is wrong with the loaded tree, if anything
};

double threadCpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// What the loaded meter's parameter lacks of the `count` properties the
// file gave it, in name order with their texts; empty when nothing.
std::string checkParameter(gui::CFolderTree& tree, int count)
{
    auto* meter = dynamic_cast<gui::CDriveFolder*>(tree.findFolder(kMeterPath));
    if (meter == nullptr || meter->getParameters().size() != 1)
        return "no meter with one parameter";
    const gui::CParameter& parameter = meter->getParameters().front()->getParameter();
    const auto properties = parameter.getProperties();
    if (properties.size() != static_cast<std::size_t>(count))
        return std::to_string(properties.size()) + " properties";
    int index = 0;
    for (const auto& [name, property] : properties) {
        if (name != calvora_bench::propertyName(index) || property.getString() != calvora_bench::propertyText(index))
            return "property " + std::to_string(index) + " is \"" + name + "\" = \"" + property.getString() + "\"";
        ++index;
    }
    return {};
}

Opened open(const fs::path& file, int count)
{
    gui::CQuenfoldDoc document;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMilliseconds();
    const bool opened = document.onOpenDocument(file.string());
    Opened result;
    result.cpuMilliseconds = threadCpuMilliseconds() - cpuStart;
    result.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A file that cannot be read leaves a fresh project without its name.
    if (!opened || document.getPathName() != file.string()) {
        result.problem = "the open failed";
        return result;
    }
    result.problem = checkParameter(document.getFolderTree(), count);
    std::ostringstream saved;
    document.getFolderTree().saveProject(saved);
    result.savedAgain = std::move(saved).str();
    return result;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : kDefaultProperties;
    if (count < 1) {
        std::fprintf(stderr, "property_order_bench: the number of properties must be positive\n");
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / ("calvora_property_order_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path ascendingFile = folder / "ascending.cvz";
    const fs::path descendingFile = folder / "descending.cvz";
    std::ofstream(ascendingFile, std::ios::binary) << calvora_bench::propertyOrderProject(count, false);
    std::ofstream(descendingFile, std::ios::binary) << calvora_bench::propertyOrderProject(count, true);
    const std::string ascendingBytes = readFile(ascendingFile);

    // Alternating rounds, the best of each kept: the first open of a process
    // also pays for taking its memory from the system.
    Opened ascending = open(ascendingFile, count);
    Opened descending = open(descendingFile, count);
    for (int round = 1; round < kRounds; ++round) {
        for (auto [file, best] : {std::pair{&descendingFile, &descending}, std::pair{&ascendingFile, &ascending}}) {
            if (!best->problem.empty())
                continue; // a failure stands
            Opened again = open(*file, count);
            if (!again.problem.empty() || again.cpuMilliseconds < best->cpuMilliseconds)
                *best = std::move(again);
        }
    }
    fs::remove_all(folder);

    for (const auto& [name, opened] : {std::pair{"ascending", &ascending}, std::pair{"descending", &descending}})
        if (!opened->problem.empty())
            std::printf("%s file: %s\n", name, opened->problem.c_str());
    const bool same = ascending.problem.empty() && descending.problem.empty() &&
                      ascending.savedAgain == ascendingBytes && descending.savedAgain == ascendingBytes;
    std::printf("%d properties: ascending %.1f ms (processor %.1f ms), descending %.1f ms (processor %.1f ms); "
                "same tree: %s\n",
                count, ascending.milliseconds, ascending.cpuMilliseconds, descending.milliseconds,
                descending.cpuMilliseconds, same ? "yes" : "NO");
    // Judged on processor time, so that a loaded machine does not flip the
    // verdict; on an idle machine wall and processor time agree.
    const bool met = same && ascending.cpuMilliseconds < kTargetMs && descending.cpuMilliseconds < kTargetMs;
    std::printf("each open under %.0f ms of processor time: %s\n", kTargetMs, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
