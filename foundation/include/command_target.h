#pragma once

#include <optional>
#include <string>

namespace gui {

/// A command of the program: the number its menu item, toolbar button and
/// accelerator share (see command_ids.h).
using CommandId = unsigned int;

/// What an update handler says about one command: whether it can run now,
/// whether its menu item shows a check mark (or a radio dot), and optionally a
/// new text for the item. Starts enabled, unchecked, with no text of its own.
struct CCommandState {
    bool enabled = true;
    bool checked = false;
    /// The check is drawn as a radio dot (one of a group of choices).
    bool radio = false;
    /// A text to put on the menu item in place of its own.
    std::optional<std::string> text;

    void enable(bool on = true) { enabled = on; }
    void setCheck(bool on = true) { checked = on; }
    void setRadio(bool on = true)
    {
        radio = true;
        checked = on;
    }
    void setText(std::string newText) { text = std::move(newText); }
};

/// Something that can run commands: a folder, the document, a visitor, a
/// window. The command router asks a chain of targets in order; the first one
/// that handles an id runs it (or answers its update), and an id nobody
/// handles is disabled.
class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;

    /// Runs the command when this target handles it; false leaves it to the
    /// next target of the chain.
    virtual bool onCommand(CommandId id) = 0;
    /// Fills `state` when this target handles the id; false leaves it to the
    /// next target of the chain (and `state` as it was).
    virtual bool onUpdateCommand(CommandId id, CCommandState& state) = 0;
};

/// The command target of a folder whose class has no commands of its own: it
/// declines every id, so routing goes on to the document and the visitors.
class CNullCommandHandler : public ICommandTarget {
public:
    bool onCommand(CommandId) override { return false; }
    bool onUpdateCommand(CommandId, CCommandState&) override { return false; }
};

} // namespace gui
