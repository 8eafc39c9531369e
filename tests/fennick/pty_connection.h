#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fennick.h"
#include "name_from_what.h"
#include "pty_responder.h"

namespace fennick_test {

inline ModbusRtuSettings rtuSettings(int comPort, int timeoutMs = 1000, int silentPeriodMs = 2)
{
    return ModbusRtuSettings{comPort, 19200, 0, 0, timeoutMs, silentPeriodMs};
}

// A fennick connection on COM1, a pseudo-terminal whose far end is a
// RegisterSlave for unit 1 unless a test installs another handler.
class PtyConnection : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override
    {
        if (id_ > 0) {
            modbus_closeConnection(id_);
        }
    }

    // The default time-out gives one attempt 7 + 3000 / 7 ms to read a short
    // reply: a loaded machine's responder answers within it, so retries come
    // only from what a test makes the line do.
    void open(int timeoutMs = 3000, int silentPeriodMs = 2)
    {
        if (id_ > 0) {
            modbus_closeConnection(id_);
        }
        responder_.exportAsComPort(1);
        const ModbusRtuSettings settings = rtuSettings(1, timeoutMs, silentPeriodMs);
        id_ = modbus_openRtuConnection(&settings);
        ASSERT_GT(id_, 0);
    }

    // Requests as they came over the line, CRC included.
    std::vector<Bytes> frames() const
    {
        std::vector<Bytes> result;
        for (const auto& entry : responder_.log()) {
            result.push_back(entry.frame);
        }
        return result;
    }

    std::shared_ptr<RegisterSlave> slave_ = std::make_shared<RegisterSlave>(1);
    PtyResponder responder_{[slave = slave_](const Bytes& request) { return (*slave)(request); }};
    int id_ = -1;
};

} // namespace fennick_test
