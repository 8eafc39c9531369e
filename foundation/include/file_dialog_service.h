#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui {

/// What a file dialog is asked: its title, the filter text in the program's
/// own form ("Text Document (*.txt)|*.txt|All Files (*.*)|*.*||"), the
/// extension added to a typed name that has none (without the dot), and the
/// name or path it starts with.
struct FileDialogRequest {
    std::string title;
    std::string filter;
    std::string defaultExtension;
    std::string initialPath;
};

/// Asks the user for a file to open or a file to save to. The program shows a
/// modal file dialog; tests answer from a script.
class IFileDialogService {
public:
    virtual ~IFileDialogService() = default;

    /// The full path of an existing file the user chose; none when cancelled.
    virtual std::optional<std::string> getOpenFileName(const FileDialogRequest& request) = 0;
    /// The full path the user chose to save to, with the default extension
    /// added when the typed name had none; none when cancelled.
    virtual std::optional<std::string> getSaveFileName(const FileDialogRequest& request) = 0;
    /// The full paths of one or more existing files the user chose at once;
    /// none when cancelled. A service without multiple choice asks for one.
    virtual std::optional<std::vector<std::string>> getOpenFileNames(const FileDialogRequest& request)
    {
        std::optional<std::string> one = getOpenFileName(request);
        if (!one)
            return std::nullopt;
        return std::vector<std::string>{*one};
    }
};

/// The file dialog service the program uses: the one installed with
/// setFileDialogService, or, when none was installed, one that cancels every
/// dialog.
std::shared_ptr<IFileDialogService> fileDialogService();

/// Installs the program's file dialog service; a null pointer puts back the
/// default.
void setFileDialogService(std::shared_ptr<IFileDialogService> service);

} // namespace gui
