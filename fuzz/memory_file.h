#pragma once

// A file in memory for the fuzz entry functions: it holds the bytes of the
// current input, so the code under test opens and reads them by a path, as
// it reads the user's files, without a disk under it. The path stays the
// same for every input the file holds.

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

namespace calvora_fuzz {

class MemoryFile {
public:
    explicit MemoryFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC))
    {
        if (fd_ < 0)
            std::abort();
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    /// Makes `bytes` the whole file; gives the path to open it by.
    std::string hold(std::string_view bytes)
    {
        if (::ftruncate(fd_, 0) != 0)
            std::abort();
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n =
                ::pwrite(fd_, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
            if (n <= 0)
                std::abort();
            written += static_cast<std::size_t>(n);
        }
        return "/proc/self/fd/" + std::to_string(fd_);
    }

private:
    int fd_;
};

} // namespace calvora_fuzz
