#include "document_modified.h"

#include <utility>

namespace gui {
namespace {

std::function<void()>& documentModifiedHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void markDocumentModified()
{
    // A copy, so a hook that replaces itself does not destroy the running call.
    const std::function<void()> hook = documentModifiedHook();
    if (hook)
        hook();
}

void setDocumentModifiedHook(std::function<void()> hook)
{
    documentModifiedHook() = std::move(hook);
}

} // namespace gui
