#pragma once

#include <exception>
#include <string>

/// Thrown by CFileFolder::addLink for a path that names a shortcut file
/// (".lnk"); what() is the text given at construction.
class CFileFolderShortcutException : public std::exception {
public:
    explicit CFileFolderShortcutException(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};
