#include "transport_fixture.h"

#include <thread>
#include <utility>

#include "memory_settings_store.h"
#include "modbus_transport.h"
#include "parameter_read_response.h"
#include "parameter_write_response.h"
#include "receiver_registry.h"
#include "settings_store.h"
#include "wait_until.h"

namespace calvora::test {

RecordingReceiver::RecordingReceiver() : m_handle(comm::CReceiverRegistry::instance().registerReceiver(this)) {}

RecordingReceiver::~RecordingReceiver()
{
    comm::CReceiverRegistry::instance().unregisterReceiver(m_handle);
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
        ADD_FAILURE() << "unexpected message";
        return;
    }
    if (pPassCounter != nullptr)
        record.deliveryPass = *pPassCounter;
    received.push_back(record);
    if (onReceive)
        onReceive(record);
}

comm::CModbusParameterReadRequestItem readItem(comm::ReceiverHandle handle, int parameterNumber,
                                               std::int32_t registerNumber, int dataType, int device)
{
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
    m_pSim = std::make_unique<MeterSimulator>();
    m_pSim->exportAsComPort(kComPort);
    auto store = std::make_shared<gui::CMemorySettingsStore>();
    store->writeProfileInt("Pirnet Settings", "ComPort", kComPort);
    store->writeProfileInt("Pirnet Settings", "TimeOut", kTimeOutMs);
    store->writeProfileInt("Pirnet Settings", "SilentPeriod", 0);
    gui::setSettingsStore(store);
    m_pUi = std::make_shared<FakeUiThread>();
    m_pManager = std::make_unique<comm::CDriverManager>(m_pUi);
    m_parking.pPassCounter = &m_passes;
}

void TransportFixture::TearDown()
{
    m_pManager.reset();
    gui::setSettingsStore(nullptr);
    m_pSim.reset();
}

void TransportFixture::waitForPass(std::chrono::milliseconds timeout)
{
    ASSERT_TRUE(m_pUi->waitForPending(1, timeout)) << "the worker never reported a pass";
}

void TransportFixture::pumpPass()
{
    ++m_passes;
    ASSERT_TRUE(m_pUi->pumpOne()) << "no pass was waiting";
}

void TransportFixture::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    ASSERT_TRUE(m_pUi->pumpUntil(done, timeout, [this] { ++m_passes; })) << "the transfers did not finish in time";
}

void TransportFixture::parkWorker()
{
    m_pSim->setHolding(1, 0, {1});
    transport().queueReadRequest(readItem(m_parking.handle(), 9999, holdingRegister(0), 6));
    waitForPass();
    m_pSim->clearLog();
}

void TransportFixture::waitForFirstRequest(std::chrono::milliseconds timeout)
{
    ASSERT_TRUE(calvora::test::waitUntil([&] { return !m_pSim->requestLog().empty(); }, timeout))
        << "the meter saw no request";
}

std::vector<int> TransportFixture::loggedFunctions()
{
    std::vector<int> functions;
    for (const auto& request : m_pSim->requestLog())
        functions.push_back(request.function);
    return functions;
}

} // namespace calvora::test
