/*
 * Answers open and save dialogs from one queue that both kinds share, so answers must be queued in
 * the order the dialogs will come, across kinds as well. Both entry points go through answer(),
 * which records the request and then takes the front entry. One mutex guards the queue and the
 * record.
 */
#include "scripted_file_dialog_service.h"

#include <gtest/gtest.h>

namespace testing_support {

void CScriptedFileDialogService::expectOpen(std::optional<std::string> answer)
{
    std::lock_guard lock(mutex_);
    script_.push_back({false, std::move(answer)});
}

void CScriptedFileDialogService::expectSave(std::optional<std::string> answer)
{
    std::lock_guard lock(mutex_);
    script_.push_back({true, std::move(answer)});
}

std::optional<std::string> CScriptedFileDialogService::getOpenFileName(const gui::FileDialogRequest& request)
{
    return answer(false, request);
}

std::optional<std::string> CScriptedFileDialogService::getSaveFileName(const gui::FileDialogRequest& request)
{
    return answer(true, request);
}

std::optional<std::string> CScriptedFileDialogService::answer(bool save, const gui::FileDialogRequest& request)
{
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const char* const kind = save ? "save" : "open";
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << kind << " dialog \"" << request.title << '"';
        return std::nullopt;
    }
    const Expected next = script_.front();
    script_.pop_front();
    // The entry is already off the queue here, so a mismatch uses it up: one open answer met by a
    // save dialog leaves pending() at 0.
    if (next.save != save) {
        ADD_FAILURE() << "expected another kind of file dialog than " << kind;
        return std::nullopt;
    }
    return next.answer;
}

std::vector<gui::FileDialogRequest> CScriptedFileDialogService::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t CScriptedFileDialogService::pending() const
{
    std::lock_guard lock(mutex_);
    return script_.size();
}

} // namespace testing_support
