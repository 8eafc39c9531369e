#pragma once

namespace gui {

class IFolder;

/// What the document asks of the application's windows, which the shell
/// installs (CQuenfoldDoc::setShell); tests install a fake. Without one the
/// document does what it can alone (see each operation).
class IDocumentShell {
public:
    virtual ~IDocumentShell() = default;

    /// The main window's File New: asks whether to save a modified project
    /// and, unless the user cancels, makes a new project
    /// (CQuenfoldDoc::onNewDocument); returns when done. Without a shell the
    /// document makes a new project only when nothing would be lost.
    virtual void runFileNew() = 0;
    /// The device aliases dialog over the tree's root, modal.
    virtual void showDeviceAliases(IFolder& root) = 0;
    /// The new-flow-meter command for the current folder.
    virtual void runNewFlowMeter() = 0;

protected:
    IDocumentShell() = default;
    IDocumentShell(const IDocumentShell&) = default;
    IDocumentShell& operator=(const IDocumentShell&) = default;
};

} // namespace gui
