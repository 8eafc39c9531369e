// The parameter grid over meters of 1,000 to 10,000 parameters: how long a
// fill takes, how long the requests of a select-all "Read Selected Params"
// and "Write Selected Params" take to build (nothing is sent), how long a
// select-all Delete of a custom folder's rows takes, and, at 2,000 rows, how
// long 2,000 read responses take to land in their rows.
//
// Each description is generated into a temporary directory: read-write text
// parameters in ten groups. Times are the best of a few runs.

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "custom_parameter_folder.h"
#include "custom_parameter_folder_window.h"
#include "message_add_folder.h"
#include "meter_test_support.h"
#include "modbus_parameter_read_request_item.h"
#include "parameter_folder_window.h"
#include "parameter_proxy.h"
#include "parameter_read_response.h"
#include "selected_cell_requests.h"

namespace {

namespace fs = std::filesystem;

// Group names run from g0 to g9 because the descriptions assign id % kGroups, so the [groupnames]
// loop and the group= line must use the same constant.
constexpr int kGroups = 10;
constexpr int kRuns = 7;
constexpr int kResponseRows = 2000;
// Must stay equal to the parent path and name given to CMessageAddFolder in measure(), since the
// folder lookup, the read items and the custom folder's proxies all address the meter by this
// path.
const std::string kMeterPath = "\\root\\Project\\Bench";

// Ids run from 1 to `count` without gaps, which landResponses() and the proxy loop in measure()
// rely on. Id 25, for example, gets register 4:25 and group g5.
std::string generatedDescription(int count)
{
    std::string out = "[fileinfo]\nversion=1.00\ndeviceclass=flowmeter\ndevicename=Bench meter\n"
                      "halverncode=BENCH\nlocales=English\n\n[groupnames]\n";
    for (int g = 0; g < kGroups; ++g)
        out.append("g").append(std::to_string(g)).append("=Group ").append(std::to_string(g)).append("\n");
    for (int id = 1; id <= count; ++id) {
        out += "\n[#" + std::to_string(id) + "]\nregister=4:" + std::to_string(id) +
               "\nnumberofregs=8\naccess=rw\ndatatype=string\ngroup=g" + std::to_string(id % kGroups) +
               "\nmin=0\nmax=16\nname=Parameter " + std::to_string(id) + "\ntext=Generated\n";
    }
    return out;
}

// A minimal concrete window, so that the grid can be filled and fed responses without an enclosing
// view. It keeps only a reference to the folder, which must outlive it.
class BenchGrid : public gui::CParameterFolderWindow {
public:
    explicit BenchGrid(gui::CParameterFolder& folder) : folder_(folder) {}
    gui::CParameterFolder* getFolder() const override { return &folder_; }
    void onCellEdited(int, int) override {}
    QWidget* createView(QWidget*, gui::IFolder*) override { return this; }
    void refreshView() override { populateGrid(); }

private:
    gui::CParameterFolder& folder_;
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// The best time of `kRuns` runs of `work`, in milliseconds.
double bestOf(const std::function<void()>& work)
{
    // Starts above any real duration, so the first run always replaces it.
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, millisecondsSince(start));
    }
    return best;
}

struct Figures {
    int rows = 0;
    double fill = 0;
    double readSelected = 0;
    double writeSelected = 0;
    double remove = 0;
    std::size_t reads = 0;
    std::size_t writes = 0;
};

/// Lands one read response per row and says how many rows show their value.
int landResponses(BenchGrid& grid, gui::CParameterFolder& folder, int count, double& milliseconds)
{
    // The generated parameters all have the same data type, so the type of parameter 1 serves for
    // every response.
    const int dataType = folder.findParameterID("1").getDataType();
    const auto start = std::chrono::steady_clock::now();
    for (int id = 1; id <= count; ++id) {
        // For id 7 the item gets 7 and 400007, and the buffer gets the text "V7", so each row
        // expects a value of its own and a response landing in the wrong row shows up in the
        // count.
        comm::CModbusParameterReadRequestItem item(kMeterPath, 5, 1, id, 400000 + id, 1, 0, 0, dataType);
        ReadValueBuffer buffer;
        std::snprintf(buffer.text, sizeof buffer.text, "V%d", id);
        grid.receive(comm::CParameterReadResponse(item, buffer, typeid(BenchGrid), true, "No error\n"));
    }
    // The clock stops before the cells are read back, so the check does not add to the landing
    // time.
    milliseconds = millisecondsSince(start);
    int shown = 0;
    // Row 0 is not a parameter row. Column 0 gives the id and column 2 the value, so the row whose
    // first cell is "7" counts only if it shows "V7"; comparing by id makes the check independent
    // of the row order.
    for (int row = 1; row < grid.gridRowCount(); ++row)
        shown += grid.getCellText(row, 2) == "V" + grid.getCellText(row, 0);
    return shown;
}

