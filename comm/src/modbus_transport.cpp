#include "modbus_transport.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "modbus_data_link.h"
#include "modbus_driver.h"
#include "parameter.h"
#include "uithread.h"

namespace comm {

namespace {

using enum gui::CParameter::DataType;

constexpr int kInvalidConnection = -1;
/// What a stopped identification gives: the library's code of a transaction
/// that ended without a reply.
constexpr int kStoppedCode = 1000;

/// Codes that repetition cannot improve: illegal function, device failure,
/// time-out, unsupported function, socket error, message too large.
bool endsAttemptsAtOnce(int code)
{
    switch (code) {
    case 1:
    case 4:
    case 1000:
    case 1001:
    case 1101:
    case 1107:
        return true;
    default:
        return false;
    }
}

/// Codes that name a lost or unusable link: the link is reopened before the
/// next attempt.
bool needsReopen(int code)
{
    switch (code) {
    case -1:
    case 1100:
    case 1104:
    case 1108:
    case 1109:
    case 1110:
        return true;
    default:
        return false;
    }
}

std::uint32_t lowHalf(std::int64_t value)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

// The raw 64 bits a numeric read hands on, by the type the link read: the
// value zero-extended, a float's or a double's bit pattern.
std::uint64_t rawBits(std::uint8_t value)
{
    return value;
}
std::uint64_t rawBits(std::uint16_t value)
{
    return value;
}
std::uint64_t rawBits(std::uint32_t value)
{
    return value;
}
std::uint64_t rawBits(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}
std::uint64_t rawBits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}
std::uint64_t rawBits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

/// One numeric read through the link; on success its raw bits go into value.
template <class Raw>
int readNumber(CModbusDataLink& link, int (CModbusDataLink::*read)(std::uint8_t, std::int32_t, Raw&),
               std::uint8_t device, std::int32_t registerNumber, std::uint64_t& value)
{
    Raw raw{};
    const int code = (link.*read)(device, registerNumber, raw);
    if (code == 0)
        value = rawBits(raw);
    return code;
}

/// Copies a text into a buffer text of the read buffer: at most its 20
/// characters, up to the first NUL, always terminated.
void copyText(const std::string& text, char (&target)[ReadValueBuffer::kTextLength + 1])
{
    const std::size_t length = std::min<std::size_t>(
        text.find('\0') == std::string::npos ? text.size() : text.find('\0'), ReadValueBuffer::kTextLength);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

} // namespace

CModbusTransport::CModbusTransport(CModbusDriver& driver, IUiThread& uiThread,
                                   std::unique_ptr<CModbusDataLink> dataLink, const std::type_info& sender)
    : driver_(driver), uiThread_(uiThread), sender_(&sender), dataLink_(std::move(dataLink))
{
}

CLinkLease& CModbusTransport::lease() const
{
    return dataLink_->lease();
}

CModbusTransport::~CModbusTransport()
{
    stopThread();
    const CLinkLease::Hold hold = lease().acquire();
    dataLink_->close();
}

// ---------------------------------------------------------------- queues

void CModbusTransport::queueReadRequest(const CModbusParameterReadRequestItem& item)
{
    {
        std::lock_guard lock(queueMutex_);
        readQueue_.push_back(item);
    }
    wake_.notify_all();
    startThread();
}

void CModbusTransport::queueWriteRequest(const CModbusParameterWriteRequestItem& item)
{
    {
        std::lock_guard lock(queueMutex_);
        writeQueue_.push_back(item);
    }
    wake_.notify_all();
    startThread();
}

int CModbusTransport::getPendingReadCount(ReceiverHandle handle) const
{
    std::lock_guard lock(queueMutex_);
    return static_cast<int>(std::count_if(readQueue_.begin(), readQueue_.end(),
                                          [handle](const auto& item) { return item.getReceiverHandle() == handle; }));
}

int CModbusTransport::getPendingWriteCount(ReceiverHandle handle) const
{
    std::lock_guard lock(queueMutex_);
    return static_cast<int>(std::count_if(writeQueue_.begin(), writeQueue_.end(),
                                          [handle](const auto& item) { return item.getReceiverHandle() == handle; }));
}

void CModbusTransport::clearReadRequests()
{
    std::lock_guard lock(queueMutex_);
    readQueue_.clear();
}

int CModbusTransport::cancelReadRequests(ReceiverHandle handle)
{
    std::lock_guard lock(queueMutex_);
    cancelItemUnderWay(handle);
    return static_cast<int>(
        std::erase_if(readQueue_, [handle](const auto& item) { return item.getReceiverHandle() == handle; }));
}

int CModbusTransport::cancelWriteRequests(ReceiverHandle handle)
{
    std::lock_guard lock(queueMutex_);
    cancelItemUnderWay(handle);
    return static_cast<int>(
        std::erase_if(writeQueue_, [handle](const auto& item) { return item.getReceiverHandle() == handle; }));
}

void CModbusTransport::cancelItemUnderWay(ReceiverHandle handle)
{
    if (itemUnderWay_ == handle)
        itemCancelled_ = true;
}

void CModbusTransport::endItemUnderWay()
{
    std::lock_guard lock(queueMutex_);
    itemUnderWay_.reset();
    itemCancelled_ = false;
}

std::optional<CModbusParameterWriteRequestItem> CModbusTransport::takeFirstWrite(std::size_t& queued)
{
    std::lock_guard lock(queueMutex_);
    queued = writeQueue_.size();
    if (queued == 0)
        return std::nullopt;
    std::optional<CModbusParameterWriteRequestItem> item(writeQueue_.front());
    writeQueue_.pop_front();
    itemUnderWay_ = item->getReceiverHandle();
    itemCancelled_ = false;
    return item;
}

std::optional<CModbusParameterReadRequestItem> CModbusTransport::takeFirstRead(std::size_t& queued)
{
    std::lock_guard lock(queueMutex_);
    queued = readQueue_.size();
    if (queued == 0)
        return std::nullopt;
    std::optional<CModbusParameterReadRequestItem> item(readQueue_.front());
    readQueue_.pop_front();
    itemUnderWay_ = item->getReceiverHandle();
    itemCancelled_ = false;
    return item;
}

// ---------------------------------------------------------------- thread

void CModbusTransport::startThread()
{
    std::lock_guard lock(threadMutex_);
    if (worker_.joinable())
        return;
    // A mark left by the stop of an earlier worker is not for this one.
    dataLink_->takeInterruption();
    worker_ = std::jthread([this](std::stop_token stop) { workerThread(stop); });
}

void CModbusTransport::requestStop()
{
    std::lock_guard lock(threadMutex_);
    if (worker_.joinable())
        worker_.request_stop();
}

bool CModbusTransport::isDeliveringOnThisThread() const
{
    return deliveringThread_.load() == std::this_thread::get_id();
}

void CModbusTransport::checkMayWaitForWorker(const char* operation) const
{
    if (isDeliveringOnThisThread()) {
        throw std::logic_error(std::string(operation) +
                               " -- called from inside a delivery of the driver's responses, which the worker waits "
                               "for; do it after the delivery has ended");
    }
    if (lease().isHeldByThisThread()) {
        throw std::logic_error(std::string(operation) +
                               " -- called while holding the link's lease, which the worker may wait for");
    }
}

void CModbusTransport::stopThread()
{
    checkMayWaitForWorker("CModbusTransport::stopThread");
    std::jthread worker;
    {
        std::lock_guard lock(threadMutex_);
        worker = std::move(worker_);
    }
    if (!worker.joinable())
        return;
    worker.request_stop();
    worker.join();
    // The stop's mark was for the worker; the link is closed, so no stop is
    // left pending in the library for whoever opens it next.
    dataLink_->takeInterruption();
}

void CModbusTransport::startThreadIfQueued()
{
    bool queued = false;
    {
        std::lock_guard lock(queueMutex_);
        queued = !writeQueue_.empty() || !readQueue_.empty();
    }
    if (queued)
        startThread();
}

bool CModbusTransport::isRunning() const
{
    std::lock_guard lock(threadMutex_);
    return worker_.joinable();
}

bool CModbusTransport::waitForWork(std::stop_token stop)
{
    std::unique_lock lock(queueMutex_);
    // The wait gives the state of the queues, also when a stop ended it: a
    // stopped worker must end even with items left in them.
    const bool queued = wake_.wait(lock, stop, [this] { return !writeQueue_.empty() || !readQueue_.empty(); });
    return queued && !stop.stop_requested();
}

void CModbusTransport::workerThread(std::stop_token stop)
{
    // A stop ends a transaction with a silent meter at once instead of after
    // its time-out (up to 10 s); the stopped attempt is dropped.
    const std::stop_callback interruptTransaction(stop, [this] { dataLink_->interrupt(); });
    while (waitForWork(stop)) {
        runBatch(stop);
    }
}

void CModbusTransport::runBatch(std::stop_token stop)
{
    CLinkLease::Hold hold = lease().acquire(stop);
    if (!hold)
        return;
    openLinkHeld(stop);
    batchOpen_ = true;
    // Opening may have taken a whole device search: let those who wait go first.
    if (!lease().yieldToWaiters(hold, stop))
        hold = lease().acquire();
    while (!stop.stop_requested()) {
        std::size_t writes = 0;
        std::size_t reads = 0;
        bool performed = false;

        if (auto item = takeFirstWrite(writes)) {
            auto response = performWrite(*item, hold, stop);
            endItemUnderWay();
            if (!response)
                break;
            driver_.queueWriteResponse(*response);
            performed = true;
        }
        if (stop.stop_requested())
            break;
        if (auto item = takeFirstRead(reads)) {
            auto response = performRead(*item, hold, stop);
            endItemUnderWay();
            if (!response)
                break;
            driver_.queueReadResponse(*response);
            performed = true;
        }
        if (performed && !tellUserInterface(hold, stop))
            break;
        if (writes <= 1 && reads <= 1)
            break;
    }
    // A stop may have ended a wait for the lease; closing needs it all the
    // same, and every other holder gives it back within an exchange.
    if (!hold)
        hold = lease().acquire();
    batchOpen_ = false;
    dataLink_->close();
}

bool CModbusTransport::tellUserInterface(CLinkLease::Hold& hold, std::stop_token stop)
{
    // The delivery may identify a meter or reset the link on this very link:
    // the lease is free while the user-interface thread runs it.
    hold.release();
    bool delivered = true;
    try {
        delivered = uiThread_.invokeAndWait(
            [this] {
                deliveringThread_.store(std::this_thread::get_id());
                struct EndOfDelivery {
                    std::atomic<std::thread::id>& thread;
                    ~EndOfDelivery() { thread.store(std::thread::id()); }
                } endOfDelivery{deliveringThread_};
                driver_.notify();
            },
            stop);
    } catch (...) {
        // What the delivery threw belongs to the user-interface side; the
        // transfer goes on.
    }
    if (!delivered)
        return false;
    hold = lease().acquire(stop);
    return hold.holds();
}

// ---------------------------------------------------------------- link

void CModbusTransport::openLinkHeld(std::stop_token stop)
{
    try {
        dataLink_->open(stop);
    } catch (...) {
        // The link stays closed; the items fail with -1 and reopen it.
    }
}

void CModbusTransport::closeLink()
{
    const CLinkLease::Hold hold = lease().acquire();
    dataLink_->close();
}

bool CModbusTransport::isLinkOpen() const
{
    const CLinkLease::Hold hold = lease().acquire();
    return dataLink_->isOpen();
}

CLinkLease::Hold CModbusTransport::leaseLink(std::chrono::milliseconds timeout)
{
    return lease().acquireFor(timeout);
}

int CModbusTransport::readDeviceIdentification(std::uint8_t deviceAddress, CParameterReadResponse& response,
                                               std::stop_token stop)
{
    const CLinkLease::Hold hold = lease().acquire(stop);
    if (!hold)
        return kStoppedCode; // stopped while the worker had the link
    const bool keepOpen = batchOpen_;
    int code = kStoppedCode;
    {
        // A stop ends the device search, the wake-up read or the Report Slave
        // ID under way at once, whatever the time-out.
        const std::stop_callback interruptExchange(stop, [this] { dataLink_->interrupt(); });
        dataLink_->open(stop);
        std::string text;
        if (!stop.stop_requested())
            code = dataLink_->getDeviceIdentification(deviceAddress, text);
        if (code == 0)
            response.setValueText(text);
    }
    // A stop that came after the exchange may still be pending in the
    // library: it goes with the connection, so the worker's next transaction
    // is not cut short by it.
    const bool interrupted = dataLink_->takeInterruption() || stop.stop_requested();
    if (!keepOpen || interrupted)
        dataLink_->close();
    if (keepOpen && interrupted)
        openLinkHeld({});
    return stop.stop_requested() ? kStoppedCode : code;
}

// ---------------------------------------------------------------- items

template <class Attempt>
std::optional<int> CModbusTransport::attemptWithRetries(Attempt&& attempt, CLinkLease::Hold& hold, std::stop_token stop)
{
    int code = kInvalidConnection;
    for (int n = 0; n < kMaxAttempts;) {
        if (n > 0 && stop.stop_requested())
            return std::nullopt;
        // The receiver no longer wants the answer: the failed attempt is it,
        // instead of up to four more time-outs of a silent meter.
        if (n > 0 && itemCancelled_)
            break;
        // An interruption (a stop, or the settings dialog taking the link
        // over) that came before the attempt, or cut it short, is no outcome.
        const bool interruptedBefore = dataLink_->takeInterruption();
        const int attemptCode = interruptedBefore ? code : runAttempt(attempt, code);
        if (interruptedBefore || dataLink_->takeInterruption()) {
            if (!handOverInterruptedLink(hold, stop))
                return std::nullopt;
            continue;
        }
        code = attemptCode;
        ++n;
        if (code == 0 || endsAttemptsAtOnce(code))
            break;
        const bool reopen = needsReopen(code);
        if (reopen)
            dataLink_->close();
        // Whoever waits for the link gets it now, not after the five attempts.
        if (!lease().yieldToWaiters(hold, stop) || stop.stop_requested())
            return std::nullopt;
        if (reopen)
            openLinkHeld(stop);
    }
    return code;
}

template <class Attempt>
int CModbusTransport::runAttempt(Attempt& attempt, int previousCode)
{
    try {
        return attempt();
    } catch (...) {
        // A call that throws leaves the code as it was.
        return previousCode;
    }
}

bool CModbusTransport::handOverInterruptedLink(CLinkLease::Hold& hold, std::stop_token stop)
{
    if (stop.stop_requested())
        return false; // a stopped attempt is dropped
    // The link was taken over: close it (a stop still pending in the library
    // goes with it), let the one who waits have it, and reopen it after.
    dataLink_->close();
    if (!lease().yieldToWaiters(hold, stop) || stop.stop_requested())
        return false;
    openLinkHeld(stop);
    return true;
}

std::optional<CParameterWriteResponse> CModbusTransport::performWrite(const CModbusParameterWriteRequestItem& item,
                                                                      CLinkLease::Hold& hold, std::stop_token stop)
{
    if (!item.getRefusal().empty()) {
        CParameterWriteResponse refused(item, *sender_, false, item.getRefusal() + "\n");
        refused.setResultCode(kWriteRefusedBeforeSending);
        return refused;
    }
    const std::optional<int> code = attemptWithRetries([&] { return writeOnce(item); }, hold, stop);
    if (!code)
        return std::nullopt;
    CParameterWriteResponse response(item, *sender_, *code == 0, dataLink_->getErrorText(*code));
    response.setResultCode(*code);
    return response;
}

std::optional<CParameterReadResponse> CModbusTransport::performRead(const CModbusParameterReadRequestItem& item,
                                                                    CLinkLease::Hold& hold, std::stop_token stop)
{
    ReadValueBuffer buffer{};
    const std::optional<int> code = attemptWithRetries([&] { return readOnce(item, buffer); }, hold, stop);
    if (!code)
        return std::nullopt;
    return CParameterReadResponse(item, buffer, *sender_, *code == 0, dataLink_->getErrorText(*code));
}

int CModbusTransport::writeOnce(const CModbusParameterWriteRequestItem& item)
{
    CModbusDataLink& link = *dataLink_;
    const std::uint8_t device = item.getDeviceAddress();
    const std::int32_t reg = item.getRegister();
    const std::int64_t value = item.getValue();
    switch (item.getDataType()) {
    case kSint16:
    case kUint16:
        return link.writeUInt16(device, reg, static_cast<std::uint16_t>(lowHalf(value)));
    case kSint32:
        return link.writeInt32(device, reg, static_cast<std::int32_t>(lowHalf(value)));
    case kUint8:
        return link.writeUInt8(device, reg, static_cast<std::uint8_t>(lowHalf(value)));
    case kUint32:
        return link.writeUInt32(device, reg, lowHalf(value));
    case kString:
        return link.writeString(device, reg, item.getValueText());
    case kFloat32:
        return link.writeFloat32(device, reg, std::bit_cast<float>(lowHalf(value)));
    case kFloat64:
        return link.writeFloat64(device, reg, static_cast<std::uint64_t>(value));
    case kDate:
    case kSettlingDate:
        // A settling date's item carries the date of its day (see CModbusDriver::makeWriteItem).
        return link.writeDate(device, reg, item.getValueText());
    case kCoil:
        return link.writeCoil(device, reg, static_cast<std::int32_t>(lowHalf(value)));
    case kTotalType:
        return link.writeTotalType(device, reg, static_cast<std::uint64_t>(value));
    default:
        return kInvalidConnection; // no transfer for this data type
    }
}

int CModbusTransport::readOnce(const CModbusParameterReadRequestItem& item, ReadValueBuffer& buffer)
{
    CModbusDataLink& link = *dataLink_;
    const std::uint8_t device = item.getDeviceAddress();
    const std::int32_t reg = item.getRegister();
    switch (item.getDataType()) {
    case kSint16: {
        // The register holds a two's complement 16-bit number: sign-extend it, so
        // -1 travels as the 64 bits of -1 and not as 65535.
        const int code = readNumber(link, &CModbusDataLink::readUInt16, device, reg, buffer.value);
        if (code == 0) {
            buffer.value =
                static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(buffer.value)));
        }
        return code;
    }
    case kUint16:
        return readNumber(link, &CModbusDataLink::readUInt16, device, reg, buffer.value);
    case kSint32:
        return readNumber(link, &CModbusDataLink::readInt32, device, reg, buffer.value);
    case kUint8:
        return readNumber(link, &CModbusDataLink::readUInt8, device, reg, buffer.value);
    case kUint32:
        return readNumber(link, &CModbusDataLink::readUInt32, device, reg, buffer.value);
    case kFloat32:
        return readNumber(link, &CModbusDataLink::readFloat32, device, reg, buffer.value);
    case kFloat64:
        return readNumber(link, &CModbusDataLink::readFloat64, device, reg, buffer.value);
    case kCoil:
        return readNumber(link, &CModbusDataLink::readCoil, device, reg, buffer.value);
    case kTotalType:
        return readNumber(link, &CModbusDataLink::readTotalType, device, reg, buffer.value);
    case kString: {
        std::string text;
        const int code = link.readString(device, reg, text, ReadValueBuffer::kTextLength);
        if (code == 0)
            copyText(text, buffer.text);
        return code;
    }
    case kDate:
    case kSettlingDate: {
        std::string text;
        const int code = link.readDate(device, reg, text);
        if (code == 0)
            copyText(text, buffer.dateText);
        return code;
    }
    default:
        return kInvalidConnection; // no transfer for this data type
    }
}

} // namespace comm
