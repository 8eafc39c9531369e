/*
 * Keeps one process-wide pointer to the transfer in use, null until set; it is never owned here.
 */
#include "device_transfer.h"

namespace gui {
namespace {

IDeviceTransfer*& installedTransfer()
{
    static IDeviceTransfer* transfer = nullptr;
    return transfer;
}

} // namespace

IDeviceTransfer* getDeviceTransfer()
{
    return installedTransfer();
}

void setDeviceTransfer(IDeviceTransfer* transfer)
{
    installedTransfer() = transfer;
}

} // namespace gui
