// Opening and saving projects of 1, 10 and 50 meters, each built from a
// generated description of 2,000 parameters (every data type, enumerations,
// linked limits and units, two locales, ten groups), with its parameter
// folders, in three shapes: every meter of one description as it was made;
// one description, every meter with values of its own; every meter of a
// description of its own (names, texts and limits differ), as a plant of
// many meter types is.
//
// What a user does is open a project in a fresh program, so every open runs
// in a fresh process: this program builds the three project files once, then
// starts itself once per open (sizes interleaved, several rounds) and takes
// the median of each size. The child opens the file as the load message does
// and saves it as the document does (straight into a temporary file renamed
// over the target): the first save after an open, as a user's is, in which
// every parameter entry finds its meter by its path. It reports both times
// (the save without its final flush to disk, which the disk decides), its
// resident memory before and after the open and the peak during it.
// Memory per parameter is the difference between 50 and 10 meters over the
// 80,000 parameters between them, so what every process has anyway cancels
// out. Rounds interleave every shape and size; figures are medians.
//
//   build/release/bench/project/project_bench [rounds]
//
// The exit status is 1 when a target is missed, for any shape: 10 meters
// open within 0.4 s and save within 0.25 s, at most 2 KB per parameter, a
// peak during the open at most 1.25 times the memory after it, and per-meter
// times of 50 meters at most 1.25 times those of 10.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "file_replace_writer.h"
#include "message_create_folder.h"
#include "message_load_project.h"
#include "project_folder.h"

#include "bench_project.h"
#include "generated_description.h"

