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

// The installed samples in place of a missing setting, or the error that
// the missing setting gives.
DescriptionsDirectoryLookup installedOr(const char* error)
{
    const std::string& installed = installedDirectory();
    if (!installed.empty() && QFileInfo(QString::fromStdString(installed)).isDir())
        return {installed, {}};
    return {{}, error};
}

} // namespace

DescriptionsDirectoryLookup readDescriptionsDirectory()
{
    // The default (user) scope falls back to the system files; a
    // SystemScope object would never see a user's own file.
    const QSettings settings("VORLUND", "Calvora");
    if (!settings.childGroups().contains("1.0"))
        return installedOr("Could not open registry handle");
    const QVariant value = settings.value("1.0/DeviceDescriptionsDirectory");
    if (!value.isValid())
        return installedOr("Could not open registry key");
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
