#include "file_dialog_service.h"

#include <mutex>

namespace gui {

namespace {

/// Used before the program or a test installs a service: nobody can choose a
/// file, so every dialog counts as cancelled.
class CCancellingFileDialogService : public IFileDialogService {
public:
    std::optional<std::string> getOpenFileName(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> getSaveFileName(const FileDialogRequest&) override { return std::nullopt; }
};

std::mutex g_serviceMutex;

std::shared_ptr<IFileDialogService>& installedService()
{
    static std::shared_ptr<IFileDialogService> service = std::make_shared<CCancellingFileDialogService>();
    return service;
}

} // namespace

std::shared_ptr<IFileDialogService> fileDialogService()
{
    std::lock_guard lock(g_serviceMutex);
    return installedService();
}

void setFileDialogService(std::shared_ptr<IFileDialogService> service)
{
    if (!service)
        service = std::make_shared<CCancellingFileDialogService>();
    std::lock_guard lock(g_serviceMutex);
    installedService() = std::move(service);
}

} // namespace gui
