#include "parameter_export.h"

#include <stdexcept>

#include "application_locale.h"
#include "custom_parameter_folder.h"
#include "folder_tree.h"
#include "iparameter.h"
#include "parameter_folder.h"
#include "parameter_proxy.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "proxy_folder_tree.h"
#include "string_ids.h"
#include "string_table.h"
#include "text_file_writer.h"

namespace gui {
namespace {

constexpr const char* kMaskedValue = "********";

struct ExportLine {
    bool shown = false;
    std::string text;
};

// The password parameter's ID of the meter that `parameter` belongs to, or
// empty when it is not a proxy of a meter with one.
std::string passwordIdOf(IParameter& parameter)
{
    const auto* proxy = dynamic_cast<const CParameterProxy*>(&parameter);
    IProxyFolderTree* tree = getProxyFolderTree();
    if (proxy == nullptr || tree == nullptr)
        return {};
    const auto* meter = dynamic_cast<const CProjectDriveFolder*>(tree->findDeviceFolder(proxy->getAlias()));
    return meter == nullptr ? std::string() : meter->getPersona().getPasswordParameterId();
}

// A property's text, or `missing` when the parameter has no such property.
std::string textOr(IParameter& parameter, const std::string& name, const std::locale& loc, std::string missing)
{
    try {
        return parameter.getProperty(name, loc).getString();
    } catch (const std::runtime_error&) {
        return missing;
    }
}

// A parameter without "Hide" is shown, as the grid and the printed report
// show it.
bool isHidden(IParameter& parameter, const std::locale& loc)
{
    try {
        return parameter.getProperty("Hide", loc).getInt() != 0;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// One parameter's line without its line end. A proxy whose parameter cannot
// be reached (its meter was deleted or renamed away) throws here and is left
// out by the caller.
ExportLine lineOf(IParameter& parameter)
{
    const std::locale loc = applicationLocale();
    parameter.getParameter();
    if (isHidden(parameter, loc))
        return {};
    const std::string id = textOr(parameter, "ID", loc, {});
    const std::string name = textOr(parameter, "Name", loc, {});
    const std::string passwordId = passwordIdOf(parameter);
    const std::string value = !passwordId.empty() && passwordId == id
                                  ? kMaskedValue
                                  : textOr(parameter, "Setup 1", loc, loadResourceString(str::kNotAvailable));
    return {true, id + "\t" + name + "\t" + value + "\t" + textOr(parameter, "Unit", loc, {})};
}

std::string headerLine()
{
    std::string line = "\"";
    return line.append(loadResourceString(str::kIdColumn))
        .append("\"\t")
        .append(loadResourceString(str::kNameColumn))
        .append("\t")
        .append(loadResourceString(str::kSetupColumn))
        .append(" 1\t")
        .append(loadResourceString(str::kUnitColumn));
}

} // namespace

void exportParameters(CParameterFolder& folder, const std::string& path)
{
    CTextFileWriter writer;
    writer.open(path);
    if (!writer.isOpen())
        throw std::runtime_error(writer.getError());
    writer.write(headerLine(), CTextFileWriter::kCrLf);
    for (const auto& parameter : folder.getParameterList()) {
        ExportLine line;
        try {
            line = lineOf(*parameter);
        } catch (const std::exception&) {
            continue;
        }
        if (line.shown)
            writer.write(line.text, CTextFileWriter::kCrLf);
    }
    if (writer.close() != 0)
        throw std::runtime_error(writer.getError());
}

bool canExportParameters(const IFolder* folder)
{
    return folder != nullptr &&
           (typeid(*folder) == typeid(CProjectParameterFolder) || typeid(*folder) == typeid(CCustomParameterFolder));
}

} // namespace gui
