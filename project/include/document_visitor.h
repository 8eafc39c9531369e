#pragma once

#include "command_target.h"
#include "ifolder_visitor.h"

namespace gui {

/// A visitor of the document's command chain: it learns the selected folder
/// by visiting it and then answers the commands that apply to that folder
/// (read, write, delete).
class IDocumentVisitor : public IFolderVisitor, public ICommandTarget {};

} // namespace gui
