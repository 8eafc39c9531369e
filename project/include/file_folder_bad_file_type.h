#pragma once

#include <exception>
#include <string>

/// Thrown by CFileFolder::addLink for a path that names a directory; what()
/// is the text given at construction.
class CFileFolderBadFileType : public std::exception {
public:
    explicit CFileFolderBadFileType(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};
