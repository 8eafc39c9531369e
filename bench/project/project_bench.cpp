// Saving and opening a project of 10 meters, each built from a generated
// description of 2,000 parameters (every data type, enumerations, linked
// limits and units, two locales, ten groups), with its parameter folders.
// The project is built once; saving writes the whole file to memory,
// opening reads it from a file as the load message does.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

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

namespace {

namespace fs = std::filesystem;

constexpr int kMeters = 10;

using calvora_bench::generatedDescription;
using calvora_bench::kParameterCount;

// The generated description and the project of 10 meters built from it,
// made once; the files are removed when the program ends.
class BenchProject {
public:
    BenchProject() : directory_(fs::temp_directory_path() / ("calvora_project_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(directory_);
        const std::string description = (directory_ / "bench_meter.dsc").string();
        std::ofstream(description, std::ios::binary) << generatedDescription();
        descriptor_ = persona::CFlowMeterPersonaDescriptor(description, "", "Bench meter", "None", 1, 0, "Ostra", "", 1,
                                                           0, 0, 0, 0, 0);
        gui::setPersonaManagerAccessor([this]() -> const persona::CFlowMeterPersonaManager& { return manager_; });
        gui::setProxyFolderTree(&tree_);
        tree_.getRoot()->setName("root");
        tree_.notify(gui::CMessageCreateFolder(typeid(BenchProject), typeid(gui::CProjectFolder), "\\root", "Project",
                                               persona::CParameterGroup(-1)));
        for (int i = 1; i <= kMeters; ++i)
            addMeter("Meter " + std::to_string(i));
        file_ = (directory_ / "bench.cvz").string();
        std::ofstream(file_, std::ios::binary) << saved();
    }
    ~BenchProject()
    {
        gui::setProxyFolderTree(nullptr);
        gui::setPersonaManagerAccessor({});
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    BenchProject(const BenchProject&) = delete;
    BenchProject& operator=(const BenchProject&) = delete;

    void save(std::ostream& out) { tree_.saveProject(out); }
    std::string saved()
    {
        std::ostringstream out;
        save(out);
        return out.str();
    }
    const std::string& file() const { return file_; }

private:
    void addMeter(const std::string& name)
    {
        auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
        meter->setPersona(manager_.createPersona(descriptor_));
        meter->setDeviceAddress(5);
        gui::CProjectDriveFolder& added = *meter;
        tree_.notify(gui::CMessageAddFolder(typeid(BenchProject), meter.get(), "\\root\\Project", name));
        meter.release(); // the project owns it now
        added.createParameterFolders(typeid(gui::CProjectParameterFolder), tree_);
        if (added.getParameters().size() != static_cast<std::size_t>(kParameterCount))
            throw std::runtime_error("a meter got " + std::to_string(added.getParameters().size()) + " parameters");
    }

    fs::path directory_;
    persona::CFlowMeterPersonaDescriptor descriptor_;
    persona::CFlowMeterPersonaManager manager_;
    gui::CFolderTree tree_;
    std::string file_;
};

BenchProject& project()
{
    static BenchProject built;
    return built;
}

// Writes the project file as the document does: to a file.
void BM_SaveProject(benchmark::State& state)
{
    BenchProject& built = project(); // built once, outside the timing
    const std::string path = built.file() + ".saved";
    for (auto _ : state) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        built.save(out);
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

// Opens the project file into a fresh tree, as the load message does.
void openInto(gui::CFolderTree& tree)
{
    tree.getRoot()->setName("root");
    gui::setProxyFolderTree(&tree);
    tree.notify(gui::CMessageLoadProject(typeid(BenchProject), project().file()));
    gui::setProxyFolderTree(nullptr);
}

void BM_OpenProject(benchmark::State& state)
{
    {
        gui::CFolderTree check;
        openInto(check);
        std::ostringstream again;
        check.saveProject(again);
        if (again.str() != project().saved())
            throw std::runtime_error("the opened project does not save to the same bytes");
    }
    for (auto _ : state) {
        gui::CFolderTree tree;
        openInto(tree);
        benchmark::DoNotOptimize(tree.getCurrentFolder());
    }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
