#pragma once

#include "command_target.h"

namespace gui {

class CFolderTree;

/// "Export parameters to file" for the tree's current folder, as a command
/// target the main window puts in its command route. Enabled exactly for a
/// project or a custom parameter folder. Running it asks for a file name
/// through the file-dialog service and reports a failed export, with path
/// and reason, through the message service.
class CExportParametersCommand : public ICommandTarget {
public:
    explicit CExportParametersCommand(CFolderTree& tree) : tree_(tree) {}

    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

private:
    void run();

    CFolderTree& tree_;
};

} // namespace gui
