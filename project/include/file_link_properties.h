#pragma once

#include <cstdint>
#include <string>

namespace gui {

/// What a file folder tells about one of its links. The type name and the
/// icons the file list shows come from the file list window itself.
struct CFileLinkProperties {
    /// The file's name without its directory ("manual.pdf").
    std::string displayName;
    /// The link's full path, as stored.
    std::string path;
    /// The file's size in bytes.
    std::uint64_t size = 0;
};

} // namespace gui
