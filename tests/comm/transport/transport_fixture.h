#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver_manager.h"
#include "fake_ui_thread.h"
#include "message_receiver.h"
#include "meter_simulator.h"
#include "modbus_parameter_read_request_item.h"
#include "modbus_parameter_write_request_item.h"
#include "receiver_handle.h"

namespace calvora::test {

/// One response as a receiver saw it.
struct ReceivedResponse {
    bool isRead = false;
    int parameterNumber = 0;
    bool success = false;
    std::string valueText;
    std::string errorText;
    int resultCode = 0;   // write responses only
    int deliveryPass = 0; // which pump of the user-interface thread delivered it
};

/// A receiver registered under its own handle that keeps what it receives.
/// Runs on the test thread, which plays the user-interface thread.
class RecordingReceiver : public comm::CMessageReceiver {
public:
    RecordingReceiver();
    ~RecordingReceiver() override;
    RecordingReceiver(const RecordingReceiver&) = delete;
    RecordingReceiver& operator=(const RecordingReceiver&) = delete;

    void receive(const gui::IMessage& message) override;
    comm::ReceiverHandle handle() const { return handle_; }

    std::vector<ReceivedResponse> received;
    /// Runs after each response is recorded (from inside receive).
    std::function<void(const ReceivedResponse&)> onReceive;
    /// The pump count the fixture updates, copied into each record.
    const int* pPassCounter = nullptr;

private:
    comm::ReceiverHandle handle_;
};

/// Test data: register numbers as the program writes them.
constexpr std::int32_t holdingRegister(int wireAddress)
{
    return 400001 + wireAddress;
}
constexpr std::int32_t coilRegister(int wireAddress)
{
    return wireAddress + 1;
}

comm::CModbusParameterReadRequestItem readItem(comm::ReceiverHandle handle, int parameterNumber,
                                               std::int32_t registerNumber, int dataType, int device = 1);
comm::CModbusParameterWriteRequestItem writeItem(comm::ReceiverHandle handle, int parameterNumber,
                                                 std::int32_t registerNumber, int dataType, std::int64_t value,
                                                 std::string valueText = {}, int device = 1);

/// A simulated meter on a pseudo-terminal that serves as COM port kComPort,
/// a hand-pumped user-interface thread and the program's two drivers.
class TransportFixture : public ::testing::Test {
protected:
    static constexpr int kComPort = 7;
    /// The library waits for a reply for (reply bytes) ms + kTimeOutMs / (reply
    /// bytes) before it sends the request again within the same transaction; a
    /// simulator slowed by a loaded machine must stay well inside that, or the
    /// meter sees a request twice and a late reply can answer the next request.
    static constexpr int kTimeOutMs = 1000;

    void SetUp() override;
    void TearDown() override;

    comm::CModbusRtuDriver& driver() { return manager_->getRtuDriver(); }
    comm::CModbusTransport& transport() { return driver().getTransport(); }

    /// Waits until the worker waits for the user-interface thread.
    void waitForPass(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// Lets the user-interface thread run the worker's waiting notification.
    void pumpPass();
    /// Pumps passes until done() holds; fails the test on time-out.
    void pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    /// Queues one read for the parking receiver and waits until the worker has
    /// performed it and waits for the user-interface thread: what is queued now
    /// is taken only after pumpPass.
    void parkWorker();
    /// Waits until the meter has seen a request; fails the test on time-out.
    void waitForFirstRequest(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// The function codes the meter saw since the last clearLog.
    std::vector<int> loggedFunctions();

    std::unique_ptr<MeterSimulator> sim_;
    std::shared_ptr<FakeUiThread> ui_;
    std::unique_ptr<comm::CDriverManager> manager_;
    RecordingReceiver parking_;
    int passes_ = 0;
};

} // namespace calvora::test
