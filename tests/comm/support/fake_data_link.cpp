/*
 * Plays a data link in memory, so that driver and transport code can run without a line. The test
 * sets codes, read value and gate from its thread while a worker may be in transfer, so the fake's
 * own state is guarded by one mutex. Reads and writes both go through transfer, which logs the
 * call, waits at a closed gate and then picks the result code.
 */
#include "fake_data_link.h"

#include <chrono>
#include <typeinfo>
#include <utility>

namespace calvora::test {

namespace {
/// A connection id that no library connection of a test process has: closing
/// it only gives "close connection error" in the library.
constexpr std::int32_t kFakeConnectionId = 99;
} // namespace

// Returns a copy made under the lock, so the test can examine it while a worker adds events.
std::vector<std::string> FakeDataLink::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

int FakeDataLink::transfers() const
{
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& event : events_)
        count += event == "transfer" ? 1 : 0;
    return count;
}

int FakeDataLink::opens() const
{
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& event : events_)
        count += event == "open" ? 1 : 0;
    return count;
}

// Replaces codes left from an earlier script. On an open link, script({3, 0}, 7) gives 3, then 0,
// then 7 for each later transfer.
void FakeDataLink::script(std::deque<int> codes, int defaultCode)
{
    std::lock_guard lock(mutex_);
    codes_ = std::move(codes);
    defaultCode_ = defaultCode;
}

void FakeDataLink::setReadValue(std::uint16_t value)
{
    std::lock_guard lock(mutex_);
    readValue_ = value;
}

void FakeDataLink::setOpenSucceeds(bool succeeds)
{
    std::lock_guard lock(mutex_);
    openSucceeds_ = succeeds;
}

void FakeDataLink::closeGate()
{
    std::lock_guard lock(mutex_);
    gateClosed_ = true;
}

void FakeDataLink::openGate()
{
    std::lock_guard lock(mutex_);
    gateClosed_ = false;
    gateChanged_.notify_all();
}

bool FakeDataLink::waitForBlocked()
{
    std::unique_lock lock(mutex_);
    return gateChanged_.wait_for(lock, std::chrono::seconds(10), [this] { return blocked_; });
}

void FakeDataLink::record(const char* event)
{
    std::lock_guard lock(mutex_);
    events_.emplace_back(event);
}

void FakeDataLink::open(std::stop_token)
{
    // record locks the mutex itself, so it must run before the lock below: the mutex is not
    // recursive. The event is logged even if the open fails or the link is already open.
    record("open");
    std::lock_guard lock(mutex_);
    // A refused open throws nothing; the id stays -1 and transfers return -1.
    if (connectionId_ == -1 && openSucceeds_)
        setConnectionId(kFakeConnectionId);
}

int FakeDataLink::transfer()
{
    std::unique_lock lock(mutex_);
    events_.emplace_back("transfer");
    if (gateClosed_) {
        blocked_ = true;
        gateChanged_.notify_all();
        // The wait releases the mutex, without which openGate could never get in.
        gateChanged_.wait(lock, [this] { return !gateClosed_; });
        blocked_ = false;
    }
    // Tested after the gate, and before a code is taken, so a transfer on a closed link uses up no
    // scripted code.
    if (connectionId_ == -1)
        return -1;
    if (codes_.empty())
        return defaultCode_;
    const int code = codes_.front();
    codes_.pop_front();
    return code;
}

int FakeDataLink::readUInt16(std::uint8_t, std::int32_t, std::uint16_t& value)
{
    // transfer has released the mutex on return, so it can be locked again below. On a non-zero
    // code the caller's value stays untouched.
    const int code = transfer();
    if (code == 0) {
        std::lock_guard lock(mutex_);
        value = readValue_;
    }
    return code;
}

int FakeDataLink::writeUInt16(std::uint8_t, std::int32_t, std::uint16_t)
{
    return transfer();
}

int FakeDataLink::getDeviceIdentification(std::uint8_t, std::string& text)
{
    // Does not go through transfer: it takes no code, ignores the gate and succeeds without a
    // connection.
    record("identify");
    text = "1:2:3:0:ACME:FM:4:5:OPT:6:1:12";
    return 0;
}

FakeTransport::FakeTransport(comm::CModbusDriver& driver, comm::IUiThread& uiThread, std::unique_ptr<FakeDataLink> link)
    : CModbusTransport(driver, uiThread, std::move(link), typeid(FakeTransport))
{
}

FakeDriver::FakeDriver(comm::IUiThread& uiThread)
{
    auto link = std::make_unique<FakeDataLink>();
    // Taken before the move empties the pointer. The link then belongs to the transport, so link()
    // is valid only while that transport lives.
    link_ = link.get();
    setTransport(std::make_unique<FakeTransport>(*this, uiThread, std::move(link)));
}

FakeDriver::~FakeDriver() = default;

} // namespace calvora::test
