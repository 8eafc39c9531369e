#include "descriptions_directory.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace gui {
namespace {

std::string& installedDirectory()
{
    static std::string directory;
    return directory;
}

// Why no directory is known, naming where the program looked: the installed
// samples and the settings file that could name another folder.
std::string missingFolderText(const QSettings& settings)
{
    const std::string setting =
        settings.fileName().toStdString() + " names none (\"DeviceDescriptionsDirectory\" in the group [1.0])";
    const std::string& installed = installedDirectory();
    if (installed.empty())
        return "No device description folder: " + setting + ".";
    return "No device description folder: " + installed + " does not exist, and " + setting + ".";
}

// The installed samples in place of a missing setting, or why there is no
// folder.
DescriptionsDirectoryLookup installedOr(const QSettings& settings)
{
    const std::string& installed = installedDirectory();
    if (!installed.empty() && QFileInfo(QString::fromStdString(installed)).isDir())
        return {installed, {}};
    return {{}, missingFolderText(settings)};
}

} // namespace

DescriptionsDirectoryLookup readDescriptionsDirectory()
{
    // The default (user) scope falls back to the system files; a
    // SystemScope object would never see a user's own file.
    const QSettings settings("VORLUND", "Calvora");
    const QVariant value = settings.value("1.0/DeviceDescriptionsDirectory");
    if (!value.isValid())
        return installedOr(settings);
    return {value.toString().toStdString(), {}};
}

void setInstalledDescriptionsDirectory(const std::string& directory)
{
    std::string prefix = directory;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    installedDirectory() = std::move(prefix);
}

} // namespace gui
