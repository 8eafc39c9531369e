#include "proxy_folder_tree.h"

namespace gui {
namespace {

// Only the user-interface thread resolves proxies, so no lock guards it.
IProxyFolderTree* g_tree = nullptr;

} // namespace

IProxyFolderTree* getProxyFolderTree()
{
    return g_tree;
}

void setProxyFolderTree(IProxyFolderTree* tree)
{
    g_tree = tree;
}

} // namespace gui
