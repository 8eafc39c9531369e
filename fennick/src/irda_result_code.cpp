/*
 * Maps errno values to the library's result codes in a single switch; a value without a case, such
 * as ENOMEM, becomes the general socket error.
 */
#include "irda_result_code.h"

#include <cerrno>

#include "fennick.h"

namespace fennick {

int irdaResultCode(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return FENNICK_OK;
    case EMSGSIZE:
        return FENNICK_IRDA_MESSAGE_TOO_LARGE;
    case ENETDOWN:
        return FENNICK_IRDA_NETWORK_DOWN;
    case ENETRESET:
        return FENNICK_IRDA_CONNECTION_BROKEN;
    case ECONNABORTED:
        return FENNICK_IRDA_CONNECTION_ABORTED;
    // A send on a link the peer has closed fails with EPIPE, so it shares the code of a reset.
    case ECONNRESET:
    case EPIPE:
        return FENNICK_IRDA_CONNECTION_RESET;
    case ENOTCONN:
        return FENNICK_IRDA_NOT_CONNECTED;
    case ESHUTDOWN:
        return FENNICK_IRDA_SHUT_DOWN;
    case ETIMEDOUT:
        return FENNICK_IRDA_TIMED_OUT;
    default:
        return FENNICK_IRDA_SOCKET_ERROR;
    }
}

} // namespace fennick