// Sets `status` to 1 on a failed check and otherwise leaves it alone, so a failure at one size
// survives the later sizes.
Figures measure(const std::string& file, int count, int& status)
{
    Figures figures;
    project_test::MeterProject project;
    auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
    meter->setPersona(project.manager.createPersona(
        persona::CFlowMeterPersonaDescriptor(file, "", "Bench meter", "None", 1, 0, "Ostra", "", 1, 0, 0, 0, 0, 0)));
    meter->setDeviceAddress(5);
    // Taken before release() empties the unique_ptr, because the meter is still needed below.
    gui::CProjectDriveFolder& added = *meter;
    project.project.tree.notify(gui::CMessageAddFolder(typeid(BenchGrid), meter.get(), "\\root\\Project", "Bench"));
    // Ownership is given up only after notify() has returned, so an exception thrown there still
    // frees the meter.
    meter.release();
    added.createParameterFolders(typeid(gui::CProjectParameterFolder), project.project.tree);
    auto& folder = project.parameterFolder(kMeterPath + "\\All Parameters");

    BenchGrid grid(folder);
    figures.fill = bestOf([&] { grid.populateGrid(); });
    figures.rows = grid.gridRowCount() - 1;
    grid.selectAll();
    figures.readSelected = bestOf([&] {
        // Assigned anew in every run, so the count is that of one run.
        figures.reads = gui::readSelectedRequests(grid, grid.rowMap(), {1, false}).requests.size();
    });
    figures.writeSelected = bestOf([&] {
        // Reset in each run because the loop below adds up the requests of every meter; without it
        // the figure would be kRuns times too high.
        figures.writes = 0;
        for (const gui::MeterWrite& write : gui::writeSelectedRequests(grid, grid.rowMap()).meters)
            figures.writes += write.requests.size();
    });

    if (count == kResponseRows) {
        double landing = 0;
        const int shown = landResponses(grid, folder, count, landing);
        std::printf("rows %5d: %d read responses %.1f ms (%.3f ms each), %d shown\n", figures.rows, count, landing,
                    landing / count, shown);
        if (shown != count)
            status = 1;
    }

    // A select-all Delete of a custom folder that holds every parameter;
    // the folder is filled again before each run.
    auto& custom =
        dynamic_cast<gui::CCustomParameterFolder&>(*added.createChild(typeid(gui::CCustomParameterFolder), "Picks"));
    // bestOf() cannot be used here: each run empties the folder, and the refilling and the new
    // window must stay outside the timed part.
    figures.remove = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        for (int id = 1; id <= count; ++id) {
            auto proxy = std::make_unique<gui::CParameterProxy>();
            // Each proxy names its parameter by meter path and id, so the folder ends up with one
            // entry for every generated parameter.
            proxy->setTarget(kMeterPath, std::to_string(id));
            custom.addParameter(std::move(proxy));
        }
        gui::CCustomParameterFolderWindow window;
        window.createView(nullptr, &custom);
        window.refreshView();
        window.selectAll();
        // Only the removal itself is timed; building, filling and selecting the view are already
        // done.
        const auto start = std::chrono::steady_clock::now();
        window.removeSelectedParameters();
        figures.remove = std::min(figures.remove, millisecondsSince(start));
        // A run that leaves parameters behind did not do the whole work, so its time must not pass
        // as a good result.
        if (!custom.getParameterList().empty())
            status = 1;
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform already set in the environment. This has to come before
    // QApplication, which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The process id keeps benchmarks running at the same time out of each other's directory.
    const fs::path directory = fs::temp_directory_path() / ("calvora_grid_bench_" + std::to_string(::getpid()));
    fs::create_directories(directory);
    int status = 0;
    for (const int count : {1000, 2000, 5000, 10000}) {
        const std::string file = (directory / ("bench" + std::to_string(count) + ".dsc")).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before measure() has it read.
        std::ofstream(file, std::ios::binary) << generatedDescription(count);
        const Figures f = measure(file, count, status);
        // Times are in milliseconds, so the factor 1000 gives microseconds per row: 5 ms over
        // 2,000 rows prints as 2.50 us/row.
        std::printf("rows %5d: fill %8.1f ms; select-all Read Selected %6.1f ms (%zu requests, %.2f us/row), "
                    "Write Selected %6.1f ms (%zu requests, %.2f us/row), Delete %6.1f ms (%.2f us/row)\n",
                    f.rows, f.fill, f.readSelected, f.reads, 1000.0 * f.readSelected / f.rows, f.writeSelected,
                    f.writes, 1000.0 * f.writeSelected / f.rows, f.remove, 1000.0 * f.remove / f.rows);
    }
    fs::remove_all(directory);
    return status;
}
