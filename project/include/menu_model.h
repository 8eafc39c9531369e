#pragma once

#include <string>
#include <vector>

#include "command_target.h"

namespace gui {

/// One item of a context menu, as the model builds it and the views turn it
/// into a QMenu: a command, a separator or a popup with items of its own.
struct CMenuItem {
    std::string text;
    CommandId id = 0;
    bool separator = false;
    bool greyed = false;
    /// A popup when it has items or `popup` is set (an empty popup is a popup).
    bool popup = false;
    std::vector<CMenuItem> items;

    static CMenuItem command(std::string text, CommandId id) { return {std::move(text), id, false, false, false, {}}; }
    static CMenuItem makeSeparator() { return {{}, 0, true, false, false, {}}; }

    bool operator==(const CMenuItem&) const = default;
};

/// A context menu: its items, top to bottom.
using CMenuModel = std::vector<CMenuItem>;

} // namespace gui
