/*
 * Keeps a single receiver pointer for the whole program, null until set; setting another replaces
 * it without deleting the old one.
 */
#include "shown_grid_receiver.h"

namespace gui {
namespace {
comm::CMessageReceiver*& shownReceiver()
{
    static comm::CMessageReceiver* receiver = nullptr;
    return receiver;
}
} // namespace

comm::CMessageReceiver* getShownGridReceiver()
{
    return shownReceiver();
}

void setShownGridReceiver(comm::CMessageReceiver* receiver)
{
    shownReceiver() = receiver;
}

} // namespace gui
