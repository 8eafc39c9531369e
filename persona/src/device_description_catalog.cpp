/*
 * Lists the device descriptions of a directory without parsing them in full. scan goes through the
 * file names in a fixed order, and readFile picks single keys out of each file and files an entry
 * under flow meters or option modules according to its device class. Files of another class are
 * passed over. Each scan replaces the result of the one before.
 */
#include "device_description_catalog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "number_text.h"
#include "profile_reader.h"

namespace persona {

namespace {

constexpr const char* kFileInfo = "fileinfo";
// Also the result for a missing "deviceclass", which matches neither class, so readFile skips such
// a file.
constexpr const char* kNotDefined = "Not defined";
constexpr std::size_t kMaxNameBytes = 49;
constexpr std::size_t kMaxVersionBytes = 9;

// Case-ignored name order; names equal but for case keep a fixed order too.
bool namesInOrder(const std::string& a, const std::string& b)
{
    const std::string lowerA = gui::toLowerAscii(a);
    const std::string lowerB = gui::toLowerAscii(b);
    // "A.ini" and "a.ini" are equal in lower case; the second comparison then puts "A.ini" first.
    return lowerA != lowerB ? lowerA < lowerB : a < b;
}

// A directory that cannot be opened gives an empty list, and an error on the way ends the list
// with the names found so far. Nothing is thrown for either.
std::vector<std::string> sortedFileNames(const std::string& directory)
{
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(directory, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        names.push_back(it->path().filename().string());
    // The directory iterator promises no order; sorting makes the catalog order repeatable.
    std::sort(names.begin(), names.end(), namesInOrder);
    return names;
}

std::string readFileInfoText(const std::string& key, const std::string& path, std::size_t maxBytes)
{
    return readProfileString(kFileInfo, key, kNotDefined, path, maxBytes);
}

// The file names of a meter's "[optionmodules]" section: the text after the
// first "=" of each line; lines without "=" name nothing.
std::vector<std::string> readOptionModuleFiles(const std::string& path)
{
    std::vector<std::string> files;
    for (const std::string& line : readProfileSection("optionmodules", path)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            files.push_back(line.substr(equals + 1));
    }
    return files;
}

} // namespace

void CDeviceDescriptionCatalog::scan(const std::string& directory)
{
    directory_ = normalizeDirectory(directory);
    // Cleared before the test for an empty directory, so scanning "" leaves an empty catalog.
    flowMeters_.clear();
    optionModules_.clear();
    if (directory_.empty())
        return;
    for (const std::string& name : sortedFileNames(directory_))
        readFile(name);
}

void CDeviceDescriptionCatalog::readFile(const std::string& fileName)
{
    const std::string path = directory_ + fileName;
    const std::string deviceClass = readFileInfoText("deviceclass", path, kMaxNameBytes);
    // The comparison respects case: a class written "FlowMeter" is skipped.
    const bool isMeter = deviceClass == "flowmeter";
    if (!isMeter && deviceClass != "optionmodule")
        return;

    CDeviceDescriptionEntry entry;
    entry.fileName = fileName;
    entry.manufacturerName = readFileInfoText("manufacturername", path, kMaxNameBytes);
    entry.deviceName = readFileInfoText("devicename", path, kMaxNameBytes);
    // A missing code number is -1 and becomes 255 in eight bits.
    entry.codeNumber = static_cast<std::uint8_t>(readProfileInt(kFileInfo, "codenumber", -1, path));
    entry.version = widenVersionText(readFileInfoText("version", path, kMaxVersionBytes));
    if (isMeter) {
        entry.optionModuleFiles = readOptionModuleFiles(path);
        // -1 marks a missing or empty key; any other number, 0 included, sets the flag.
        entry.optionAlwaysPresent = readProfileInt(kFileInfo, "optionallwayspresent", -1, path) != -1;
        flowMeters_.push_back(std::move(entry));
    } else {
        optionModules_.push_back(std::move(entry));
    }
}

std::string CDeviceDescriptionCatalog::normalizeDirectory(std::string directory)
{
    // readFile appends the file name directly, so the slash is needed. An empty text stays empty
    // and does not turn into the root directory.
    if (!directory.empty() && directory.back() != '/')
        directory.push_back('/');
    return directory;
}

std::string CDeviceDescriptionCatalog::widenVersionText(std::string version)
{
    // Puts a zero at index 2, so "1.2" becomes "1.02". The min() keeps the position inside shorter
    // texts, where insert would throw: "1" becomes "10".
    if (version.size() < 4)
        version.insert(std::min<std::size_t>(2, version.size()), 1, '0');
    return version;
}

std::pair<std::uint8_t, std::uint8_t> CDeviceDescriptionCatalog::splitVersionText(const std::string& version)
{
    const std::size_t point = version.find('.');
    // "1.02" gives 1 and 2. Without a point the whole text is the major number and the minor one
    // is 0.
    const int major = gui::textToInt(std::string_view(version).substr(0, point));
    const int minor = point == std::string::npos ? 0 : gui::textToInt(std::string_view(version).substr(point + 1));
    return {static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor)};
}

} // namespace persona
