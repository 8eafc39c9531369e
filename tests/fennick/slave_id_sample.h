/*
 * Pairs the fields that make a simulated meter answer Report Slave ID with the checks of the
 * record read from that answer. A test gives the first function's map to the simulator, makes the
 * request and passes the record to the second, so a value changed in one must be changed in the
 * other.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fennick.h"

namespace fennick_test {

// The named Report Slave ID fields of a sample meter, as the simulator takes them.
inline std::map<std::string, std::string> sampleSlaveIdFields()
{
    // The first text has 12 characters and the option text 11, so both fill their fields; "SN
    // 000042" has 9 and leaves 3 to be padded.
    return {{"first_byte", "0x11"},
            {"second_byte", "0x22"},
            {"product_code", "0x4D"},
            {"three_bytes", "1,2,3"},
            {"first_device_text", "CALV-FLOW-01"},
            {"second_device_text", "SN 000042"},
            {"device_version_major", "3"},
            {"device_version_minor", "14"},
            {"option_module_text", "HART MODULE"},
            {"option_module_code", "0x21"},
            {"option_version_major", "1"},
            {"option_version_minor", "7"}};
}

// The record filled from the sample meter's reply.
inline void expectSampleSlaveId(const ModbusSlaveIdInfo& info)
{
    EXPECT_EQ(info.firstByte, 0x11);
    EXPECT_EQ(info.secondByte, 0x22);
    EXPECT_EQ(info.productCode, 0x4D);
    EXPECT_EQ(info.deviceVersionMajor, 3);
    EXPECT_EQ(info.deviceVersionMinor, 14);
    EXPECT_EQ(info.optionModuleCode, 0x21);
    EXPECT_EQ(info.optionVersionMajor, 1);
    EXPECT_EQ(info.optionVersionMinor, 7);
    EXPECT_EQ(info.threeBytes[0], 1);
    EXPECT_EQ(info.threeBytes[1], 2);
    EXPECT_EQ(info.threeBytes[2], 3);
    EXPECT_EQ(std::string(info.firstDeviceText, 12), "CALV-FLOW-01") << "a text that fills its field has no NUL";
    // The explicit length keeps the three padding NULs in the comparison.
    EXPECT_EQ(std::string(info.secondDeviceText, 12), std::string("SN 000042\0\0\0", 12));
    EXPECT_EQ(std::string(info.optionModuleText, 11), std::string("HART MODULE", 11));
}

} // namespace fennick_test
