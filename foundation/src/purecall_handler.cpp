/*
 * Throws the int 0, which a handler for std::exception does not catch.
 */
#include "purecall_handler.h"

void purecallHandler()
{
    throw 0;
}
