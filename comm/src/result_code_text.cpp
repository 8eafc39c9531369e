/*
 * Turns a result code of the Modbus library into one line of English text. A switch picks a fixed
 * text and the public function appends the newline.
 */
#include "result_code_text.h"

#include <string_view>

namespace comm {

namespace {

// The views point to string literals, so they stay valid after the return.
std::string_view textOf(int resultCode)
{
    switch (resultCode) {
    case -1:
        return "Invalid connection id";
    case 0:
        return "No error";
    case 1:
        return "Illegal function exception";
    case 2:
        return "Illegal data address exception";
    case 3:
        return "Illegal data value exception";
    case 4:
        return "Device failure exception";
    case 5:
        return "Acknowledge exception";
    case 6:
        return "Slave device busy exception";
    // The library also gives 1000 for a transaction that was stopped, so this text does not prove
    // that the meter was silent.
    case 1000:
        return "Time out";
    case 1001:
        return "Unsupported Modbus function";
    case 1002:
        return "Checksum error";
    case 1003:
        return "Read error";
    case 1004:
        return "Write error";
    case 1005:
        return "Frame format error";
    case 1006:
        return "Close connection error";
    case 1100:
        return "Invalid IrDA socket";
    case 1101:
        return "Windows socket error";
    case 1102:
        return "Irda initializaton error";
    case 1103:
        return "Irda network down";
    case 1104:
        return "Irda socket not connected";
    case 1105:
        return "Irda connection broken";
    case 1106:
        return "Irda socket shut down";
    case 1107:
        return "Irda message to large";
    case 1108:
        return "The Irda circuit was terminated due to a time-out or other failure";
    case 1109:
        return "The IrDA connection has been dropped because of a network failure or because the "
               "peer system failed to respond";
    case 1110:
        return "The IrDA circuit was reset by the remote side executing a hard or abortive close";
    // Exception codes above 6 and the library's 2000 end here too.
    default:
        return {};
    }
}

} // namespace

// The newline is added even when there is no text: 2 gives "Illegal data address exception\n",
// while 7 gives just "\n". The result is therefore never empty, and a caller can't detect an
// unknown code by testing for that.
std::string resultCodeText(int resultCode)
{
    std::string text(textOf(resultCode));
    text += '\n';
    return text;
}

} // namespace comm
