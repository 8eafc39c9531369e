#pragma once

namespace gui {

/// A window that shows a folder and can fill itself again from the folder,
/// for model operations (such as a paste into a custom parameter folder)
/// that change what the window shows. The folder windows implement it.
class IRefreshableView {
public:
    virtual ~IRefreshableView() = default;

    /// Rebuilds the window's content from its folder.
    virtual void refreshView() = 0;

protected:
    IRefreshableView() = default;
    IRefreshableView(const IRefreshableView&) = default;
    IRefreshableView& operator=(const IRefreshableView&) = default;
};

} // namespace gui
