/*
 * Counts the scope objects now alive: construction adds one, destruction takes one off, and
 * depth() returns the count.
 */
#include "transfer_loop_scope.h"

namespace gui {
namespace {
int& runningLoops()
{
    static int loops = 0;
    return loops;
}
} // namespace

CTransferLoopScope::CTransferLoopScope()
{
    ++runningLoops();
}

CTransferLoopScope::~CTransferLoopScope()
{
    --runningLoops();
}

int CTransferLoopScope::depth()
{
    return runningLoops();
}

} // namespace gui
