#pragma once

#include <memory>
#include <string>

namespace gui {

/// The icon a message box shows.
enum class MessageIcon {
    None,
    Information,
    Warning,
    Error,
    Question
};

/// The buttons a message box offers; the first named is the default button.
enum class MessageButtons {
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel
};

/// The button the user chose. Closing a box with Escape or its close box
/// answers Cancel where it has that button, No in a Yes/No box, Ok in an OK box.
enum class MessageAnswer {
    Ok,
    Cancel,
    Yes,
    No,
    Retry
};

/// Shows a message to the user and returns the answer. The program shows a
/// modal message box; tests answer from a script.
class IMessageService {
public:
    virtual ~IMessageService() = default;

    /// An empty caption means the program's own name.
    virtual MessageAnswer showMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                      MessageButtons buttons) = 0;
};

/// The message service the program uses: the one installed with
/// setMessageService, or, when none was installed, one that writes each
/// message to standard error and answers as if the box had been closed with
/// Escape (Cancel, No or Ok).
std::shared_ptr<IMessageService> messageService();

/// Installs the program's message service (the application does this at
/// start-up, tests install their own); a null pointer puts back the default.
void setMessageService(std::shared_ptr<IMessageService> service);

/// Shorthand for messageService()->showMessage(...), the program's usual box:
/// an OK box when no buttons are given.
MessageAnswer showMessage(const std::string& text, MessageIcon icon = MessageIcon::None,
                          MessageButtons buttons = MessageButtons::Ok, const std::string& caption = {});

/// The answer a box gives when it is dismissed without a button (Escape or
/// the close box): Cancel where it has that button, else No, else Ok.
MessageAnswer dismissAnswer(MessageButtons buttons);

} // namespace gui