namespace {

namespace fs = std::filesystem;

using calvora_bench::generatedDescription;
using calvora_bench::heapInUseKiB;
using calvora_bench::InstalledProject;
using calvora_bench::kParameterCount;
using calvora_bench::median;
using calvora_bench::memoryKiB;
using calvora_bench::millisecondsSince;
using calvora_bench::resetPeak;
using calvora_bench::residentKiB;

constexpr std::array<int, 3> kMeterCounts = {1, 10, 50};
constexpr int kDefaultRounds = 5;
constexpr double kOpenTargetMs = 400.0;
constexpr double kSaveTargetMs = 250.0;
constexpr double kBytesPerParameterTarget = 2048.0;
constexpr double kPeakFactor = 1.25;
// Per-meter times of 10 and 50 meters within this factor count as linear.
constexpr double kLinearFactor = 1.25;

enum class Shape {
    OneDescription,
    DistinctValues,
    DescriptionPerMeter
};
constexpr std::array<Shape, 3> kShapes = {Shape::OneDescription, Shape::DistinctValues, Shape::DescriptionPerMeter};

const char* shapeName(Shape shape)
{
    switch (shape) {
    case Shape::OneDescription:
        return "one description";
    case Shape::DistinctValues:
        return "values per meter";
    case Shape::DescriptionPerMeter:
        return "description per meter";
    }
    return "";
}

const char* const kChildSwitch = "--open";
const std::string kDescriptionName = "bench_meter.dsc";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string descriptionName(int variant)
{
    return variant == 0 ? kDescriptionName : "bench_meter_" + std::to_string(variant) + ".dsc";
}

// The child: one open and one save in this fresh process, reported on one
// line as "open_ms save_ms rss_before_kib rss_after_kib heap_after_kib
// peak_kib same_bytes". The save's time ends where its bytes are written;
// the flush to disk after it is the disk's.
int openAndSave(const std::string& file)
{
    InstalledProject project;
    const long before = residentKiB();
    resetPeak();
    auto start = std::chrono::steady_clock::now();
    project.tree().notify(gui::CMessageLoadProject(typeid(InstalledProject), file));
    const double openMs = millisecondsSince(start);
    const long peak = memoryKiB("VmHWM:");
    const long after = residentKiB();
    const long heap = heapInUseKiB();

    const std::string saved = file + ".saved";
    start = std::chrono::steady_clock::now();
    double saveMs = 0;
    gui::CFileReplaceWriter::replaceFile(saved, [&](std::ostream& out) {
        project.tree().saveProject(out);
        saveMs = millisecondsSince(start);
    });

    const bool same = readFile(saved) == readFile(file);
    fs::remove(saved);
    std::printf("%.3f %.3f %ld %ld %ld %ld %d\n", openMs, saveMs, before, after, heap, peak, same ? 1 : 0);
    return same ? 0 : 1;
}

void addMeter(InstalledProject& project, const fs::path& directory, Shape shape, int number)
{
    const int variant = shape == Shape::DescriptionPerMeter ? number : 0;
    calvora_bench::addMeter(project, directory / descriptionName(variant), variant, number,
                            shape == Shape::DistinctValues);
}

std::string projectFile(const fs::path& directory, Shape shape, int meters)
{
    return (directory / ("bench_" + std::to_string(static_cast<int>(shape)) + "_" + std::to_string(meters) + ".cvz"))
        .string();
}

// The three project files of a shape: one project grows meter by meter and
// is saved at each size.
void writeProjects(const fs::path& directory, Shape shape)
{
    InstalledProject project;
    project.tree().notify(gui::CMessageCreateFolder(typeid(InstalledProject), typeid(gui::CProjectFolder), "\\root",
                                                    "Project", persona::CParameterGroup(-1)));
    int made = 0;
    for (const int meters : kMeterCounts) {
        while (made < meters) {
            ++made;
            if (shape == Shape::DescriptionPerMeter)
                std::ofstream(directory / descriptionName(made), std::ios::binary) << generatedDescription(made);
            addMeter(project, directory, shape, made);
        }
        std::ofstream out(projectFile(directory, shape, meters), std::ios::binary);
        project.tree().saveProject(out);
    }
}

struct ChildResult {
    double openMs = 0;
    double saveMs = 0;
    long rssBeforeKiB = 0;
    long rssAfterKiB = 0;
    long heapAfterKiB = 0;
    long peakKiB = 0;
};

ChildResult runChild(const std::string& self, const std::string& file)
{
    const std::string output = calvora_bench::runChild(self, {self, kChildSwitch, file});
    ChildResult result;
    int same = 0;
    if (std::sscanf(output.c_str(), "%lf %lf %ld %ld %ld %ld %d", &result.openMs, &result.saveMs, &result.rssBeforeKiB,
                    &result.rssAfterKiB, &result.heapAfterKiB, &result.peakKiB, &same) != 7 ||
        same != 1)
        throw std::runtime_error("the open of " + file + " failed or did not save the same bytes: " + output);
    return result;
}

struct SizeFigures {
    int meters = 0;
    double openMs = 0;
    double saveMs = 0;
    long rssAfterKiB = 0;
    long heapAfterKiB = 0;
    long peakOverOpenKiB = 0; // the peak during the open less the memory after it
};

// Medians of one shape's rounds; the growth of per-meter times from 10 to 50
// meters is taken in each round, from the pair of that round, and the
// median of those ratios is the verdict.
struct ShapeFigures {
    std::vector<SizeFigures> sizes;
    double openGrowth = 0;
    double saveGrowth = 0;
};

ShapeFigures figuresOf(const std::vector<std::vector<ChildResult>>& runs)
{
    ShapeFigures shape;
    for (std::size_t size = 0; size < kMeterCounts.size(); ++size) {
        SizeFigures figures;
        figures.meters = kMeterCounts[size];
        std::vector<double> opens, saves;
        std::vector<long> after, heap, peakOver;
        for (const ChildResult& run : runs[size]) {
            opens.push_back(run.openMs);
            saves.push_back(run.saveMs);
            after.push_back(run.rssAfterKiB);
            heap.push_back(run.heapAfterKiB);
            peakOver.push_back(run.peakKiB - run.rssAfterKiB);
        }
        figures.openMs = median(opens);
        figures.saveMs = median(saves);
        figures.rssAfterKiB = median(after);
        figures.heapAfterKiB = median(heap);
        figures.peakOverOpenKiB = median(peakOver);
        shape.sizes.push_back(figures);
    }
    std::vector<double> openGrowths, saveGrowths;
    const double metersRatio = static_cast<double>(kMeterCounts[2]) / kMeterCounts[1];
    for (std::size_t round = 0; round < runs[1].size(); ++round) {
        openGrowths.push_back(runs[2][round].openMs / runs[1][round].openMs / metersRatio);
        saveGrowths.push_back(runs[2][round].saveMs / runs[1][round].saveMs / metersRatio);
    }
    shape.openGrowth = median(openGrowths);
    shape.saveGrowth = median(saveGrowths);
    return shape;
}

bool report(Shape shapeKind, const ShapeFigures& shape)
{
    std::printf("\n%s\n", shapeName(shapeKind));
    std::printf("%7s %10s %10s %14s %12s %14s %16s\n", "meters", "open ms", "save ms", "open ms/meter", "save ms/meter",
                "RSS after MiB", "peak over MiB");
    for (const SizeFigures& size : shape.sizes)
        std::printf("%7d %10.1f %10.1f %14.1f %12.1f %14.1f %16.1f\n", size.meters, size.openMs, size.saveMs,
                    size.openMs / size.meters, size.saveMs / size.meters, size.rssAfterKiB / 1024.0,
                    size.peakOverOpenKiB / 1024.0);
    const SizeFigures& ten = shape.sizes[1];
    const SizeFigures& fifty = shape.sizes[2];
    const double parametersBetween = static_cast<double>(fifty.meters - ten.meters) * kParameterCount;
    const double bytesPerParameter =
        static_cast<double>(fifty.rssAfterKiB - ten.rssAfterKiB) * 1024.0 / parametersBetween;
    const double heapPerParameter =
        static_cast<double>(fifty.heapAfterKiB - ten.heapAfterKiB) * 1024.0 / parametersBetween;
    double worstPeak = 0;
    for (const SizeFigures& size : shape.sizes)
        worstPeak = std::max(worstPeak, static_cast<double>(size.rssAfterKiB + size.peakOverOpenKiB) /
                                            static_cast<double>(size.rssAfterKiB));
    std::printf("resident memory per parameter (50 - 10 meters) / %.0f: %.0f bytes\n", parametersBetween,
                bytesPerParameter);
    std::printf("heap in use per parameter, the same way: %.0f bytes\n", heapPerParameter);
    std::printf("peak during the open over the memory after it, largest: %.2f\n", worstPeak);
    std::printf("per-meter time at 50 over 10 meters (median of the rounds' ratios): open %.2f, save %.2f\n",
                shape.openGrowth, shape.saveGrowth);

    bool met = true;
    auto check = [&met](bool ok, const char* what) {
        std::printf("%-52s %s\n", what, ok ? "met" : "MISSED");
        met = met && ok;
    };
    check(ten.openMs <= kOpenTargetMs, "10 meters open within 0.4 s");
    check(ten.saveMs <= kSaveTargetMs, "10 meters save within 0.25 s");
    check(bytesPerParameter <= kBytesPerParameterTarget, "at most 2 KB per loaded parameter");
    check(worstPeak <= kPeakFactor, "peak during the open at most 1.25 x after it");
    check(shape.openGrowth <= kLinearFactor && shape.saveGrowth <= kLinearFactor,
          "open and save per meter at 50 within 1.25 x of 10");
    return met;
}

int measure(const std::string& self, int rounds)
{
    return calvora_bench::inScratchDirectory("project_bench", [&](const fs::path& directory) {
        std::ofstream(directory / kDescriptionName, std::ios::binary) << generatedDescription();
        for (const Shape shape : kShapes)
            writeProjects(directory, shape);
        // runs[shape][size][round]
        std::vector<std::vector<std::vector<ChildResult>>> runs(
            kShapes.size(), std::vector<std::vector<ChildResult>>(kMeterCounts.size()));
        for (int round = 0; round < rounds; ++round)
            for (std::size_t shape = 0; shape < kShapes.size(); ++shape)
                for (std::size_t size = 0; size < kMeterCounts.size(); ++size)
                    runs[shape][size].push_back(
                        runChild(self, projectFile(directory, kShapes[shape], kMeterCounts[size])));
        std::printf("project files: %s (10 meters: %.1f MB), %d rounds interleaved, medians\n", directory.c_str(),
                    static_cast<double>(fs::file_size(projectFile(directory, Shape::OneDescription, 10))) / 1e6,
                    rounds);
        bool met = true;
        for (std::size_t shape = 0; shape < kShapes.size(); ++shape)
            met = report(kShapes[shape], figuresOf(runs[shape])) && met;
        return met ? 0 : 1;
    });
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
