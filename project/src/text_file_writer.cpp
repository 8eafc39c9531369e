/*
 * Collects text in memory and puts it into the target file only on close. Opening checks the path
 * beforehand; writes then append the text and its separator bytes. Without a successful open,
 * writes and close do nothing and return 0.
 */
#include "text_file_writer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "file_replace_writer.h"

namespace gui {
namespace {

std::string directoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/a.txt" gives "/", since cutting at the slash would leave an empty name; "/tmp/a.txt" gives
    // "/tmp".
    return slash == 0 ? "/" : path.substr(0, slash);
}

const char* separatorBytes(int separator)
{
    switch (separator) {
    case CTextFileWriter::kCrLf:
        return "\r\n";
    case CTextFileWriter::kComma:
        return ",";
    case CTextFileWriter::kTab:
        return "\t";
    case CTextFileWriter::kCommaCrLf:
        return ",\r\n";
    case CTextFileWriter::kTabCrLf:
        return "\t\r\n";
    default:
        return "";
    }
}

// Why `path` cannot become a new file, or 0. The file itself is made only on
// close, so a failure shows up before anything was written.
int reasonPathCannotBeWritten(const std::string& path)
{
    if (path.empty())
        return ENOENT;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return EISDIR;
    const std::string directory = directoryOf(path);
    struct stat dir {};
    if (::stat(directory.c_str(), &dir) != 0)
        return errno;
    if (!S_ISDIR(dir.st_mode))
        return ENOTDIR;
    if (::access(directory.c_str(), W_OK | X_OK) != 0)
        return errno;
    return 0;
}

} // namespace

int CTextFileWriter::open(const std::string& path)
{
    open_ = false;
    text_.clear();
    error_.clear();
    path_ = path;
    // A refused path also returns 0: the reason is found only in error_, and open_ stays false.
    if (const int reason = reasonPathCannotBeWritten(path)) {
        error_ = "Could not write \"" + path + "\": " + std::strerror(reason);
        return 0;
    }
    open_ = true;
    return 0;
}

int CTextFileWriter::write(const std::string& text, int separator)
{
    if (!open_)
        return 0;
    text_ += text;
    return writeSeparator(separator);
}

int CTextFileWriter::writeSeparator(int separator)
{
    if (!open_)
        return 0;
    text_ += separatorBytes(separator);
    return 0;
}

int CTextFileWriter::close()
{
    if (!open_)
        return 0;
    // The writer is closed and emptied before the file is replaced, so after a failure a second
    // close does not try again and returns 0.
    open_ = false;
    std::string text = std::move(text_);
    text_.clear();
    try {
        CFileReplaceWriter::replaceFile(path_, text);
    } catch (const std::runtime_error& failure) {
        error_ = failure.what();
        return kWriteFailed;
    }
    return 0;
}

} // namespace gui
