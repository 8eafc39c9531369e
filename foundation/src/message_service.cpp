/*
 * Routes message boxes to one replaceable service shared by the whole program. The free
 * showMessage fetches the installed service under a mutex and then calls it; until another is set,
 * messages go to standard error and are answered by dismissAnswer.
 */
#include "message_service.h"

#include <iostream>
#include <mutex>

namespace gui {

namespace {

/// Used before the program or a test installs a service: nobody can answer,
/// so the message is logged and the box counts as dismissed.
class CStandardErrorMessageService : public IMessageService {
public:
    MessageAnswer showMessage(const std::string& text, const std::string& caption, MessageIcon,
                              MessageButtons buttons) override
    {
        std::cerr << (caption.empty() ? "Calvora" : caption) << ": " << text << '\n';
        return dismissAnswer(buttons);
    }
};

std::mutex g_serviceMutex;

std::shared_ptr<IMessageService>& installedService()
{
    static std::shared_ptr<IMessageService> service = std::make_shared<CStandardErrorMessageService>();
    return service;
}

} // namespace

std::shared_ptr<IMessageService> messageService()
{
    std::lock_guard lock(g_serviceMutex);
    return installedService();
}

void setMessageService(std::shared_ptr<IMessageService> service)
{
    // A null pointer restores the standard error service, so messageService() has something to
    // call.
    if (!service)
        service = std::make_shared<CStandardErrorMessageService>();
    std::lock_guard lock(g_serviceMutex);
    installedService() = std::move(service);
}

MessageAnswer showMessage(const std::string& text, MessageIcon icon, MessageButtons buttons, const std::string& caption)
{
    // The lock is released before this call, so an open message box doesn't block other threads,
    // and the returned shared_ptr keeps the service alive if it is replaced meanwhile.
    return messageService()->showMessage(text, caption, icon, buttons);
}

MessageAnswer dismissAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

} // namespace gui
