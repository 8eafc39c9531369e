#include "modbus_driver.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include "application_locale.h"
#include "modbus_transport.h"
#include "number_text.h"
#include "observer.h"
#include "parameter.h"
#include "property_settling_date_value.h"
#include "receiver_registry.h"
#include "scaled_integer_steps.h"
#include "settings_store.h"
#include "setup_parameter.h"
#include "string_ids.h"
#include "string_table.h"
#include "typed_value_check.h"

namespace comm {

namespace {

const char* const kSettingsSection = "Modbus Driver";
const char* const kScanRangeLowKey = "Scan Range Low";
const char* const kScanRangeHighKey = "Scan Range High";
constexpr int kDefaultScanRangeLow = 1;
constexpr int kDefaultScanRangeHigh = 10;

/// Data types whose values travel as text: 9, strings, dates, settling dates.
bool travelsAsText(int dataType)
{
    return dataType == 9 || dataType == 11 || dataType == 14 || dataType == 18;
}

/// The text a write sends, or why it must not be sent.
struct SentText {
    std::string text;
    std::string refusal;
};

/// A settling date ("15. June") goes to the meter as the date of its day,
/// converted here so that the worker sends it as it sends any date; one
/// whose text names no day of the year is refused, never sent as some
/// other day. Other values send their text.
SentText sentValueText(int dataType, std::string text, const std::string& id)
{
    if (dataType != gui::CParameter::kSettlingDate)
        return {std::move(text), {}};
    if (!gui::readTypedSettlingDate(text).verdict.accepted)
        return {{}, formatResourceString(gui::str::kSettlingDateNotSent, {id})};
    return {gui::dateFromText(text), {}};
}

/// The number after the first point of an "ID" text, 0 when there is none.
std::int32_t subIndexOf(const std::string& id)
{
    const auto point = id.find('.');
    if (point == std::string::npos)
        return 0;
    return gui::textToInt(id.substr(point + 1));
}

} // namespace

CModbusDriver::CModbusDriver()
    : ownHandle_(CReceiverRegistry::instance().registerReceiver(this)),
      scan_(ownHandle_, CNetworkScan::DriverPort{
                            [this](const CModbusParameterReadRequestItem& item) { transport_->queueReadRequest(item); },
                            [this] { cancelRequests(ownHandle_); },
                            [this](ReceiverHandle handle) { cancelRequests(handle); },
                            [this] { transport_->closeLink(); },
                            [this] { return portFailure(); },
                        })
{
    const auto settings = gui::settingsStore();
    int low = settings->getProfileInt(kSettingsSection, kScanRangeLowKey, kDefaultScanRangeLow);
    int high = settings->getProfileInt(kSettingsSection, kScanRangeHighKey, kDefaultScanRangeHigh);
    if (low < kLowestAddress || low > kHighestAddress)
        low = kLowestAddress;
    if (high > kHighestAddress || high < low)
        high = kHighestAddress;
    scanRangeLow_ = low;
    scanRangeHigh_ = high;
}

CModbusDriver::~CModbusDriver()
{
    // The worker must be gone before the response queues and the mutex go.
    transport_.reset();
    // A handle left behind would let a late lookup reach a destroyed driver.
    CReceiverRegistry::instance().unregisterReceiver(ownHandle_);
}

void CModbusDriver::setTransport(std::unique_ptr<CModbusTransport> transport)
{
    transport_ = std::move(transport);
}

// ---------------------------------------------------------------- requests

CModbusParameterReadRequestItem CModbusDriver::makeReadItem(std::uint8_t deviceAddress, ReceiverHandle handle,
                                                            const gui::CSetupParameter& request)
{
    gui::CParameter parameter(request.getParameter());
    const std::locale locale = gui::applicationLocale();
    const std::string id = parameter.getProperty("ID", locale).getString();
    const std::int32_t subIndex = subIndexOf(id);
    const std::int32_t registerNumber = parameter.getProperty("Modbus Register", locale).getInt();
    const auto parameterNumber = static_cast<std::int32_t>(parameter.getProperty("ID", locale).getDWord());
    const int dataType = parameter.getDataType();
    const std::int32_t textFlag = travelsAsText(dataType) ? 1 : 0;
    std::string alias = parameter.getProperty("DRIVE ALIAS", locale).getString();
    return CModbusParameterReadRequestItem(std::move(alias), deviceAddress, textFlag, parameterNumber, registerNumber,
                                           request.getSetup(), handle, subIndex, dataType);
}

CModbusParameterWriteRequestItem CModbusDriver::makeWriteItem(std::uint8_t deviceAddress, ReceiverHandle handle,
                                                              const gui::CSetupParameter& request)
{
    gui::CParameter parameter(request.getParameter());
    const std::locale locale = gui::applicationLocale();
    const std::string id = parameter.getProperty("ID", locale).getString();
    const std::int32_t subIndex = subIndexOf(id);
    const std::int32_t parameterNumber = gui::textToInt(id);
    const auto registerNumber = static_cast<std::uint16_t>(parameter.getProperty("Modbus Register", locale).getInt());
    const std::string setupName = "Setup " + std::to_string(request.getSetup());
    auto& setupProperty = parameter.getProperty(setupName, locale);
    const std::int64_t value = setupProperty.getInt64();
    const SentText sent = sentValueText(parameter.getDataType(), setupProperty.getString(), id);
    std::string alias = parameter.getProperty("DRIVE ALIAS", locale).getString();
    CModbusParameterWriteRequestItem item(
        std::move(alias), deviceAddress, registerNumber, parameterNumber, static_cast<std::uint8_t>(request.getSetup()),
        static_cast<std::uint16_t>(subIndex), handle, parameter.getDataType(), value, sent.text);
    // With a zero scale the value would send its offset as if that were
    // what it holds.
    const gui::IPropertyValue* held = setupProperty.peekValue();
    if (held != nullptr && gui::hasZeroScale(*held))
        item.setRefusal(formatResourceString(gui::str::kZeroScaleWrite, {id, gui::scaleSourceOf(*held)}));
    else if (!sent.refusal.empty())
        item.setRefusal(sent.refusal);
    return item;
}

void CModbusDriver::readParameter(std::uint8_t deviceAddress, ReceiverHandle handle,
                                  const gui::CSetupParameter& request)
{
    transport_->queueReadRequest(makeReadItem(deviceAddress, handle, request));
}

void CModbusDriver::writeParameter(std::uint8_t deviceAddress, ReceiverHandle handle,
                                   const gui::CSetupParameter& request)
{
    transport_->queueWriteRequest(makeWriteItem(deviceAddress, handle, request));
}

int CModbusDriver::readDeviceIdentification(std::uint8_t deviceAddress, ReceiverHandle handle,
                                            const gui::CSetupParameter& request, CParameterReadResponse& response,
                                            std::stop_token stop)
{
    // The item is built as for a queued read (so a request missing a property
    // fails the same way), but the identification goes to the link directly.
    (void)makeReadItem(deviceAddress, handle, request);
    return transport_->readDeviceIdentification(deviceAddress, response, std::move(stop));
}

CLinkLease::Hold CModbusDriver::leaseLink(std::chrono::milliseconds timeout)
{
    return transport_->leaseLink(timeout);
}

int CModbusDriver::getPendingReadCount(ReceiverHandle handle)
{
    return transport_->getPendingReadCount(handle);
}

int CModbusDriver::getPendingWriteCount(ReceiverHandle handle)
{
    return transport_->getPendingWriteCount(handle);
}

int CModbusDriver::cancelRequests(ReceiverHandle handle)
{
    // Under the response mutex: the worker cannot queue the response of the
    // item it performs in between, so that item is either removed here or
    // answered later, never both and never neither.
    std::lock_guard lock(responseMutex_);
    const int queued = transport_->cancelReadRequests(handle) + transport_->cancelWriteRequests(handle);
    const auto responses = std::erase_if(
        readResponses_, [handle](const auto& response) { return response.getReceiverHandle() == handle; });
    return queued + static_cast<int>(responses);
}

void CModbusDriver::cancelAllReadRequests()
{
    transport_->clearReadRequests();
}

// ---------------------------------------------------------------- responses

bool CModbusDriver::queueWriteResponse(const CParameterWriteResponse& response)
{
    std::lock_guard lock(responseMutex_);
    writeResponses_.push_back(response);
    return true;
}

bool CModbusDriver::queueReadResponse(const CParameterReadResponse& response)
{
    std::lock_guard lock(responseMutex_);
    readResponses_.push_back(response);
    return true;
}

template <class Response>
void CModbusDriver::deliver(const Response& response)
{
    CMessageReceiver* receiver = CReceiverRegistry::instance().findReceiver(response.getReceiverHandle());
    if (receiver == nullptr)
        return; // the receiver is gone: drop the response
    try {
        receiver->receive(response);
    } catch (...) {
        // One receiver's failure must not stop the delivery to the others.
    }
}

template <class Response>
void CModbusDriver::deliverQueued(std::deque<Response>& queue)
{
    for (;;) {
        // Taken out under the mutex, handed over without it: the receiver may
        // queue or cancel requests.
        std::optional<Response> response;
        {
            std::lock_guard lock(responseMutex_);
            if (queue.empty())
                return;
            response.emplace(queue.front());
            queue.pop_front();
        }
        deliver(*response);
    }
}

void CModbusDriver::dispatchResponses()
{
    deliverQueued(readResponses_);
    deliverQueued(writeResponses_);
}

// ---------------------------------------------------------------- subject

void CModbusDriver::attach(IObserver* observer)
{
    observers_.insert(observer);
}

void CModbusDriver::detach(IObserver* observer)
{
    if (observers_.erase(observer) == 0) {
        throw std::logic_error("CModbusDriver::detach() -- observer not found");
    }
}

void CModbusDriver::notify()
{
    try {
        dispatchResponses();
    } catch (...) {
    }
    // An observer may detach itself or another one while it is told: walk a
    // copy and skip those that left.
    const std::set<IObserver*> observers = observers_;
    for (IObserver* observer : observers) {
        if (observers_.count(observer) != 0)
            observer->update(*this);
    }
}

// ---------------------------------------------------------------- scan

void CModbusDriver::setScanRange(int low, int high)
{
    scanRangeLow_ = low;
    scanRangeHigh_ = high;
}

void CModbusDriver::getScanRange(int& low, int& high) const
{
    low = scanRangeLow_;
    high = scanRangeHigh_;
}

void CModbusDriver::setMessageCallback(MessageCallback showMessage)
{
    scan_.setMessageCallback(std::move(showMessage));
}

void CModbusDriver::receive(const gui::IMessage& message)
{
    // The driver receives the responses of its own scan reads.
    try {
        scan_.receive(message);
    } catch (...) {
    }
}

void CModbusDriver::startScan(ReceiverHandle requester)
{
    // Started while no batch of the worker runs; the link is closed under its lock.
    scan_.start(requester, scanRangeLow_, scanRangeHigh_, typeid(*this));
}

void CModbusDriver::stopScan(ReceiverHandle requester)
{
    scan_.stop(requester);
}

void CModbusDriver::onScanNetwork() {}

} // namespace comm
