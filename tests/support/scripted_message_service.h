#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "message_service.h"

namespace testing_support {

/// One message box as the code under test showed it.
struct ShownMessage {
    std::string text;
    std::string caption;
    gui::MessageIcon icon;
    gui::MessageButtons buttons;
};

/// A message service that answers from a script. Each expected box names a
/// text the message must contain and the answer to give; a box that comes
/// when nothing is expected, or whose text does not match, fails the running
/// test and is answered as if dismissed. Every box shown is recorded.
class CScriptedMessageService : public gui::IMessageService {
public:
    /// The next box must contain `textPart`; it is answered with `answer`.
    void expect(std::string textPart, gui::MessageAnswer answer = gui::MessageAnswer::Ok);
    /// Every box is answered with `answer` and recorded; nothing fails.
    void answerAll(gui::MessageAnswer answer);

    gui::MessageAnswer showMessage(const std::string& text, const std::string& caption, gui::MessageIcon icon,
                                   gui::MessageButtons buttons) override;

    std::vector<ShownMessage> shown() const;
    /// Expected boxes that have not come yet.
    std::size_t pending() const;

private:
    struct Expected {
        std::string textPart;
        gui::MessageAnswer answer;
    };
    mutable std::mutex mutex_;
    std::deque<Expected> script_;
    bool answerAll_ = false;
    gui::MessageAnswer allAnswer_ = gui::MessageAnswer::Ok;
    std::vector<ShownMessage> shown_;
};

} // namespace testing_support
