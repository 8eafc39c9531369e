/*
 * Records each message box, then answers it from a blanket answer if one is set, or else from the
 * front of a queue. One mutex guards the script, the blanket answer and the record.
 */
#include "scripted_message_service.h"

#include <gtest/gtest.h>

namespace testing_support {

void CScriptedMessageService::expect(std::string textPart, gui::MessageAnswer answer)
{
    std::lock_guard lock(mutex_);
    script_.push_back({std::move(textPart), answer});
}

void CScriptedMessageService::answerAll(gui::MessageAnswer answer)
{
    std::lock_guard lock(mutex_);
    answerAll_ = true;
    allAnswer_ = answer;
}

gui::MessageAnswer CScriptedMessageService::showMessage(const std::string& text, const std::string& caption,
                                                        gui::MessageIcon icon, gui::MessageButtons buttons)
{
    std::lock_guard lock(mutex_);
    shown_.push_back({text, caption, icon, buttons});
    // The blanket answer goes before the script, so entries queued with expect() stay counted in
    // pending() once it is set.
    if (answerAll_)
        return allAnswer_;
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected message box: \"" << text << '"';
        return gui::dismissAnswer(buttons);
    }
    const Expected next = script_.front();
    script_.pop_front();
    // The text need only occur somewhere in the message, so an empty textPart matches every box.
    if (text.find(next.textPart) == std::string::npos) {
        ADD_FAILURE() << "message box \"" << text << "\" does not contain \"" << next.textPart << '"';
        return gui::dismissAnswer(buttons);
    }
    return next.answer;
}

std::vector<ShownMessage> CScriptedMessageService::shown() const
{
    std::lock_guard lock(mutex_);
    return shown_;
}

std::size_t CScriptedMessageService::pending() const
{
    std::lock_guard lock(mutex_);
    return script_.size();
}

} // namespace testing_support
