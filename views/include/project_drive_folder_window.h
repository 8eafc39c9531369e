#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "device_folder_view.h"
#include "folder_view.h"

namespace gui {

class CProjectDriveFolder;
class IFolder;

/// The page of a device folder: the meter's identification as its
/// description holds it, painted on every paint. It never takes the
/// keyboard focus.
class CProjectDriveFolderWindow : public QWidget, public IFolderView, public IDeviceFolderView {
public:
    static constexpr int kLabelX = 10;
    static constexpr int kValueX = 200;
    static constexpr int kFirstLineY = 60;

    CProjectDriveFolderWindow();

    /// Exactly a device folder, else std::logic_error "Invalid folder passed
    /// to updateView".
    QWidget* createView(QWidget* parent, IFolder* folder) override;
    void refreshView() override {}
    void releaseFolder() override { folder_ = nullptr; }
    CProjectDriveFolder* getDeviceFolder() const override { return folder_; }

    /// The five label and value texts of the page, top to bottom.
    std::vector<std::pair<std::string, std::string>> getLines() const;

    /// Where the values start: kValueX, or further right when a label is
    /// wider in the font the system gives for "Arial", so that no value is
    /// painted over its label.
    int valueX() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CProjectDriveFolder* folder_ = nullptr;
};

} // namespace gui
