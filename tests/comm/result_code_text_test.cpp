/*
 * Fixes the text that belongs to each result code. The first test compares a table of all listed
 * codes with their texts, and the second shows that other codes give just a newline, so a caller
 * gets a line end in either case.
 */
#include "result_code_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ResultCodeText, EveryCodeHasItsExactTextAndANewline)
{
    // Holds the texts without their newline, which the comparison adds. They are matched letter by
    // letter, so a change of spelling in the program has to be made here too.
    const std::vector<std::pair<int, std::string>> table = {
        {-1, "Invalid connection id"},
        {0, "No error"},
        {1, "Illegal function exception"},
        {2, "Illegal data address exception"},
        {3, "Illegal data value exception"},
        {4, "Device failure exception"},
        {5, "Acknowledge exception"},
        {6, "Slave device busy exception"},
        {1000, "Time out"},
        {1001, "Unsupported Modbus function"},
        {1002, "Checksum error"},
        {1003, "Read error"},
        {1004, "Write error"},
        {1005, "Frame format error"},
        {1006, "Close connection error"},
        {1100, "Invalid IrDA socket"},
        {1101, "Windows socket error"},
        {1102, "Irda initializaton error"},
        {1103, "Irda network down"},
        {1104, "Irda socket not connected"},
        {1105, "Irda connection broken"},
        {1106, "Irda socket shut down"},
        {1107, "Irda message to large"},
        {1108, "The Irda circuit was terminated due to a time-out or other failure"},
        {1109, "The IrDA connection has been dropped because of a network failure or because the peer "
               "system failed to respond"},
        {1110, "The IrDA circuit was reset by the remote side executing a hard or abortive close"},
    };
    for (const auto& [code, text] : table) {
        EXPECT_EQ(comm::resultCodeText(code), text + "\n") << "code " << code;
    }
}

TEST(ResultCodeText, AnUnlistedCodeGivesTheNewlineAlone)
{
    // Mostly the neighbours of the listed ranges: -2 and 7 lie around -1..6, 999 and 1007 around
    // 1000..1006, 1099 and 1111 around 1100..1110.
    for (int code : {-2, 7, 255, 999, 1007, 1099, 1111, 2000, 10060}) {
        EXPECT_EQ(comm::resultCodeText(code), "\n") << "code " << code;
    }
}

} // namespace
