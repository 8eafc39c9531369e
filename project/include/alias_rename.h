#pragma once

#include <string>

#include "ifolder.h"

namespace gui {

/// After `renamed` was renamed from the path `oldPath`: every device folder
/// in its subtree gives its parameters its new path as "DRIVE ALIAS", and
/// every parameter proxy below `root` whose alias is `oldPath` or lies below
/// it takes the new path in its place, whether its meter can be found now or
/// not. Paths compare without regard to the case of ASCII letters, as folder
/// lookups do.
void renameAliasesBelow(IFolder& renamed, const std::string& oldPath, IFolder& root);

} // namespace gui
