// Loading a parameter record of a project file whose properties come in any
// order. Files the program writes list a parameter's properties by name; a
// file edited by hand, damaged or made to hurt may list them in any order,
// and Open must not take longer for it.
//
// Writes two records of 160,000 properties, one in ascending and one in
// descending name order, opens each from its file and loads it, and checks
// that both give the same parameter (written back, the same bytes).
//
//   build/release/bench/project/property_order_bench [properties]
//
// The exit status is 1 when a load takes 1 s of processor time or longer,
// or the two differ.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

#include "parameter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultProperties = 160000;
constexpr double kTargetMs = 1000.0;
constexpr int kRounds = 3;

std::string propertyName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "Property %06d", i);
    return name;
}

// A parameter record (no dependencies) with `count` string properties, their
// names in ascending or descending order.
std::string parameterRecord(int count, bool descending)
{
    std::string record = "0\t0\t1\t0\t1\t1\t0\t0\t0\t0\t0\t" + std::to_string(count) + "\t";
    for (int k = 0; k < count; ++k) {
        const int i = descending ? count - 1 - k : k;
        const std::string name = propertyName(i);
        record += "0\t1\t" + name + "\tCPropertyStringValue\t1\tEnglish\t" + std::to_string(i) + "\t" +
                  std::to_string(i) + "\t";
    }
    return record;
}

struct Loaded {
    double milliseconds;    // wall
    double cpuMilliseconds; // this thread's processor time
    std::string writtenBack;
};

double threadCpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

Loaded openAndLoad(const fs::path& file)
{
    // As the program opens a project: the whole file read, then its records.
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMilliseconds();
    std::ifstream fileIn(file, std::ios::binary);
    std::ostringstream content;
    content << fileIn.rdbuf();
    std::istringstream in(std::move(content).str());
    gui::CParameter parameter;
    parameter.load(in, std::locale::classic());
    const double cpuMs = threadCpuMilliseconds() - cpuStart;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::ostringstream out;
    parameter.store(out, std::locale::classic());
    return {ms, cpuMs, out.str()};
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : kDefaultProperties;
    const fs::path folder = fs::temp_directory_path() / ("calvora_property_order_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path ascendingFile = folder / "ascending.txt";
    const fs::path descendingFile = folder / "descending.txt";
    std::ofstream(ascendingFile, std::ios::binary) << parameterRecord(count, false);
    std::ofstream(descendingFile, std::ios::binary) << parameterRecord(count, true);

    // Alternating rounds, the best of each kept: the first open of a process
    // also pays for taking its memory from the system.
    Loaded ascending = openAndLoad(ascendingFile);
    Loaded descending = openAndLoad(descendingFile);
    for (int round = 1; round < kRounds; ++round) {
        for (auto [file, best] : {std::pair{&descendingFile, &descending}, std::pair{&ascendingFile, &ascending}}) {
            Loaded again = openAndLoad(*file);
            if (again.cpuMilliseconds < best->cpuMilliseconds)
                *best = std::move(again);
        }
    }
    fs::remove_all(folder);

    const bool same = ascending.writtenBack == descending.writtenBack;
    std::printf("%d properties: ascending %.1f ms (processor %.1f ms), descending %.1f ms (processor %.1f ms); "
                "same parameter: %s\n",
                count, ascending.milliseconds, ascending.cpuMilliseconds, descending.milliseconds,
                descending.cpuMilliseconds, same ? "yes" : "NO");
    // Judged on processor time, so that a loaded machine does not flip the
    // verdict; on an idle machine wall and processor time agree.
    const bool met = same && ascending.cpuMilliseconds < kTargetMs && descending.cpuMilliseconds < kTargetMs;
    std::printf("each open under %.0f ms of processor time: %s\n", kTargetMs, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
