// The parameter grid over a meter of 2,000 parameters: how long a fill takes
// and how long 2,000 read responses take to land in their rows.
//
// The description is generated into a temporary directory: 2,000 read-write
// text parameters in ten groups.

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "message_add_folder.h"
#include "meter_test_support.h"
#include "modbus_parameter_read_request_item.h"
#include "parameter_folder_window.h"
#include "parameter_read_response.h"

namespace {

namespace fs = std::filesystem;

constexpr int kParameterCount = 2000;
constexpr int kGroups = 10;
const std::string kMeterPath = "\\root\\Project\\Bench";

std::string generatedDescription()
{
    std::string out = "[fileinfo]\nversion=1.00\ndeviceclass=flowmeter\ndevicename=Bench meter\n"
                      "halverncode=BENCH\nlocales=English\n\n[groupnames]\n";
    for (int g = 0; g < kGroups; ++g)
        out.append("g").append(std::to_string(g)).append("=Group ").append(std::to_string(g)).append("\n");
    for (int id = 1; id <= kParameterCount; ++id) {
        out += "\n[#" + std::to_string(id) + "]\nregister=4:" + std::to_string(id) +
               "\nnumberofregs=8\naccess=rw\ndatatype=string\ngroup=g" + std::to_string(id % kGroups) +
               "\nmin=0\nmax=16\nname=Parameter " + std::to_string(id) + "\ntext=Generated\n";
    }
    return out;
}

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

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const fs::path directory = fs::temp_directory_path() / ("calvora_grid_bench_" + std::to_string(::getpid()));
    fs::create_directories(directory);
    const std::string file = (directory / "bench.dsc").string();
    std::ofstream(file, std::ios::binary) << generatedDescription();

    int status = 0;
    {
        project_test::MeterProject project;
        auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
        meter->setPersona(project.manager.createPersona(persona::CFlowMeterPersonaDescriptor(
            file, "", "Bench meter", "None", 1, 0, "Ostra", "", 1, 0, 0, 0, 0, 0)));
        meter->setDeviceAddress(5);
        gui::CProjectDriveFolder& added = *meter;
        project.project.tree.notify(gui::CMessageAddFolder(typeid(BenchGrid), meter.get(), "\\root\\Project", "Bench"));
        meter.release();
        added.createParameterFolders(typeid(gui::CProjectParameterFolder), project.project.tree);
        auto& folder = project.parameterFolder(kMeterPath + "\\All Parameters");

        BenchGrid grid(folder);
        auto start = std::chrono::steady_clock::now();
        grid.populateGrid();
        const double fill = millisecondsSince(start);

        start = std::chrono::steady_clock::now();
        int shown = 0;
        for (int id = 1; id <= kParameterCount; ++id) {
            comm::CModbusParameterReadRequestItem item(kMeterPath, 5, 1, id, 400000 + id, 1, 0, 0,
                                                       folder.findParameterID("1").getDataType());
            ReadValueBuffer buffer;
            std::snprintf(buffer.text, sizeof buffer.text, "V%d", id);
            grid.receive(comm::CParameterReadResponse(item, buffer, typeid(BenchGrid), true, "No error\n"));
            shown += grid.getCellText(grid.findRowById(std::to_string(id)), 2) ==
                     std::string("V").append(std::to_string(id));
        }
        const double responses = millisecondsSince(start);
        std::printf("rows %d, fill %.1f ms, %d read responses %.1f ms (%.3f ms each), %d shown\n",
                    grid.gridRowCount() - 1, fill, kParameterCount, responses, responses / kParameterCount, shown);
        status = shown == kParameterCount ? 0 : 1;
    }
    fs::remove_all(directory);
    return status;
}
