// The description object's build of a large meter, and the project-file
// records of its parameters.
//
// A description of 2,000 parameters is generated once into a temporary
// directory: 20 pairs of device-dependent limits, then every data type in
// turn, enumerations, float limits linked to the limit pairs and units
// linked to enumerations, two locales and ten groups.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "application_locale.h"
#include "description_reader.h"
#include "flow_meter_persona.h"

#include "generated_description.h"

namespace {

namespace fs = std::filesystem;

using calvora_bench::generatedDescription;
using calvora_bench::kParameterCount;

// The generated file, written once and removed when the program ends.
class GeneratedDescription {
public:
    GeneratedDescription()
        : directory_(fs::temp_directory_path() / ("calvora_persona_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(directory_);
        file_ = (directory_ / "bench_meter.dsc").string();
        // The stream is a temporary, closed at the end of the statement, so persona() finds the
        // whole file on disk.
        std::ofstream(file_, std::ios::binary) << generatedDescription();
    }
    // The error_code overload reports a failed removal without throwing, which in a destructor
    // would end the program.
    ~GeneratedDescription()
    {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    // A copy would share the directory, and whichever object died first would delete it under the
    // other.
    GeneratedDescription(const GeneratedDescription&) = delete;
    GeneratedDescription& operator=(const GeneratedDescription&) = delete;

    // Returns a new persona over the same file on each call. The message callback throws, so a
    // description that draws a message stops the benchmark instead of being timed.
    persona::CFlowMeterPersona persona() const
    {
        persona::CFlowMeterPersonaDescriptor descriptor(file_, "", "Bench meter", "None", 1, 0, "Ostra", "", 1, 0, 0, 0,
                                                        0, 0);
        return persona::CFlowMeterPersona(
            descriptor, [](const std::string& message) { throw std::runtime_error("unexpected message: " + message); });
    }

private:
    fs::path directory_;
    std::string file_;
};

// The file is written on the first call and shared by both benchmarks; the static's destructor
// removes it at program exit.
const GeneratedDescription& description()
{
    static const GeneratedDescription generated;
    return generated;
}

std::vector<std::unique_ptr<gui::CParameter>> buildParameters()
{
    persona::setDescriptionSection(persona::DescriptionSection::None);
    persona::CFlowMeterPersona meter = description().persona();
    std::vector<std::unique_ptr<gui::CParameter>> parameters = meter.getParameters();
    // Guards the figures: the item counts below assume kParameterCount parameters, so a shorter or
    // longer list would make the rates wrong.
    if (parameters.size() != static_cast<std::size_t>(kParameterCount))
        throw std::runtime_error("the generated description gave " + std::to_string(parameters.size()) + " parameters");
    return parameters;
}

void BM_BuildPersona(benchmark::State& state)
{
    // Constructed outside the loop, so only getParameters() and the release of its result are
    // timed.
    persona::CFlowMeterPersona meter = description().persona();
    for (auto _ : state) {
        std::vector<std::unique_ptr<gui::CParameter>> parameters = meter.getParameters();
        benchmark::DoNotOptimize(parameters.data());
    }
    // Makes the reported rate parameters per second rather than whole builds per second.
    state.SetItemsProcessed(state.iterations() * kParameterCount);
}
BENCHMARK(BM_BuildPersona)->Unit(benchmark::kMillisecond);

// Each iteration writes all records into one string and reads them back. The parameters are built
// once, before the timing starts.
void BM_StoreAndLoadParameterRecords(benchmark::State& state)
{
    const std::vector<std::unique_ptr<gui::CParameter>> parameters = buildParameters();
    const std::locale loc = gui::applicationLocale();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        for (const auto& parameter : parameters)
            parameter->store(out, loc);
        const std::string records = out.str();
        bytes = records.size();

        std::istringstream in(records);
        // Sized from the stored list because the loop below reads one record per element, in the
        // order they were written.
        std::vector<gui::CParameter> loaded(parameters.size());
        for (gui::CParameter& parameter : loaded)
            parameter.load(in, loc);
        benchmark::DoNotOptimize(loaded.data());
    }
    state.SetItemsProcessed(state.iterations() * kParameterCount);
    // Counts the record text once per iteration, although it is both written and read. `bytes`
    // holds the size from the last iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["record_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StoreAndLoadParameterRecords)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main(), which runs the benchmarks registered above.
BENCHMARK_MAIN();
