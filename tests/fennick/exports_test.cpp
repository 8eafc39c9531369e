/*
 * Checks the built library and its public header against one list of function names. The first
 * test lists the library's dynamic symbols with nm and compares names and symbol types as whole
 * sets. The second compares the size of the list with the count that the C side returns, and the
 * third pins the sizes and offsets of the records callers share with the library. An export that
 * is added or removed has to be changed both in the set here and in the C file's array, or one of
 * the first two tests fails.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "fennick.h"

// Declared by hand because the definition is a C function with no header of its own; name, linkage
// and signature have to stay the same on both sides.
extern "C" int fennick_header_c_check(void);

namespace {

// Every function of both families, as the program and older tools import them.
const std::set<std::string> kExpectedExports = {"modbus_getIrdaDeviceList",
                                                "modbus_getIrdaMediumDirectory",
                                                "modbus_openIrdaConnection",
                                                "modbus_openRtuConnection",
                                                "modbus_setComPortPath",
                                                "modbus_closeConnection",
                                                "modbus_stopTransaction",
                                                "modbus_readCoil",
                                                "modbus_writeCoil",
                                                "modbus_readHoldingRegisters",
                                                "modbus_writeHoldingRegisters",
                                                "modbus_reportSlaveId",
                                                "modbus_readInt32",
                                                "modbus_readUInt32",
                                                "modbus_writeInt32",
                                                "modbus_writeUInt32",
                                                "modbus_readUInt8",
                                                "modbus_writeUInt8",
                                                "modbus_readUInt16",
                                                "modbus_writeUInt16",
                                                "modbus_readFloat32",
                                                "modbus_writeFloat32",
                                                "modbus_readFloat64",
                                                "modbus_writeFloat64",
                                                "modbus_readString",
                                                "modbus_writeString",
                                                "modbus_readTotalType",
                                                "modbus_writeTotalType",
                                                "modbus_readDate",
                                                "modbus_writeDate",
                                                "_modbus_readCoil",
                                                "_modbus_writeCoil",
                                                "_modbus_readInt32",
                                                "_modbus_writeInt32",
                                                "_modbus_readUInt8",
                                                "_modbus_writeUInt8",
                                                "_modbus_readUInt16",
                                                "_modbus_writeUInt16",
                                                "_modbus_readFloat32",
                                                "_modbus_writeFloat32",
                                                "_modbus_readString",
                                                "_modbus_writeString",
                                                "_modbus_readTotalType",
                                                "_modbus_writeTotalType",
                                                "_modbus_readDate",
                                                "_modbus_writeDate",
                                                "_modbus_readUInt32",
                                                "_modbus_readHoldingRegisters",
                                                "_modbus_regsToUInt32",
                                                "_modbus_regsToTotalType"};

// Runs nm through a shell and returns the symbol names; the type letters are added to `types`,
// which is not cleared first. If nm itself fails, the pipe just gives no usable lines and the
// result is empty, which the comparison with the expected set then reports.
std::set<std::string> definedDynamicSymbols(const std::string& library, std::set<std::string>& types)
{
    std::set<std::string> names;
    // -D reads the dynamic symbol table and --defined-only leaves out what the library merely
    // imports. The quotes keep a path with spaces together as one shell word, so the path itself
    // must not contain a single quote.
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return names;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64] = {};
        char type[8] = {};
        char name[900] = {};
        // Each width is one less than its array, leaving room for the terminator. A line such as
        // "0000000000001139 T modbus_readCoil" fills all three fields; a line with fewer fields is
        // skipped.
        if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3) {
            names.insert(name);
            types.insert(type);
        }
    }
    ::pclose(pipe);
    return names;
}

TEST(Exports, LibraryExportsExactlyTheFunctionsOfBothFamilies)
{
    std::set<std::string> types;
    const std::set<std::string> exported = definedDynamicSymbols(FENNICK_LIBRARY_PATH, types);
    // Equality works in both directions: a function that is no longer exported fails here, and so
    // does a helper that became visible by accident.
    EXPECT_EQ(exported, kExpectedExports);
    // nm prints T for a global symbol in the code section. An exported variable would add a letter
    // such as D or B to the set, and a weak function would add W.
    EXPECT_EQ(types, std::set<std::string>{"T"}) << "only functions are exported";
}

TEST(Exports, HeaderCompilesAsCAndNamesEveryExport)
{
    // Just the two counts are compared, 50 on each side; the cast avoids comparing a signed with
    // an unsigned number.
    EXPECT_EQ(fennick_header_c_check(), static_cast<int>(kExpectedExports.size()));
}

TEST(Exports, RecordLayoutsMatchThePacking)
{
    EXPECT_EQ(sizeof(ModbusRtuSettings), 6 * sizeof(int32_t));
    // The sum is 47. A record's size is a multiple of its alignment, so an odd size like this is
    // possible only when the record is packed to single bytes.
    EXPECT_EQ(sizeof(ModbusSlaveIdInfo), 8U + 12U + 3U + 12U + 12U);
    EXPECT_EQ(offsetof(ModbusSlaveIdInfo, optionModuleText), 8U);
    EXPECT_EQ(offsetof(ModbusSlaveIdInfo, threeBytes), 20U);
    // Follows from the three bytes at offset 20: 20 + 3 = 23, and the next text starts 12 bytes
    // later at 35.
    EXPECT_EQ(offsetof(ModbusSlaveIdInfo, firstDeviceText), 23U);
    EXPECT_EQ(offsetof(ModbusSlaveIdInfo, secondDeviceText), 35U);
    // The infrared device list: a 32-bit count, then entries of 29 bytes that
    // start with the device id.
    EXPECT_EQ(sizeof(ModbusIrdaDeviceInfo), 29U);
    EXPECT_EQ(offsetof(ModbusIrdaDeviceInfo, deviceId), 0U);
    EXPECT_EQ(offsetof(ModbusIrdaDeviceList, device), 4U);
    // Nine entries take 4 + 9 * 29 = 265 bytes and fit; a tenth would need 294 and overrun such a
    // buffer.
    EXPECT_LE(sizeof(ModbusIrdaDeviceList), 290U) << "a caller's buffer of 290 bytes holds the list";
}

} // namespace
