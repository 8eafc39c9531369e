/*
 * Gives the transport tests a receiver that keeps a flat record of each response, builders for
 * request items, and the steps of a simulated set-up. A test queues items, the worker exchanges
 * them with the simulated meter, and its responses reach the receivers only when the test pumps
 * the user-interface thread. Pumps made through the fixture are counted in passes_, which dates
 * the records of receivers pointed at it.
 */
#include "transport_fixture.h"

#include <thread>
#include <utility>

#include "modbus_transport.h"
#include "parameter_read_response.h"
#include "parameter_write_response.h"
#include "receiver_registry.h"
#include "settings_store.h"
#include "simulated_port.h"
#include "wait_until.h"

namespace calvora::test {

RecordingReceiver::RecordingReceiver() : handle_(comm::CReceiverRegistry::instance().registerReceiver(this)) {}

RecordingReceiver::~RecordingReceiver()
{
    comm::CReceiverRegistry::instance().unregisterReceiver(handle_);
}

void RecordingReceiver::receive(const gui::IMessage& message)
{
    ReceivedResponse record;
    if (const auto* read = dynamic_cast<const comm::CParameterReadResponse*>(&message)) {
        record.isRead = true;
        record.parameterNumber = read->getParameterNumber();
        record.success = read->succeeded();
        record.valueText = read->getValueText();
        record.errorText = read->getErrorText();
    } else if (const auto* write = dynamic_cast<const comm::CParameterWriteResponse*>(&message)) {
        record.parameterNumber = write->getParameterNumber();
        record.success = write->succeeded();
        record.valueText = write->getValueText();
        record.errorText = write->getErrorText();
        record.resultCode = write->getResultCode();
    } else {
        // Fails the test but stores nothing, so the size of received counts only read and write
        // responses.
        ADD_FAILURE() << "unexpected message";
        return;
    }
    if (pPassCounter != nullptr)
        record.deliveryPass = *pPassCounter;
    // Stored before the callback runs, so a callback that throws still leaves its record behind.
    received.push_back(record);
    if (onReceive)
        onReceive(record);
}

comm::CModbusParameterReadRequestItem readItem(comm::ReceiverHandle handle, int parameterNumber,
                                               std::int32_t registerNumber, int dataType, int device)
{
    // The data-type cases call 11, 14 and 18 string, date and settling_date; these pass 1 as the
    // third argument, while type 6, for example, passes 0.
    const bool text = dataType == 11 || dataType == 14 || dataType == 18;
    return comm::CModbusParameterReadRequestItem("\\root\\Project\\Meter", static_cast<std::uint8_t>(device),
                                                 text ? 1 : 0, parameterNumber, registerNumber, 1, handle, 0, dataType);
}

comm::CModbusParameterWriteRequestItem writeItem(comm::ReceiverHandle handle, int parameterNumber,
                                                 std::int32_t registerNumber, int dataType, std::int64_t value,
                                                 std::string valueText, int device)
{
    return comm::CModbusParameterWriteRequestItem("\\root\\Project\\Meter", static_cast<std::uint8_t>(device),
                                                  static_cast<std::uint16_t>(registerNumber), parameterNumber, 1, 0,
                                                  handle, dataType, value, std::move(valueText));
}

void TransportFixture::SetUp()
{
    sim_ = std::make_unique<MeterSimulator>();
    installSimulatedPort(*sim_, {.comPort = kComPort, .timeOutMs = kTimeOutMs});
    ui_ = std::make_shared<FakeUiThread>();
    manager_ = std::make_unique<comm::CDriverManager>(ui_);
    parking_.pPassCounter = &passes_;
}

void TransportFixture::TearDown()
{
    // The manager goes first because its worker may still be in a transaction with the simulator.
    // A test that has already deleted the manager is fine: the reset then does nothing.
    manager_.reset();
    gui::setSettingsStore(nullptr);
    sim_.reset();
}

void TransportFixture::waitForPass(std::chrono::milliseconds timeout)
{
    // A failed ASSERT leaves only this helper; the calling test runs on unless it checks for fatal
    // failures.
    ASSERT_TRUE(ui_->waitForPending(1, timeout)) << "the worker never reported a pass";
}

void TransportFixture::pumpPass()
{
    // Counted before the pump, so responses delivered by the first pump carry 1, not 0.
    ++passes_;
    ASSERT_TRUE(ui_->pumpOne()) << "no pass was waiting";
}

void TransportFixture::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    ASSERT_TRUE(ui_->pumpUntil(done, timeout, [this] { ++passes_; })) << "the transfers did not finish in time";
}

void TransportFixture::parkWorker()
{
    // Overwrites holding register 0 with 1, so a test that needs another value there must set it
    // after parking.
    sim_->setHolding(1, 0, {1});
    transport().queueReadRequest(readItem(parking_.handle(), 9999, holdingRegister(0), 6));
    waitForPass();
    // Cleared only once the parking read is done, which keeps that read out of loggedFunctions.
    sim_->clearLog();
}

void TransportFixture::waitForFirstRequest(std::chrono::milliseconds timeout)
{
    ASSERT_TRUE(calvora::test::waitUntil([&] { return !sim_->requestLog().empty(); }, timeout))
        << "the meter saw no request";
}

std::vector<int> TransportFixture::loggedFunctions()
{
    std::vector<int> functions;
    for (const auto& request : sim_->requestLog())
        functions.push_back(request.function);
    return functions;
}

} // namespace calvora::test
