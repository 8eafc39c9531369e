#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "file_dialog_service.h"

namespace testing_support {

/// A file dialog service that answers from a script: each dialog takes the
/// next answer (a path, or none for Cancel). A dialog nobody expected fails
/// the running test and counts as cancelled. Every request is recorded.
class CScriptedFileDialogService : public gui::IFileDialogService {
public:
    void expectOpen(std::optional<std::string> answer);
    void expectSave(std::optional<std::string> answer);

    std::optional<std::string> getOpenFileName(const gui::FileDialogRequest& request) override;
    std::optional<std::string> getSaveFileName(const gui::FileDialogRequest& request) override;

    std::vector<gui::FileDialogRequest> requests() const;
    std::size_t pending() const;

private:
    struct Expected {
        bool save;
        std::optional<std::string> answer;
    };
    std::optional<std::string> answer(bool save, const gui::FileDialogRequest& request);

    mutable std::mutex mutex_;
    std::deque<Expected> script_;
    std::vector<gui::FileDialogRequest> requests_;
};

} // namespace testing_support
