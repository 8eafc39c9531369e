#pragma once

#include <cstdint>

#include "fennick.h"
#include "transport.h"

namespace fennick {

// The five Modbus functions the library speaks, over one connection's
// transport: builds each request, runs the transaction and checks that the
// reply answers it (same slave address, same function, the declared length).
class ModbusMaster {
public:
    explicit ModbusMaster(Transport& transport) : transport_(transport) {}

    int readCoil(int slave, int address, std::uint8_t* value);
    int writeCoil(int slave, int address, int value);
    int readHoldingRegisters(int slave, int address, int count, std::uint16_t* values);
    int writeHoldingRegisters(int slave, int address, int count, const std::uint16_t* values);
    int reportSlaveId(int slave, ModbusSlaveIdInfo* info);

private:
    // Puts slave, function and a 16-bit address into the request.
    void beginRequest(int slave, std::uint8_t function, int address);
    // Runs the transaction and the checks every reply shares: the transport's
    // code, 1005 for a reply from another slave, the code of an exception reply
    // (1005 for code 0), else 0.
    int exchange(int requestLength, int expectedLength, int& received);

    Transport& transport_;
};

} // namespace fennick
