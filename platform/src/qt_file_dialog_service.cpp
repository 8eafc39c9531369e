/*
 * Turns a dialog request into a modal Qt file dialog and hands the chosen paths back as
 * std::string, or nullopt when nothing was chosen. Single open and save share run(), while
 * multiple selection sets up its own dialog. Both begin in startDirectory() and pass the request's
 * filter text through qtFilter().
 */
#include "qt_file_dialog_service.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace gui {

CQtFileDialogService::CQtFileDialogService(std::function<std::string()> currentProject)
    : currentProject_(std::move(currentProject))
{
}

QString CQtFileDialogService::startDirectory() const
{
    // An empty std::function throws when called, so it counts as having no project.
    const std::string project = currentProject_ ? currentProject_() : std::string();
    if (!project.empty()) {
        const QFileInfo file(QString::fromStdString(project));
        // Only the directory must exist, so a project file not yet saved still counts. A relative
        // path would depend on the working directory and is passed over.
        if (file.isAbsolute() && file.dir().exists())
            return file.absolutePath();
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString CQtFileDialogService::qtFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)". A last name without patterns is dropped,
    // and an empty name, as after a closing "||", ends the list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        if (name.isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        patterns = patterns.simplified();
        // Qt takes the patterns from the brackets of the name.
        filters << (name.contains('(' + patterns + ')') ? name : name + " (" + patterns + ')');
    }
    return filters.join(";;");
}

std::optional<std::string> CQtFileDialogService::getOpenFileName(const FileDialogRequest& request)
{
    return run(request, false);
}

std::optional<std::vector<std::string>> CQtFileDialogService::getOpenFileNames(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.title), startDirectory());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A link names the file itself, never what a symbolic link points to.
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QString filters = qtFilter(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters.split(";;"));
    // An accepted dialog without files counts as cancelled, so a returned vector is never empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& path : dialog.selectedFiles())
        paths.push_back(path.toStdString());
    return paths;
}

std::optional<std::string> CQtFileDialogService::getSaveFileName(const FileDialogRequest& request)
{
    return run(request, true);
}

std::optional<std::string> CQtFileDialogService::run(const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.title), startDirectory());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a save name a file that does not exist yet; opening demands one that does.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString filters = qtFilter(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters.split(";;"));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // An absolute path also moves the dialog to that path's directory, overriding
    // startDirectory().
    if (!request.initialPath.empty())
        dialog.selectFile(QString::fromStdString(request.initialPath));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace gui
