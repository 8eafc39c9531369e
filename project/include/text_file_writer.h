#pragma once

#include <string>

namespace gui {

/// Writes a text file as a list of texts, each followed by a separator. The
/// file at the target path is replaced only by close(), and only when every
/// write succeeded: until then the texts are collected, and close() hands
/// them to CFileReplaceWriter (a temporary file beside the target, renamed
/// over it). So the target holds either its old content or the new text
/// alone, and no temporary file stays behind.
class CTextFileWriter {
public:
    /// Separator codes of write and writeSeparator.
    static constexpr int kNone = 0;
    static constexpr int kCrLf = 1;
    static constexpr int kComma = 2;
    static constexpr int kTab = 3;
    static constexpr int kCommaCrLf = 4;
    static constexpr int kTabCrLf = 5;
    /// What write, writeSeparator and close return when the text does not
    /// reach the file.
    static constexpr int kWriteFailed = 901;

    CTextFileWriter() = default;

    /// Prepares to write `path`: refuses an empty path, a directory, and a
    /// path whose directory does not exist or cannot take a new file. The
    /// result is isOpen(); a refusal leaves its reason in getError(). Always
    /// returns 0.
    int open(const std::string& path);
    bool isOpen() const { return open_; }

    /// Appends `text` and the separator of `separator` (any code outside 1
    /// to 5 adds nothing). Not open: does nothing and returns 0.
    int write(const std::string& text, int separator);
    int writeSeparator(int separator);

    /// Not open: returns 0. Otherwise replaces the target by everything
    /// written and returns 0, or kWriteFailed with the reason in getError()
    /// and the target left as it was. The writer is not open afterwards.
    int close();

    /// "Could not write "<path>": <reason>" of the last failure, or empty.
    const std::string& getError() const { return error_; }

private:
    bool open_ = false;
    std::string path_;
    std::string text_;
    std::string error_;
};

} // namespace gui
