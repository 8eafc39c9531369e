#pragma once

#include "document_modified.h"

namespace project_test {

/// Counts the document-modified marks while it lives; installs itself as the
/// document's hook and removes the hook when it goes.
class DocumentModifiedRecorder {
public:
    DocumentModifiedRecorder()
    {
        gui::setDocumentModifiedHook([this] { ++marks_; });
    }
    ~DocumentModifiedRecorder() { gui::setDocumentModifiedHook({}); }
    DocumentModifiedRecorder(const DocumentModifiedRecorder&) = delete;
    DocumentModifiedRecorder& operator=(const DocumentModifiedRecorder&) = delete;

    int marks() const { return marks_; }

private:
    int marks_ = 0;
};

} // namespace project_test
