#include "descriptions_directory.h"

#include <QSettings>
#include <QStringList>

namespace gui {

DescriptionsDirectoryLookup readDescriptionsDirectory()
{
    // The default (user) scope falls back to the system files; a
    // SystemScope object would never see a user's own file.
    const QSettings settings("VORLUND", "Calvora");
    if (!settings.childGroups().contains("1.0"))
        return {{}, "Could not open registry handle"};
    const QVariant value = settings.value("1.0/DeviceDescriptionsDirectory");
    if (!value.isValid())
        return {{}, "Could not open registry key"};
    return {value.toString().toStdString(), {}};
}

} // namespace gui
