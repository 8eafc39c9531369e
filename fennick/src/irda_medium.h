#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fennick {

// The emulated infrared medium: a directory in which every device in range
// is a subdirectory named by its device id in 8 hex digits, holding an
// optional file "name" and the Unix stream socket "FlowMeter" of the
// meter's service.
class IrdaMedium {
public:
    using DeviceId = std::array<std::uint8_t, 4>;

    struct Device {
        DeviceId id{};           // the hex pairs of the directory name, first pair first
        std::string name;        // the "name" file (first line), "" without one
        std::string servicePath; // the "FlowMeter" socket
    };

    // FENNICK_IRDA_DIR, else $XDG_RUNTIME_DIR/fennick-irda; nothing when
    // neither variable is set.
    static std::optional<IrdaMedium> locate();

    explicit IrdaMedium(std::string directory);

    const std::string& directory() const { return directory_; }

    // The devices in range, ordered by id. Returns 0, or the errno of a medium
    // that cannot be read; a medium directory that does not exist holds no
    // device.
    int listDevices(std::vector<Device>& devices) const;

    // The device with this id, when it is in range.
    std::optional<Device> findDevice(const DeviceId& id) const;

private:
    std::optional<Device> deviceAt(const std::string& entryName) const;

    std::string directory_;
};

} // namespace fennick
