#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace gui {

/// Writes a whole file so that the file at the target path is either the old
/// one, byte for byte, or the new one, never a mixture: the bytes go into a
/// temporary file in the target's directory, every write is checked, the file
/// is flushed to disk and then renamed over the target. A path that is a
/// symbolic link writes the file the link points to (the temporary file
/// beside that file) and keeps the link.
class CFileReplaceWriter {
public:
    /// Replaces the file at `path` by `bytes`. Any failure removes the
    /// temporary file, leaves the target as it was and throws
    /// std::runtime_error "Could not write "<path>": <reason>".
    static void replaceFile(const std::string& path, const std::string& bytes);

    /// The same with the bytes `write` puts into the stream it is given: they
    /// go to the temporary file a block at a time, never held whole. A
    /// failed write fails the stream at once (so `write` may stop early)
    /// and the replacement; what `write` throws leaves the target as it was
    /// and passes on.
    static void replaceFile(const std::string& path, const std::function<void(std::ostream&)>& write);

    /// For tests: every write after `limit` bytes of a file fails as a full
    /// disk does; no value removes the limit.
    static void setWriteLimitForTesting(std::optional<std::size_t> limit);
};

} // namespace gui
