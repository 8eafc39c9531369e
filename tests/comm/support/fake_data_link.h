#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "modbus_data_link.h"
#include "modbus_driver.h"
#include "modbus_transport.h"

namespace comm {
class IUiThread;
}

namespace calvora::test {

/// A data link without a line: every transfer returns the next scripted
/// result code (then the default code), and the link records what it was asked
/// to do. The transfers a test needs are 16-bit reads and writes and the
/// identification; the worker may call them on its own thread.
class FakeDataLink : public comm::CModbusDataLink {
public:
    /// What happened on the link, in order: "open", "transfer", "identify".
    std::vector<std::string> events() const;
    int transfers() const;
    int opens() const;

    /// The codes the next transfers return, first to last; then defaultCode.
    void script(std::deque<int> codes, int defaultCode);
    /// The value a successful 16-bit read gives.
    void setReadValue(std::uint16_t value);
    /// Whether an open succeeds.
    void setOpenSucceeds(bool succeeds);
    /// The next transfer blocks on entry until openGate (waitForBlocked tells
    /// when it does).
    void closeGate();
    void openGate();
    /// Waits until a transfer is blocked at the closed gate; false after 10 s.
    bool waitForBlocked();

    using comm::CModbusDataLink::open;
    void open(std::stop_token stop) override;
    int readUInt16(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint16_t& value) override;
    int writeUInt16(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint16_t value) override;
    int getDeviceIdentification(std::uint8_t deviceAddress, std::string& text) override;

private:
    int transfer();
    void record(const char* event);

    mutable std::mutex mutex_;
    std::condition_variable gateChanged_;
    std::vector<std::string> events_;
    std::deque<int> codes_;
    int defaultCode_ = 0;
    std::uint16_t readValue_ = 0;
    bool openSucceeds_ = true;
    bool gateClosed_ = false;
    bool blocked_ = false;
};

/// A transport over a FakeDataLink, with the driver id 0.
class FakeTransport : public comm::CModbusTransport {
public:
    FakeTransport(comm::CModbusDriver& driver, comm::IUiThread& uiThread, std::unique_ptr<FakeDataLink> link);
    int getDriverId() const override { return 0; }
};

/// A driver whose transport talks to a FakeDataLink. Needs a settings store
/// (gui::setSettingsStore) like every driver.
class FakeDriver : public comm::CModbusDriver {
public:
    explicit FakeDriver(comm::IUiThread& uiThread);
    ~FakeDriver() override;
    int getDriverId() const override { return 0; }

    FakeDataLink& link() { return *link_; }
    using comm::CModbusDriver::responseMutex;

private:
    FakeDataLink* link_;
};

} // namespace calvora::test
