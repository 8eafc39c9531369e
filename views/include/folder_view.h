#pragma once

#include "refreshable_view.h"

class QWidget;

namespace gui {

class IFolder;

/// A window of the right pane that shows one folder. The right pane owns the
/// active one and deletes it through this interface.
class IFolderView : public IRefreshableView {
public:
    ~IFolderView() override = default;

    /// Creates the window as a child of `parent` and binds it to `folder`; a
    /// folder of a class the window does not serve throws.
    virtual QWidget* createView(QWidget* parent, IFolder* folder) = 0;
    /// Gives the window the keyboard focus and a focused entry.
    virtual void activate() {}
    /// The pane retired the window: it stops what it runs for its folder (a
    /// scan, a transfer) and forgets the folder. From then on it touches
    /// nothing of the project, so it may be deleted after the folder is gone.
    virtual void releaseFolder() = 0;

protected:
    IFolderView() = default;
    IFolderView(const IFolderView&) = default;
    IFolderView& operator=(const IFolderView&) = default;
};

} // namespace gui
