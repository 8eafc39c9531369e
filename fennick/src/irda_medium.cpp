/*
 * Finds the devices of the emulated medium by reading the file system on every call, with nothing
 * cached in between. locate() picks the directory from the environment; listDevices() walks it and
 * passes each entry name to deviceAt(), which turns it into a device or drops it. findDevice()
 * searches that same list, so both agree on what counts as a device. No socket is opened or tested
 * here: a device is listed even when its service socket does not exist.
 */
#include "irda_medium.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace fennick {
namespace {

constexpr const char* kServiceName = "FlowMeter";
constexpr std::size_t kLongestName = 21;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "0A0B0C0D" -> {0x0A, 0x0B, 0x0C, 0x0D}; anything but 8 hex digits is no id.
std::optional<IrdaMedium::DeviceId> parseDeviceId(const std::string& text)
{
    IrdaMedium::DeviceId id{};
    // The length check comes first because the loop reads text[0] to text[7] unchecked.
    if (text.size() != 2 * id.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < id.size(); ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The pair "1F" gives high 1 and low 15, so 1 * 16 + 15 = 31.
        id[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return id;
}

std::string readName(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string name;
    // A file that is missing or cannot be read leaves name empty, which is a valid result.
    std::getline(file, name);
    if (!name.empty() && name.back() == '\r') {
        name.pop_back();
    }
    // Without a NUL find() gives npos, so the minimum is the length limit; a shorter name passes
    // whole.
    name = name.substr(0, std::min(name.find('\0'), kLongestName));
    return name;
}

// A variable set to an empty string counts as unset, so locate() moves on to its next choice.
const char* nonEmptyVariable(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

} // namespace

std::optional<IrdaMedium> IrdaMedium::locate()
{
    if (const char* directory = nonEmptyVariable("FENNICK_IRDA_DIR")) {
        return IrdaMedium(directory);
    }
    if (const char* runtime = nonEmptyVariable("XDG_RUNTIME_DIR")) {
        return IrdaMedium(std::string(runtime) + "/fennick-irda");
    }
    return std::nullopt;
}

IrdaMedium::IrdaMedium(std::string directory) : directory_(std::move(directory)) {}

std::optional<IrdaMedium::Device> IrdaMedium::deviceAt(const std::string& entryName) const
{
    const std::optional<DeviceId> id = parseDeviceId(entryName);
    if (!id) {
        return std::nullopt; // e.g. a device still being set up under another name
    }
    const std::string path = directory_ + "/" + entryName;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return Device{*id, readName(path + "/name"), path + "/" + kServiceName};
}

int IrdaMedium::listDevices(std::vector<Device>& devices) const
{
    devices.clear();
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory_.c_str()), ::closedir);
    if (!dir) {
        return errno == ENOENT ? 0 : errno;
    }
    for (;;) {
        // readdir() returns null both at the end and on failure, and only errno tells them apart.
        // It is cleared every time because deviceAt() may have left a value in it.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return errno;
            }
            break;
        }
        if (std::optional<Device> device = deviceAt(entry->d_name)) {
            devices.push_back(std::move(*device));
        }
    }
    // std::unique drops only adjacent equals, so the sort by id has to come first.
    std::sort(devices.begin(), devices.end(), [](const Device& a, const Device& b) { return a.id < b.id; });
    // The same id in two spellings (upper and lower case) is one device.
    devices.erase(
        std::unique(devices.begin(), devices.end(), [](const Device& a, const Device& b) { return a.id == b.id; }),
        devices.end());
    return 0;
}

std::optional<IrdaMedium::Device> IrdaMedium::findDevice(const DeviceId& id) const
{
    std::vector<Device> devices;
    // To the caller, a medium that cannot be read looks the same as a device out of range.
    if (listDevices(devices) != 0) {
        return std::nullopt;
    }
    const auto found = std::find_if(devices.begin(), devices.end(), [&id](const Device& d) { return d.id == id; });
    if (found == devices.end()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace fennick
