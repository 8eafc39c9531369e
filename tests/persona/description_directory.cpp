/*
 * Makes a temporary directory for a test and fills it with small description files. The
 * constructor creates the directory under a new name, the write functions add to it, and the
 * destructor deletes it with its contents. writeSampleDescriptions builds its meter and option
 * files by joining text: a [fileinfo] section from fileInfo, then any extra lines, then usually
 * the shared parameter block. The order of joining matters, because a line belongs to the section
 * header before it.
 */
#include "description_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace persona::testing {

DescriptionDirectory::DescriptionDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "calvora-descriptions-XXXXXX").string();
    // mkdtemp writes the name it chose over the X characters, so it needs a writable buffer ending
    // in a zero byte. path_ is therefore taken from the buffer afterwards, not from the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path_ = buffer.data();
}

DescriptionDirectory::~DescriptionDirectory()
{
    // With an error code, remove_all reports a failed deletion without throwing a filesystem
    // error, which would end the program if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void DescriptionDirectory::write(const std::string& name, const std::string& text) const
{
    // Binary mode keeps the "\r\n" line ends of the samples from being translated. A file already
    // there under that name is replaced.
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out << text;
    // Also catches a file that could not be opened, for example in a subdirectory not yet made,
    // because the stream then stays in its failed state.
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

void DescriptionDirectory::makeSubdirectory(const std::string& name) const
{
    std::filesystem::create_directory(path_ + "/" + name);
}

std::string DescriptionDirectory::fileInfo(const std::string& deviceClass, const std::string& deviceName,
                                           const std::string& codeNumber, const std::string& version,
                                           const std::string& manufacturer)
{
    std::string text = "[fileinfo]\r\n";
    const std::pair<const char*, const std::string*> keys[] = {{"deviceclass", &deviceClass},
                                                               {"devicename", &deviceName},
                                                               {"codenumber", &codeNumber},
                                                               {"version", &version},
                                                               {"manufacturername", &manufacturer}};
    for (const auto& [key, value] : keys) {
        if (!value->empty())
            text += std::string(key) + " = " + *value + "\r\n";
    }
    // No other section is opened, so a caller can append further [fileinfo] keys, as Alpha.dsc
    // does.
    return text + "locales = English\r\n";
}

namespace {

// Starts with its own section header, so it can follow either [fileinfo] or [optionmodules].
const char* const kParameters = "[groupnames]\r\n"
                                "g0 = Basics\r\n"
                                "[#100]\r\n"
                                "register = 4:100\r\n"
                                "datatype = uint16\r\n"
                                "access = rw\r\n"
                                "name = Damping\r\n";

} // namespace

void writeSampleDescriptions(const DescriptionDirectory& directory)
{
    using D = DescriptionDirectory;
    directory.write("Alpha.dsc", D::fileInfo("flowmeter", "Tallow 40", "12", "3.01") +
                                     "optionallwayspresent = 1\r\n"
                                     "[optionmodules]\r\n"
                                     "mod1 = opt_wave.dsc\r\n" +
                                     kParameters);
    directory.write("beta.dsc", D::fileInfo("flowmeter", "TALLOW 40", "12", "2.01", "Quillon Beta Works") +
                                    "[optionmodules]\r\n"
                                    "mod1 = opt_bus_b.dsc\r\n"
                                    "mod2 = opt_bus_a.dsc\r\n"
                                    "mod3 = opt_wave.dsc\r\n"
                                    "mod4 = opt_gone.dsc\r\n"
                                    "a line without an equals sign\r\n" +
                                    kParameters);
    directory.write("delta.dsc", D::fileInfo("flowmeter", "Brenn Gauge", "40", "1.00") + kParameters);
    // In byte order capitals sort first, giving Alpha, Gamma, beta, delta; ignoring case gives
    // Alpha, beta, delta, Gamma.
    directory.write("Gamma.dsc", D::fileInfo("flowmeter", "Tallow 40", "12", "2.5", "Quillon Gamma Works") +
                                     "[optionmodules]\r\n"
                                     "mod1 = opt_bus_v200.dsc\r\n" +
                                     kParameters);
    directory.write("opt_bus_a.dsc", D::fileInfo("optionmodule", "Linkbus", "6", "1.10") + kParameters);
    directory.write("opt_bus_b.dsc", D::fileInfo("optionmodule", "Linkbus", "6", "1.02") + kParameters);
    directory.write("opt_bus_v200.dsc", D::fileInfo("optionmodule", "Linkbus", "6", "2.00") + kParameters);
    directory.write("opt_wave.dsc", D::fileInfo("optionmodule", "Wavelink", "7", "1.00") + kParameters);
    directory.write("readme.txt", "Descriptions of the test meters.\n");
    // Same name and code as the real meters, with the highest version, so it would stand out if
    // the scan took it.
    directory.write("notes.dsc", D::fileInfo("FlowMeter", "Tallow 40", "12", "9.00"));
    // Needed before the next write, which does not create directories.
    directory.makeSubdirectory("old");
    directory.write("old/Tallow_v100.dsc", D::fileInfo("flowmeter", "Tallow 40", "12", "1.00"));
}

} // namespace persona::testing
