#pragma once

// What the benchmarks that open projects in fresh processes share: the
// program's description manager and folder tree, meters built from the
// generated description, the process's memory figures, and a child run of
// the benchmark itself whose one line of output is its result.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "flow_meter_persona_manager.h"
#include "folder_tree.h"
#include "message_add_folder.h"
#include "persona_manager_access.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "property.h"
#include "proxy_folder_tree.h"

#include "generated_description.h"

extern char** environ;

namespace calvora_bench {

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A figure of the process's memory in KiB, from /proc: "VmRSS:" resident
// now, "VmHWM:" the peak since start or the last resetPeak.
inline long memoryKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    throw std::runtime_error("no " + field + " in /proc/self/status");
}

inline long residentKiB()
{
    return memoryKiB("VmRSS:");
}

// From here the peak counts anew (Linux: writing 5 to clear_refs).
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Heap bytes in use, as the allocator counts them.
inline long heapInUseKiB()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

inline persona::CFlowMeterPersonaDescriptor benchDescriptor(const std::filesystem::path& file, int variant)
{
    return persona::CFlowMeterPersonaDescriptor(file.string(), "", "Bench meter" + variantMark(variant), "None", 1, 0,
                                                "Ostra", "", 1, 0, 0, 0, 0, 0);
}

// Every parameter's "Setup 1" takes a value of this meter's own where it
// accepts one.
inline void giveOwnValues(const gui::CDriveFolder& meter, int number)
{
    for (const auto& parameter : meter.getParameters()) {
        gui::CProperty* setup = parameter->findProperty("Setup 1");
        if (setup == nullptr || !setup->hasValue())
            continue;
        try {
            setup->setDouble(number % 2 == 0 ? number / 4.0 : number);
        } catch (const std::exception&) {
            try {
                setup->setString("M" + std::to_string(number));
            } catch (const std::exception&) {
                // a value that takes neither keeps its default
            }
        }
    }
}

// Adds "Meter <number>" of the description `file` (generated as `variant`)
// to "\root\Project", with its parameter folders; with `ownValues` its
// parameters take values of their own. A meter that does not get
// `parameters` parameters throws.
inline void addMeter(InstalledProject& project, const std::filesystem::path& file, int variant, int number,
                     bool ownValues, std::size_t parameters = kParameterCount)
{
    const std::string name = "Meter " + std::to_string(number);
    auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
    meter->setPersona(project.manager().createPersona(benchDescriptor(file, variant)));
    meter->setDeviceAddress(5);
    gui::CProjectDriveFolder& added = *meter;
    project.tree().notify(gui::CMessageAddFolder(typeid(InstalledProject), meter.get(), "\\root\\Project", name));
    meter.release(); // the project owns it now
    added.createParameterFolders(typeid(gui::CProjectParameterFolder), project.tree());
    if (added.getParameters().size() != parameters)
        throw std::runtime_error("a meter got " + std::to_string(added.getParameters().size()) + " parameters");
    if (ownValues)
        giveOwnValues(added, number);
}

// Runs `program` with `arguments` (argv[0] included) in a fresh process
// and gives what it wrote to standard output; a child that fails throws.
inline std::string runChild(const std::string& program, std::vector<std::string> arguments)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("could not start " + program);
    }
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("a run of " + program + " failed: " + output);
    return output;
}

// Runs work in a fresh temporary directory named after `program`, removed
// afterwards. Gives work's exit status, or 1 when it threw (said on standard
// error).
inline int inScratchDirectory(const std::string& program, const std::function<int(const std::filesystem::path&)>& work)
{
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("calvora_" + program + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    int status = 1;
    try {
        status = work(directory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.what());
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return status;
}

} // namespace calvora_bench
