#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

/// A read-only stream buffer over a file for the record readers: the file
/// is read a block at a time, never whole, and the bytes just read stay at
/// hand, so the readers' cheap seeks (asking the position, the distance to
/// the end and back, reading a short record again) cost no file access.
/// A seek beyond what is at hand reads from the file there.
class CRecordFileBuffer final : public std::streambuf {
public:
    /// Opens `path` for reading; isOpen() tells whether it could.
    explicit CRecordFileBuffer(const std::string& path);
    /// The same, reading `block` bytes at a time and keeping `lookBehind`
    /// bytes before the read position when the window moves (both at least
    /// 1): a small window lets tests put every field across its edges.
    CRecordFileBuffer(const std::string& path, std::size_t block, std::size_t lookBehind);
    ~CRecordFileBuffer() override;
    CRecordFileBuffer(const CRecordFileBuffer&) = delete;
    CRecordFileBuffer& operator=(const CRecordFileBuffer&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    /// Up to `count` of the next bytes, without consuming them; fewer only at
    /// the end of the file or when the file cannot be read. Valid until the
    /// next operation on the buffer.
    std::string_view peek(std::size_t count);

    /// The next field, up to `delimiter`, when the bytes at hand hold it
    /// whole: its text (without the delimiter), and the read position moves
    /// past the delimiter. Otherwise none, and nothing moves. Valid until the
    /// next operation on the buffer.
    std::optional<std::string_view> takeFieldAtHand(char delimiter);

    /// The bytes from the read position to the end of the file.
    std::size_t remainingBytes() const;

    /// The stream's buffer when it is a CRecordFileBuffer, else null: asked
    /// for every field of a project file, so cheaper than a dynamic_cast.
    static CRecordFileBuffer* of(const std::istream& is);

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;

private:
    // The file offset of the next byte to be read.
    std::size_t position() const;
    // Makes at least `count` bytes from the read position available, as far
    // as the file has them; keeps some bytes already read before it.
    void fill(std::size_t count);

    std::size_t block_;
    std::size_t lookBehind_;
    int fd_ = -1;
    std::size_t fileSize_ = 0;
    std::vector<char> bytes_;
    // The file offset of bytes_[0]; bytes_[0, filled_) hold the file there.
    std::size_t windowStart_ = 0;
    std::size_t filled_ = 0;
    // A read position outside the window, set by a seek, until the next read.
    std::optional<std::size_t> detached_;
};

} // namespace gui
