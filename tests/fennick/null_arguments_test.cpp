// A NULL pointer argument never crashes the library: every export answers it
// with its documented code, tests the connection id first, and sends nothing.
#include <functional>
#include <ostream>

#include "pty_connection.h"

namespace fennick_test {
namespace {

// A call with one pointer missing and the code it must give. Rows are data, so another export is
// covered by adding a row to a table, and the tests below supply the id.
struct NullArgument {
    // Also becomes the test name through NameFromWhat, so two rows of a table must not differ only
    // in punctuation: googletest requires unique names. "_readCoil value" and "readCoil value"
    // stay apart as _readCoil_value and readCoil_value.
    const char* what;
    std::function<int32_t(int32_t id)> call;
    int32_t expected; // on an open connection
};

// googletest finds this by argument-dependent lookup, so it has to live in the namespace of
// NullArgument; without it a failure would print the row as raw bytes.
void PrintTo(const NullArgument& row, std::ostream* out)
{
    *out << row.what;
}

// A valid target for rows where the other pointer is NULL. At namespace scope the captureless
// lambdas can reach it.
double f64;

// Reads expect the read error and writes the write error. The rows with a count or length of 0
// show that the pointer is refused even when nothing would be stored through it.
const NullArgument kTransfers[] = {
    {"readCoil value", [](int32_t id) { return modbus_readCoil(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"readHoldingRegisters values", [](int32_t id) { return modbus_readHoldingRegisters(id, 1, 0, 1, nullptr); },
     FENNICK_READ_ERROR},
    {"readHoldingRegisters values of none",
     [](int32_t id) { return modbus_readHoldingRegisters(id, 1, 0, 0, nullptr); }, FENNICK_READ_ERROR},
    {"writeHoldingRegisters values", [](int32_t id) { return modbus_writeHoldingRegisters(id, 1, 0, 2, nullptr); },
     FENNICK_WRITE_ERROR},
    {"reportSlaveId record", [](int32_t id) { return modbus_reportSlaveId(id, 1, nullptr); }, FENNICK_READ_ERROR},
    {"readInt32 value", [](int32_t id) { return modbus_readInt32(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"readUInt32 value", [](int32_t id) { return modbus_readUInt32(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"readUInt8 value", [](int32_t id) { return modbus_readUInt8(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"readUInt16 value", [](int32_t id) { return modbus_readUInt16(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"readFloat32 value", [](int32_t id) { return modbus_readFloat32(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"readFloat64 value", [](int32_t id) { return modbus_readFloat64(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"readString text", [](int32_t id) { return modbus_readString(id, 1, 0, nullptr, 10); }, FENNICK_READ_ERROR},
    {"readString text of length 0", [](int32_t id) { return modbus_readString(id, 1, 0, nullptr, 0); },
     FENNICK_READ_ERROR},
    {"writeString text", [](int32_t id) { return modbus_writeString(id, 1, 0, nullptr); }, FENNICK_WRITE_ERROR},
    {"readTotalType value", [](int32_t id) { return modbus_readTotalType(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"readDate text", [](int32_t id) { return modbus_readDate(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"writeDate text", [](int32_t id) { return modbus_writeDate(id, 1, 0, nullptr); }, FENNICK_WRITE_ERROR},
    {"_readCoil value", [](int32_t id) { return _modbus_readCoil(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"_readInt32 value", [](int32_t id) { return _modbus_readInt32(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"_readUInt8 value", [](int32_t id) { return _modbus_readUInt8(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"_readUInt16 value", [](int32_t id) { return _modbus_readUInt16(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"_readFloat32 value", [](int32_t id) { return _modbus_readFloat32(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"_readString text", [](int32_t id) { return _modbus_readString(id, 1, 0, nullptr, 20); }, FENNICK_READ_ERROR},
    {"_writeString text", [](int32_t id) { return _modbus_writeString(id, 1, 0, nullptr); }, FENNICK_WRITE_ERROR},
    {"_readTotalType value", [](int32_t id) { return _modbus_readTotalType(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"_readDate text", [](int32_t id) { return _modbus_readDate(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"_writeDate text", [](int32_t id) { return _modbus_writeDate(id, 1, 0, nullptr); }, FENNICK_WRITE_ERROR},
    {"_readUInt32 value", [](int32_t id) { return _modbus_readUInt32(id, 1, 0, nullptr); }, FENNICK_READ_ERROR},
    {"_readHoldingRegisters values", [](int32_t id) { return _modbus_readHoldingRegisters(id, 1, 0, 2, nullptr); },
     FENNICK_READ_ERROR},
};

// WithParamInterface rather than TestWithParam, because PtyConnection already brings in
// ::testing::Test, and a second copy of that base would be ambiguous.
class NullArgumentOfATransfer : public PtyConnection, public ::testing::WithParamInterface<NullArgument> {};

TEST_P(NullArgumentOfATransfer, GivesItsCodeWithoutATransferAndTheIdIsTestedFirst)
{
    EXPECT_EQ(GetParam().call(id_), GetParam().expected);
    // The pointer is NULL here too, so two arguments are at fault at once and the code tells which
    // is tested first.
    EXPECT_EQ(GetParam().call(id_ + 1), FENNICK_INVALID_CONNECTION) << "an id that is not open";
    EXPECT_EQ(GetParam().call(0), FENNICK_INVALID_CONNECTION);
    // Has to come before the read below, which puts a frame of its own in the log.
    EXPECT_TRUE(frames().empty()) << "nothing went out";
    // The connection still works.
    slave_->setRegister(3, 0x0303);
    uint16_t value = 0;
    EXPECT_EQ(modbus_readUInt16(id_, 1, 3, &value), FENNICK_OK);
    EXPECT_EQ(value, 0x0303);
}

INSTANTIATE_TEST_SUITE_P(Exports, NullArgumentOfATransfer, ::testing::ValuesIn(kTransfers), NameFromWhat());

// One 16-bit register per element, high word first: 0 and 12 make the whole part 12, and
// 0x1DCD6500 is 500000000 billionths, so the total is 12.5.
const int32_t kRegisters[4] = {0, 12, 0x1DCD, 0x6500};

// None of these calls uses the id it is given. The two conversions appear twice, once for each
// pointer, with the other one valid.
const NullArgument kOthers[] = {
    {"openRtuConnection settings", [](int32_t) { return modbus_openRtuConnection(nullptr); },
     FENNICK_INVALID_CONNECTION},
    {"getIrdaDeviceList list", [](int32_t) { return modbus_getIrdaDeviceList(nullptr, 0, 0); },
     FENNICK_IRDA_SOCKET_ERROR},
    {"openIrdaConnection list", [](int32_t) { return modbus_openIrdaConnection(nullptr, 0); },
     FENNICK_INVALID_CONNECTION},
    {"regsToUInt32 registers", [](int32_t) { return _modbus_regsToUInt32(nullptr, &f64); }, FENNICK_READ_ERROR},
    {"regsToUInt32 value", [](int32_t) { return _modbus_regsToUInt32(kRegisters, nullptr); }, FENNICK_READ_ERROR},
    {"regsToTotalType registers", [](int32_t) { return _modbus_regsToTotalType(nullptr, &f64); }, FENNICK_READ_ERROR},
    {"regsToTotalType value", [](int32_t) { return _modbus_regsToTotalType(kRegisters, nullptr); }, FENNICK_READ_ERROR},
};

class NullArgumentWithoutId : public ::testing::TestWithParam<NullArgument> {};

TEST_P(NullArgumentWithoutId, GivesItsCode)
{
    // The medium is named, so that the list is what is missing.
    ::setenv("FENNICK_IRDA_DIR", ::testing::TempDir().c_str(), 1);
    // EXPECT rather than ASSERT, so that a failure still reaches the unsetenv; the variable is
    // process-wide and would otherwise stay set for later tests.
    EXPECT_EQ(GetParam().call(0), GetParam().expected);
    ::unsetenv("FENNICK_IRDA_DIR");
}

INSTANTIATE_TEST_SUITE_P(Exports, NullArgumentWithoutId, ::testing::ValuesIn(kOthers), NameFromWhat());

TEST(NullArgumentWithoutId, ConversionsStillWorkWithBothPointers)
{
    double value = 0;
    EXPECT_EQ(_modbus_regsToTotalType(kRegisters, &value), FENNICK_OK);
    EXPECT_DOUBLE_EQ(value, 12.5);
    // High word first: 0x1234 * 65536 + 0x5678 = 305397760 + 22136 = 305419896, which a double
    // holds exactly.
    const int32_t words[2] = {0x1234, 0x5678};
    EXPECT_EQ(_modbus_regsToUInt32(words, &value), FENNICK_OK);
    EXPECT_DOUBLE_EQ(value, 305419896.0);
}

} // namespace
} // namespace fennick_test
