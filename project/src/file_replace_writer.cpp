#include "file_replace_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <streambuf>
#include <string_view>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gui {
namespace {

// As many symbolic links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

std::optional<std::size_t>& writeLimit()
{
    static std::optional<std::size_t> limit;
    return limit;
}

[[noreturn]] void fail(const std::string& path, int error)
{
    throw std::runtime_error("Could not write \"" + path + "\": " + std::strerror(error));
}

std::string directoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file `path` stands for: symbolic links at its end are followed, so
// that a save through a link replaces the file it points to and keeps the
// link. A path that is no link (or names nothing yet) is its own target.
std::string linkTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path current = path;
    for (int hops = 0;; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current.string();
        // The link after the last one the system would follow.
        if (hops == kMaxLinkHops)
            fail(path, ELOOP);
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            fail(path, error.value());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
}

// write() until every byte is out; the test limit cuts the file short as a
// full disk would, counting from `before` bytes already in the file.
int writeAll(int fd, std::string_view bytes, std::size_t before)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        std::size_t chunk = bytes.size() - written;
        if (writeLimit()) {
            if (before + written >= *writeLimit())
                return ENOSPC;
            chunk = std::min(chunk, *writeLimit() - before - written);
        }
        const ssize_t n = ::write(fd, bytes.data() + written, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

// The temporary file as a stream's buffer: written a block at a time; the
// first failed write is kept and fails every later one.
class FileWriteBuffer : public std::streambuf {
public:
    explicit FileWriteBuffer(int fd) : fd_(fd), block_(kBlock) { setp(block_.data(), block_.data() + block_.size()); }

    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!flushBlock())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return flushBlock() ? 0 : -1; }

private:
    static constexpr std::size_t kBlock = std::size_t{256} << 10;

    bool flushBlock()
    {
        const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        if (error_ == 0 && !pending.empty()) {
            error_ = writeAll(fd_, pending, written_);
            written_ += pending.size();
        }
        setp(block_.data(), block_.data() + block_.size());
        return error_ == 0;
    }

    int fd_;
    std::vector<char> block_;
    std::size_t written_ = 0;
    int error_ = 0;
};

// The mode a new file gets: the old file's when there is one, so a save does
// not change who may read the project.
mode_t modeFor(const std::string& path)
{
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Owns the temporary file until it has been renamed over the target.
// Failures name `shownPath`, the path the caller gave.
class TemporaryFile {
public:
    TemporaryFile(const std::string& target, const std::string& shownPath) : target_(target), shownPath_(shownPath)
    {
        std::string pattern = target + ".saving-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd_ = ::mkstemp(name.data());
        if (fd_ < 0)
            fail(shownPath_, errno);
        path_ = name.data();
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }

    void write(const std::function<void(std::ostream&)>& writeBytes)
    {
        FileWriteBuffer buffer(fd_);
        std::ostream out(&buffer);
        try {
            writeBytes(out);
            out.flush();
        } catch (...) {
            // A writer that gave up because its stream failed: the file's
            // own failure is the reason to tell.
            if (buffer.error() != 0)
                fail(shownPath_, buffer.error());
            throw;
        }
        if (buffer.error() != 0)
            fail(shownPath_, buffer.error());
        if (!out)
            fail(shownPath_, EIO);
        if (::fchmod(fd_, modeFor(target_)) != 0 || ::fsync(fd_) != 0)
            fail(shownPath_, errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            fail(shownPath_, errno);
    }

    void renameOverTarget()
    {
        if (::rename(path_.c_str(), target_.c_str()) != 0)
            fail(shownPath_, errno);
        path_.clear();
        // The rename itself reaches the disk with the directory.
        const int dir = ::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    std::string target_;
    std::string shownPath_;
    std::string path_;
    int fd_ = -1;
};

} // namespace

void CFileReplaceWriter::replaceFile(const std::string& path, const std::string& bytes)
{
    replaceFile(path,
                [&bytes](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); });
}

void CFileReplaceWriter::replaceFile(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    if (path.empty())
        throw std::runtime_error("Could not write \"\": no file name");
    const std::string target = linkTarget(path);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        fail(path, EISDIR);
    TemporaryFile file(target, path);
    file.write(write);
    file.renameOverTarget();
}

void CFileReplaceWriter::setWriteLimitForTesting(std::optional<std::size_t> limit)
{
    writeLimit() = limit;
}

} // namespace gui
