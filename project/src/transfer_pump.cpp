/*
 * Holds the pump pointer that the transfers share; it is null until one is set.
 */
#include "transfer_pump.h"

namespace gui {
namespace {
ITransferPump*& installedPump()
{
    static ITransferPump* pump = nullptr;
    return pump;
}
} // namespace

ITransferPump* getTransferPump()
{
    return installedPump();
}

void setTransferPump(ITransferPump* pump)
{
    installedPump() = pump;
}

} // namespace gui
