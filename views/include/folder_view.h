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

protected:
    IFolderView() = default;
    IFolderView(const IFolderView&) = default;
    IFolderView& operator=(const IFolderView&) = default;
};

} // namespace gui
