#pragma once

#include <QString>

#include <functional>
#include <string>

#include "file_dialog_service.h"

namespace gui {

/// File dialogs as Qt's own (not the desktop's) modal file dialog over the
/// active window, so they behave the same everywhere and tests can drive
/// them. Each starts in the folder of the current project, or, for a project
/// without a file, in the user's documents folder; never in the program's
/// working directory. Runs on the user-interface thread.
class CQtFileDialogService : public IFileDialogService {
public:
    /// currentProject: the path of the open project's file (empty for none).
    explicit CQtFileDialogService(std::function<std::string()> currentProject = {});

    std::optional<std::string> getOpenFileName(const FileDialogRequest& request) override;
    std::optional<std::vector<std::string>> getOpenFileNames(const FileDialogRequest& request) override;
    std::optional<std::string> getSaveFileName(const FileDialogRequest& request) override;

    /// The program's filter text ("Text Document (*.txt)|*.txt|All Files
    /// (*.*)|*.*||": a name and its patterns, each followed by "|") as Qt's
    /// filter list ("Text Document (*.txt);;All Files (*.*)"). A name that
    /// does not show its patterns gets them added in brackets.
    static QString qtFilter(const std::string& filter);

    /// Where a dialog starts.
    QString startDirectory() const;

private:
    std::optional<std::string> run(const FileDialogRequest& request, bool save);

    std::function<std::string()> currentProject_;
};

} // namespace gui
