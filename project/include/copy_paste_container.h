#pragma once

/// The program's own clipboard content, independent of the desktop's
/// clipboard: either copied folder subtrees or copied parameter values. The
/// clipboard (gui::CCopyPasteClipboard) holds at most one container and owns
/// it; a Paste looks at the container's class and does nothing when it is
/// not the kind it needs.
class ICopyPasteContainer {
public:
    virtual ~ICopyPasteContainer() = default;

protected:
    ICopyPasteContainer() = default;
    ICopyPasteContainer(const ICopyPasteContainer&) = default;
    ICopyPasteContainer& operator=(const ICopyPasteContainer&) = default;
};
