#include "modbus_transport.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "modbus_data_link.h"
#include "modbus_driver.h"
#include "parameter.h"
#include "property_settling_date_value.h"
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
    : m_driver(driver), m_uiThread(uiThread), m_pSender(&sender), m_pDataLink(std::move(dataLink))
{
}

CLinkLease& CModbusTransport::lease() const
{
    return m_pDataLink->lease();
}

CModbusTransport::~CModbusTransport()
{
    stopThread();
    const CLinkLease::Hold hold = lease().acquire();
    m_pDataLink->close();
}

// ---------------------------------------------------------------- queues

void CModbusTransport::queueReadRequest(const CModbusParameterReadRequestItem& item)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_readQueue.push_back(item);
    }
    m_wake.notify_all();
    startThread();
}

void CModbusTransport::queueWriteRequest(const CModbusParameterWriteRequestItem& item)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_writeQueue.push_back(item);
    }
    m_wake.notify_all();
    startThread();
}

int CModbusTransport::getPendingReadCount(ReceiverHandle handle) const
{
    std::lock_guard lock(m_queueMutex);
    return static_cast<int>(std::count_if(m_readQueue.begin(), m_readQueue.end(),
                                          [handle](const auto& item) { return item.getReceiverHandle() == handle; }));
}

int CModbusTransport::getPendingWriteCount(ReceiverHandle handle) const
{
    std::lock_guard lock(m_queueMutex);
    return static_cast<int>(std::count_if(m_writeQueue.begin(), m_writeQueue.end(),
                                          [handle](const auto& item) { return item.getReceiverHandle() == handle; }));
}

void CModbusTransport::clearReadRequests()
{
    std::lock_guard lock(m_queueMutex);
    m_readQueue.clear();
}

int CModbusTransport::cancelReadRequests(ReceiverHandle handle)
{
    std::lock_guard lock(m_queueMutex);
    cancelItemUnderWay(handle);
    return static_cast<int>(
        std::erase_if(m_readQueue, [handle](const auto& item) { return item.getReceiverHandle() == handle; }));
}

int CModbusTransport::cancelWriteRequests(ReceiverHandle handle)
{
    std::lock_guard lock(m_queueMutex);
    cancelItemUnderWay(handle);
    return static_cast<int>(
        std::erase_if(m_writeQueue, [handle](const auto& item) { return item.getReceiverHandle() == handle; }));
}

void CModbusTransport::cancelItemUnderWay(ReceiverHandle handle)
{
    if (m_itemUnderWay == handle)
        m_itemCancelled = true;
}

void CModbusTransport::endItemUnderWay()
{
    std::lock_guard lock(m_queueMutex);
    m_itemUnderWay.reset();
    m_itemCancelled = false;
}

std::optional<CModbusParameterWriteRequestItem> CModbusTransport::takeFirstWrite(std::size_t& queued)
{
    std::lock_guard lock(m_queueMutex);
    queued = m_writeQueue.size();
    if (queued == 0)
        return std::nullopt;
    std::optional<CModbusParameterWriteRequestItem> item(m_writeQueue.front());
    m_writeQueue.pop_front();
    m_itemUnderWay = item->getReceiverHandle();
    m_itemCancelled = false;
    return item;
}

std::optional<CModbusParameterReadRequestItem> CModbusTransport::takeFirstRead(std::size_t& queued)
{
    std::lock_guard lock(m_queueMutex);
    queued = m_readQueue.size();
    if (queued == 0)
        return std::nullopt;
    std::optional<CModbusParameterReadRequestItem> item(m_readQueue.front());
    m_readQueue.pop_front();
    m_itemUnderWay = item->getReceiverHandle();
    m_itemCancelled = false;
    return item;
}

// ---------------------------------------------------------------- thread

void CModbusTransport::startThread()
{
    std::lock_guard lock(m_threadMutex);
    if (m_worker.joinable())
        return;
    // A mark left by the stop of an earlier worker is not for this one.
    m_pDataLink->takeInterruption();
    m_worker = std::jthread([this](std::stop_token stop) { workerThread(stop); });
}

void CModbusTransport::requestStop()
{
    std::lock_guard lock(m_threadMutex);
    if (m_worker.joinable())
        m_worker.request_stop();
}

bool CModbusTransport::isDeliveringOnThisThread() const
{
    return m_deliveringThread.load() == std::this_thread::get_id();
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
        std::lock_guard lock(m_threadMutex);
        worker = std::move(m_worker);
    }
    if (!worker.joinable())
        return;
    worker.request_stop();
    worker.join();
    // The stop's mark was for the worker; the link is closed, so no stop is
    // left pending in the library for whoever opens it next.
    m_pDataLink->takeInterruption();
}

void CModbusTransport::startThreadIfQueued()
{
    bool queued = false;
    {
        std::lock_guard lock(m_queueMutex);
        queued = !m_writeQueue.empty() || !m_readQueue.empty();
    }
    if (queued)
        startThread();
}

bool CModbusTransport::isRunning() const
{
    std::lock_guard lock(m_threadMutex);
    return m_worker.joinable();
}

