#include "record_file_buffer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <typeinfo>
#include <sys/stat.h>
#include <unistd.h>

namespace gui {
namespace {

// One read from the file brings this much.
constexpr std::size_t kBlock = std::size_t{256} << 10;
// Bytes before the read position that stay at hand when the window moves:
// a record read again is almost always shorter.
constexpr std::size_t kLookBehind = std::size_t{64} << 10;

// Buffers alive in the process. While there are none, no stream can have
// one, and the readers of in-memory records skip the type test (a string
// compare of type names whenever the types differ).
std::atomic<std::size_t> g_liveBuffers{0};

} // namespace

CRecordFileBuffer::CRecordFileBuffer(const std::string& path) : CRecordFileBuffer(path, kBlock, kLookBehind) {}

CRecordFileBuffer::CRecordFileBuffer(const std::string& path, std::size_t block, std::size_t lookBehind)
    : block_(std::max<std::size_t>(block, 1)), lookBehind_(std::max<std::size_t>(lookBehind, 1))
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ >= 0)
        fileSize_ = static_cast<std::size_t>(status.st_size);
    bytes_.resize(block_ + lookBehind_);
    setg(bytes_.data(), bytes_.data(), bytes_.data());
    g_liveBuffers.fetch_add(1, std::memory_order_relaxed);
}

CRecordFileBuffer::~CRecordFileBuffer()
{
    g_liveBuffers.fetch_sub(1, std::memory_order_relaxed);
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t CRecordFileBuffer::position() const
{
    if (detached_)
        return *detached_;
    return windowStart_ + static_cast<std::size_t>(gptr() - eback());
}

void CRecordFileBuffer::fill(std::size_t count)
{
    const std::size_t at = position();
    if (at < windowStart_ || at > windowStart_ + filled_) {
        // Nothing at hand around the position: start a new window there.
        windowStart_ = at;
        filled_ = 0;
    } else if (at + count > windowStart_ + bytes_.size()) {
        // Slide: keep what lies shortly before the position, drop the rest.
        const std::size_t keepFrom = std::max(windowStart_, at > lookBehind_ ? at - lookBehind_ : std::size_t{0});
        const std::size_t dropped = keepFrom - windowStart_;
        std::memmove(bytes_.data(), bytes_.data() + dropped, filled_ - dropped);
        filled_ -= dropped;
        windowStart_ = keepFrom;
    }
    const std::size_t needed = at - windowStart_ + count;
    if (needed > bytes_.size())
        bytes_.resize(needed);
    while (fd_ >= 0 && windowStart_ + filled_ < at + count && windowStart_ + filled_ < fileSize_) {
        const ssize_t got =
            ::pread(fd_, bytes_.data() + filled_, bytes_.size() - filled_, static_cast<off_t>(windowStart_ + filled_));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the stream sees the end of its input
        filled_ += static_cast<std::size_t>(got);
    }
    detached_.reset();
    const std::size_t offset = std::min(at - windowStart_, filled_);
    setg(bytes_.data(), bytes_.data() + offset, bytes_.data() + filled_);
}

std::string_view CRecordFileBuffer::peek(std::size_t count)
{
    if (detached_ || static_cast<std::size_t>(egptr() - gptr()) < count)
        fill(count);
    return {gptr(), std::min(count, static_cast<std::size_t>(egptr() - gptr()))};
}

std::optional<std::string_view> CRecordFileBuffer::takeFieldAtHand(char delimiter)
{
    if (detached_)
        return std::nullopt;
    const auto available = static_cast<std::size_t>(egptr() - gptr());
    const char* const start = gptr();
    const auto* found = static_cast<const char*>(std::memchr(start, delimiter, available));
    if (found == nullptr)
        return std::nullopt;
    const auto length = static_cast<std::size_t>(found - start);
    setg(eback(), gptr() + length + 1, egptr());
    return std::string_view(start, length);
}

std::size_t CRecordFileBuffer::remainingBytes() const
{
    const std::size_t at = position();
    return at < fileSize_ ? fileSize_ - at : 0;
}

CRecordFileBuffer* CRecordFileBuffer::of(const std::istream& is)
{
    if (g_liveBuffers.load(std::memory_order_relaxed) == 0)
        return nullptr;
    std::streambuf* buffer = is.rdbuf();
    // The class is final: its exact type is the only one to test.
    return buffer != nullptr && typeid(*buffer) == typeid(CRecordFileBuffer) ? static_cast<CRecordFileBuffer*>(buffer)
                                                                             : nullptr;
}

CRecordFileBuffer::int_type CRecordFileBuffer::underflow()
{
    if (!detached_ && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    fill(block_);
    return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

std::streamsize CRecordFileBuffer::showmanyc()
{
    const std::size_t at = position();
    return at < fileSize_ ? static_cast<std::streamsize>(fileSize_ - at) : -1;
}

CRecordFileBuffer::pos_type CRecordFileBuffer::seekoff(off_type offset, std::ios_base::seekdir way,
                                                       std::ios_base::openmode which)
{
    off_type base = 0;
    if (way == std::ios_base::cur)
        base = static_cast<off_type>(position());
    else if (way == std::ios_base::end)
        base = static_cast<off_type>(fileSize_);
    return seekpos(pos_type(base + offset), which);
}

CRecordFileBuffer::pos_type CRecordFileBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    const off_type target = off_type(position);
    if (!(which & std::ios_base::in) || target < 0 || static_cast<std::size_t>(target) > fileSize_)
        return pos_type(off_type(-1));
    const auto at = static_cast<std::size_t>(target);
    if (at >= windowStart_ && at <= windowStart_ + filled_) {
        detached_.reset();
        setg(bytes_.data(), bytes_.data() + (at - windowStart_), bytes_.data() + filled_);
    } else {
        // Read there only when a read asks: a look at the end and back
        // keeps the window.
        detached_ = at;
        setg(bytes_.data(), bytes_.data() + filled_, bytes_.data() + filled_);
    }
    return position;
}

} // namespace gui
