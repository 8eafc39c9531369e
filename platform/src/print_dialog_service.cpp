#include "print_dialog_service.h"

#include <QPrinter>

#include <mutex>
#include <utility>

namespace gui {

namespace {

/// Used before the program or a test installs a service: nobody can
/// answer, so every print is cancelled.
class CCancellingPrintDialogService : public IPrintDialogService {
public:
    std::unique_ptr<QPrinter> choosePrinter() override { return nullptr; }
};

std::mutex g_serviceMutex;

std::shared_ptr<IPrintDialogService>& installedService()
{
    static std::shared_ptr<IPrintDialogService> service = std::make_shared<CCancellingPrintDialogService>();
    return service;
}

} // namespace

std::shared_ptr<IPrintDialogService> printDialogService()
{
    std::lock_guard lock(g_serviceMutex);
    return installedService();
}

void setPrintDialogService(std::shared_ptr<IPrintDialogService> service)
{
    if (!service)
        service = std::make_shared<CCancellingPrintDialogService>();
    std::lock_guard lock(g_serviceMutex);
    installedService() = std::move(service);
}

} // namespace gui