bool CModbusTransport::waitForWork(std::stop_token stop)
{
    std::unique_lock lock(m_queueMutex);
    // The wait gives the state of the queues, also when a stop ended it: a
    // stopped worker must end even with items left in them.
    const bool queued = m_wake.wait(lock, stop, [this] { return !m_writeQueue.empty() || !m_readQueue.empty(); });
    return queued && !stop.stop_requested();
}

void CModbusTransport::workerThread(std::stop_token stop)
{
    // A stop ends a transaction with a silent meter at once instead of after
    // its time-out (up to 10 s); the stopped attempt is dropped.
    const std::stop_callback interruptTransaction(stop, [this] { m_pDataLink->interrupt(); });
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
    m_bBatchOpen = true;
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
            m_driver.queueWriteResponse(*response);
            performed = true;
        }
        if (stop.stop_requested())
            break;
        if (auto item = takeFirstRead(reads)) {
            auto response = performRead(*item, hold, stop);
            endItemUnderWay();
            if (!response)
                break;
            m_driver.queueReadResponse(*response);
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
    m_bBatchOpen = false;
    m_pDataLink->close();
}

bool CModbusTransport::tellUserInterface(CLinkLease::Hold& hold, std::stop_token stop)
{
    // The delivery may identify a meter or reset the link on this very link:
    // the lease is free while the user-interface thread runs it.
    hold.release();
    bool delivered = true;
    try {
        delivered = m_uiThread.invokeAndWait(
            [this] {
                m_deliveringThread.store(std::this_thread::get_id());
                struct EndOfDelivery {
                    std::atomic<std::thread::id>& thread;
                    ~EndOfDelivery() { thread.store(std::thread::id()); }
                } endOfDelivery{m_deliveringThread};
                m_driver.notify();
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
        m_pDataLink->open(stop);
    } catch (...) {
        // The link stays closed; the items fail with -1 and reopen it.
    }
}

void CModbusTransport::closeLink()
{
    const CLinkLease::Hold hold = lease().acquire();
    m_pDataLink->close();
}

bool CModbusTransport::isLinkOpen() const
{
    const CLinkLease::Hold hold = lease().acquire();
    return m_pDataLink->isOpen();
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
    const bool keepOpen = m_bBatchOpen;
    int code = kStoppedCode;
    {
        // A stop ends the device search, the wake-up read or the Report Slave
        // ID under way at once, whatever the time-out.
        const std::stop_callback interruptExchange(stop, [this] { m_pDataLink->interrupt(); });
        m_pDataLink->open(stop);
        std::string text;
        if (!stop.stop_requested())
            code = m_pDataLink->getDeviceIdentification(deviceAddress, text);
        if (code == 0)
            response.setValueText(text);
    }
    // A stop that came after the exchange may still be pending in the
    // library: it goes with the connection, so the worker's next transaction
    // is not cut short by it.
    const bool interrupted = m_pDataLink->takeInterruption() || stop.stop_requested();
    if (!keepOpen || interrupted)
        m_pDataLink->close();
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
        if (n > 0 && m_itemCancelled)
            break;
        // An interruption (a stop, or the settings dialog taking the link
        // over) that came before the attempt, or cut it short, is no outcome.
        const bool interruptedBefore = m_pDataLink->takeInterruption();
        const int attemptCode = interruptedBefore ? code : runAttempt(attempt, code);
        if (interruptedBefore || m_pDataLink->takeInterruption()) {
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
            m_pDataLink->close();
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
    m_pDataLink->close();
    if (!lease().yieldToWaiters(hold, stop) || stop.stop_requested())
        return false;
    openLinkHeld(stop);
    return true;
}

std::optional<CParameterWriteResponse> CModbusTransport::performWrite(const CModbusParameterWriteRequestItem& item,
                                                                      CLinkLease::Hold& hold, std::stop_token stop)
{
    if (!item.getRefusal().empty()) {
        CParameterWriteResponse refused(item, *m_pSender, false, item.getRefusal() + "\n");
        refused.setResultCode(kWriteRefusedBeforeSending);
        return refused;
    }
    const std::optional<int> code = attemptWithRetries([&] { return writeOnce(item); }, hold, stop);
    if (!code)
        return std::nullopt;
    CParameterWriteResponse response(item, *m_pSender, *code == 0, m_pDataLink->getErrorText(*code));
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
    return CParameterReadResponse(item, buffer, *m_pSender, *code == 0, m_pDataLink->getErrorText(*code));
}

int CModbusTransport::writeOnce(const CModbusParameterWriteRequestItem& item)
{
    CModbusDataLink& link = *m_pDataLink;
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
        return link.writeDate(device, reg, item.getValueText());
    case kCoil:
        return link.writeCoil(device, reg, static_cast<std::int32_t>(lowHalf(value)));
    case kTotalType:
        return link.writeTotalType(device, reg, static_cast<std::uint64_t>(value));
    case kSettlingDate:
        // A settling date ("15. June") goes to the meter as the date of that day.
        return link.writeDate(device, reg, gui::dateFromText(item.getValueText()));
    default:
        return kInvalidConnection; // no transfer for this data type
    }
}

int CModbusTransport::readOnce(const CModbusParameterReadRequestItem& item, ReadValueBuffer& buffer)
{
    CModbusDataLink& link = *m_pDataLink;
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
