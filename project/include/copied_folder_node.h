#pragma once

#include <memory>
#include <string>
#include <vector>

namespace gui {

/// One folder of the shape of a copied subtree: the type name written before
/// its record in the folder clipboard file, and its children in child order.
/// The file has no child counts: the nodes say which records are children of
/// which.
struct CCopiedFolderNode {
    std::string typeName;
    std::vector<std::unique_ptr<CCopiedFolderNode>> children;
};

} // namespace gui
