/*
 * Simulates two Modbus units on a pseudo-terminal whose replies can be late, damaged or missing as
 * a plan demands. The listener thread cuts the incoming bytes into requests with a valid CRC, asks
 * the planner about each one for units 1 and 2, logs it and turns the plan into timed events. The
 * event thread runs these in order of time: it applies the request to the unit's registers or
 * coils, builds the reply, spoils it if asked and writes it. Banks, log and event queue are shared
 * under mutex_, which is released while an event runs. stop() ends both threads, and the log can
 * still be read afterwards.
 */
#include "line_meter.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

#include "../raw_pty.h"

namespace fennick_random_line {

namespace {

constexpr std::uint8_t kReadCoils = 0x01;
constexpr std::uint8_t kReadHolding = 0x03;
constexpr std::uint8_t kWriteCoil = 0x05;
constexpr std::uint8_t kWriteMultiple = 0x10;
constexpr std::uint8_t kReportSlaveId = 0x11;
// An exception code, not a function code, though it has the same value as kReadCoils.
constexpr std::uint8_t kIllegalFunction = 0x01;

// Length of a request frame (CRC included) from its first bytes; 0 while
// that cannot be told yet or for a function whose frame this meter cannot
// measure. Reads of coils and Report Slave ID are heard (and refused as
// unknown functions), as a meter that does not serve them refuses them.
std::size_t requestLength(const Bytes& bytes)
{
    if (bytes.size() < 2) {
        return 0;
    }
    switch (bytes[1]) {
    case kReportSlaveId:
        return 4;
    case kReadCoils:
    case kReadHolding:
    case kWriteCoil:
        return 8;
    case kWriteMultiple:
        // Seven bytes up to and including the byte count, then the data and two bytes of CRC:
        // three registers make 9 + 6 = 15.
        return bytes.size() >= 7 ? 9U + bytes[6] : 0;
    default:
        return 0;
    }
}

bool crcHolds(const Bytes& frame)
{
    // Unit, function and CRC take 4 bytes, so nothing shorter can be a frame.
    if (frame.size() < 4) {
        return false;
    }
    const Bytes body(frame.begin(), frame.end() - 2);
    const std::uint16_t crc = modbusCrc(body);
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

int word(const Bytes& bytes, std::size_t at)
{
    // Fields are sent high byte first: 0x01 0x2C is 300. Only the CRC goes low byte first.
    return bytes[at] << 8 | bytes[at + 1];
}

} // namespace

std::uint16_t modbusCrc(const Bytes& bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The low bit decides about the XOR, so it is read before the shift drops it.
            const bool lowBitSet = (crc & 1) != 0;
            crc >>= 1;
            if (lowBitSet) {
                crc ^= 0xA001;
            }
        }
    }
    return crc;
}

Bytes framed(Bytes bytes)
{
    const std::uint16_t crc = modbusCrc(bytes);
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}

const char* spoilName(Spoil spoil)
{
    switch (spoil) {
    case Spoil::None:
        return "none";
    case Spoil::BadCrc:
        return "bad CRC";
    case Spoil::CutShort:
        return "cut short";
    case Spoil::SplitAboveGap:
        return "split above the gap";
    case Spoil::Padded:
        return "padded";
    case Spoil::GarbageInFront:
        return "garbage in front";
    }
    return "?";
}

LineMeter::LineMeter(Planner planner) : planner_(std::move(planner))
{
    const fennick_test::RawPty pty = fennick_test::openRawPty();
    master_ = pty.master;
    keeper_ = pty.keeper;
    devicePath_ = pty.slavePath;
    // A reply the library no longer reads is lost on a full line, never waited for.
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe");
    }
    // Unit 1 starts with 20000 to 21023 and unit 2 with 40000 to 41023, so a value read shows
    // which unit and address it came from. No other bank is added later.
    for (const std::uint8_t unit : {1, 2}) {
        Bank& bank = banks_[unit];
        // Distinct values in each unit, and apart from every other unit's.
        for (int address = 0; address < kRegisters; ++address) {
            bank.registers[address] = static_cast<std::uint16_t>(unit * 20000 + address);
        }
    }
    // The threads start last: until here nothing else sees the members, so the banks could be
    // filled without the lock.
    listener_ = std::thread([this] { listen(); });
    eventRunner_ = std::thread([this] { runEvents(); });
}

LineMeter::~LineMeter()
{
    // Both threads must have ended before the descriptors they use are closed.
    stop();
    for (int fd : {master_, keeper_, stopPipe_[0], stopPipe_[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void LineMeter::stop()
{
    {
        const std::lock_guard lock(mutex_);
        // The destructor stops the meter again after a test has done so; a thread can be joined
        // only once.
        if (stopping_) {
            return;
        }
        // Set under the lock, so the event thread cannot check it, miss the change and then go to
        // sleep.
        stopping_ = true;
    }
    // Each thread needs its own wake-up: this one for the event thread, the byte in the pipe for
    // the listener's poll.
    eventsChanged_.notify_all();
    const char stopByte = 'x';
    (void)!::write(stopPipe_[1], &stopByte, 1);
    listener_.join();
    eventRunner_.join();
}

std::vector<std::uint16_t> LineMeter::registers(std::uint8_t unit, int address, int count) const
{
    const std::lock_guard lock(mutex_);
    const Bank& bank = banks_.at(unit);
    // The caller keeps address + count within kRegisters.
    return {bank.registers.begin() + address, bank.registers.begin() + address + count};
}

void LineMeter::setRegister(std::uint8_t unit, int address, std::uint16_t value)
{
    const std::lock_guard lock(mutex_);
    banks_.at(unit).registers.at(address) = value;
}

bool LineMeter::coil(std::uint8_t unit, int address) const
{
    const std::lock_guard lock(mutex_);
    return banks_.at(unit).coils.at(address);
}

std::vector<Served> LineMeter::log() const
{
    const std::lock_guard lock(mutex_);
    return log_;
}

void LineMeter::listen()
{
    // Bytes read but not framed yet, each with the time it was read: a frame
    // found behind dropped bytes (a request cut off by a stop) is heard when
    // its own first byte came.
    Bytes pending;
    std::vector<Clock::time_point> arrivals;
    // Both buffers lose the same number of bytes, so arrivals[i] stays the time of pending[i].
    const auto dropFront = [&](std::size_t count) {
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count));
        arrivals.erase(arrivals.begin(), arrivals.begin() + static_cast<std::ptrdiff_t>(count));
    };
    for (;;) {
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {master_, POLLIN, 0}};
        // A frame that stays incomplete for 5 ms of quiet is line debris.
        const int n = ::poll(fds, 2, pending.empty() ? -1 : 5);
        if (n < 0) {
            continue;
        }
        if (fds[0].revents & POLLIN) {
            return;
        }
        if (n == 0) {
            dropFront(pending.size());
            continue;
        }
        if ((fds[1].revents & POLLIN) == 0) {
            continue;
        }
        std::uint8_t buffer[512];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            continue;
        }
        pending.insert(pending.end(), buffer, buffer + got);
        // All bytes of one read get the same time.
        arrivals.insert(arrivals.end(), static_cast<std::size_t>(got), Clock::now());
        // Frames that came back to back are told apart by their length; bytes
        // that frame nothing are dropped one at a time until a frame checks.
        while (pending.size() >= 2) {
            const std::size_t length = requestLength(pending);
            // By 7 bytes a write of several registers has shown its byte count, so a length still
            // unknown means a function that cannot be measured. With fewer bytes it may only be
            // early, and the loop waits for more.
            if (length == 0 && pending.size() >= 7) {
                dropFront(1);
                continue;
            }
            if (length == 0 || pending.size() < length) {
                break;
            }
            const Bytes frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
            // Only one byte goes, since a real request may begin inside the bytes that failed.
            if (!crcHolds(frame)) {
                dropFront(1);
                continue;
            }
            heard(frame, arrivals.front());
            dropFront(length);
        }
    }
}

void LineMeter::heard(const Bytes& frame, Clock::time_point first)
{
    const std::uint8_t unit = frame[0];
    // Requests to other units are neither logged nor planned, and no one answers them.
    if (unit != 1 && unit != 2) {
        return;
    }
    const Bytes request(frame.begin(), frame.end() - 2);
    // The planner runs on the listener thread without the lock, so it may take its time or call
    // the meter's own accessors.
    const ReplyPlan plan = planner_(unit, request);
    const std::lock_guard lock(mutex_);
    // Events keep this index and not a reference, because the log may move its entries as it
    // grows.
    const std::size_t entry = log_.size();
    Served served;
    served.unit = unit;
    served.request = request;
    served.received = first;
    served.plan = plan;
    log_.push_back(std::move(served));
    // Noise and a stranger's frame are timed from the request's first byte, and come even when the
    // request itself is dropped.
    if (plan.noise) {
        schedule(first + plan.noise->afterRequest, [this, bytes = plan.noise->bytes] { writeToLine(bytes); });
    }
    if (plan.strangerFrame) {
        schedule(first + plan.strangerFrame->afterRequest,
                 [this, bytes = plan.strangerFrame->bytes] { writeToLine(bytes); });
    }
    if (plan.drop) {
        return;
    }
    // The unit works on one request at a time, in the order they came.
    Bank& bank = banks_.at(unit);
    // With 10 ms of work for a request at 0 ms and 5 ms for one at 4 ms, the second starts at 10
    // and is answered at 15. The other unit has its own busyUntil and is not held up.
    const Clock::time_point start = std::max(first, bank.busyUntil);
    bank.busyUntil = start + plan.work;
    schedule(bank.busyUntil, [this, entry] { answer(entry); });
}

void LineMeter::schedule(Clock::time_point at, std::function<void()> action)
{
    // The caller holds mutex_. The running number makes events due at the same moment run in the
    // order they were scheduled.
    events_.push(Event{at, nextOrder_++, std::move(action)});
    eventsChanged_.notify_all();
}

void LineMeter::runEvents()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (events_.empty()) {
            eventsChanged_.wait(lock);
            continue;
        }
        const Clock::time_point due = events_.top().at;
        if (Clock::now() < due) {
            // A new event wakes this wait as well; the loop then looks at the top again, as the
            // new one may be due sooner.
            eventsChanged_.wait_until(lock, due);
            continue;
        }
        // Copied and popped before the lock is released, because an event added meanwhile could
        // take the top place.
        const std::function<void()> action = events_.top().action;
        events_.pop();
        // Actions such as answer() take mutex_ themselves and would deadlock if it were still
        // held.
        lock.unlock();
        action();
        lock.lock();
    }
}

void LineMeter::work(Served& served)
{
    Bank& bank = banks_.at(served.unit);
    const Bytes& request = served.request;
    const std::uint8_t function = served.function();
    served.processed = true;
    served.processedAt = Clock::now();
    const bool servedHere = function == kReadHolding || function == kWriteCoil || function == kWriteMultiple;
    // Coil reads, Report Slave ID and the like are refused with code 1 whatever the plan says.
    const int exceptionCode = servedHere ? served.plan.exceptionCode : kIllegalFunction;
    if (exceptionCode != 0) {
        served.exceptionCode = exceptionCode;
        // The function comes back with its top bit set, 0x83 for 0x03. Returning here leaves
        // registers and coils as they were.
        served.reply = {served.unit, static_cast<std::uint8_t>(function | 0x80),
                        static_cast<std::uint8_t>(exceptionCode)};
        return;
    }
    const int address = word(request, 2);
    if (function == kReadHolding) {
        const int count = word(request, 4);
        served.reply = {served.unit, function, static_cast<std::uint8_t>(2 * count)};
        for (int i = 0; i < count; ++i) {
            const std::uint16_t value = bank.registers.at(address + i);
            served.values.push_back(value);
            served.reply.push_back(static_cast<std::uint8_t>(value >> 8));
            served.reply.push_back(static_cast<std::uint8_t>(value & 0xFF));
        }
        return;
    }
    if (function == kWriteCoil) {
        // The value field is 0xFF00 for on, so its high byte decides.
        bank.coils.at(address) = request[4] == 0xFF;
    } else {
        const int count = word(request, 4);
        for (int i = 0; i < count; ++i) {
            // Data follows the byte count at index 6, so register i starts at 7 + 2 * i.
            bank.registers.at(address + i) = static_cast<std::uint16_t>(word(request, 7 + 2 * i));
        }
    }
    // Both writes are confirmed by the request's first six bytes: unit, function, address, and
    // value or count.
    served.reply.assign(request.begin(), request.begin() + 6);
}

void LineMeter::answer(std::size_t entry)
{
    Bytes frame;
    ReplyPlan plan;
    {
        const std::lock_guard lock(mutex_);
        Served& served = log_[entry];
        work(served);
        // Frame and plan are copied under the lock, since the log entry may move once it is
        // released.
        frame = framed(served.reply);
        plan = served.plan;
    }
    // Noted just before the last bytes go: the library may have them, and
    // have returned, before this thread runs again.
    const auto noteReplied = [this, entry] {
        const std::lock_guard lock(mutex_);
        log_[entry].replied = true;
        log_[entry].repliedAt = Clock::now();
    };
    switch (plan.spoil) {
    case Spoil::None:
        break;
    case Spoil::BadCrc:
        // XOR with a value other than 0 changes the byte, so the CRC can no longer match.
        frame.back() ^= 0x5A;
        break;
    case Spoil::CutShort:
        // Leaves at least one byte and at most all but one: for a 7-byte frame and cutAt 8, 1 + 8
        // % 6 = 3 bytes go out.
        frame.resize(1 + plan.cutAt % (frame.size() - 1));
        break;
    case Spoil::SplitAboveGap: {
        const std::size_t cut = 1 + plan.cutAt % (frame.size() - 1);
        const Bytes tail(frame.begin() + static_cast<std::ptrdiff_t>(cut), frame.end());
        frame.resize(cut);
        writeToLine(frame);
        // The pause counts from when the first piece really went out.
        const std::lock_guard lock(mutex_);
        // The rest is an event of its own, so the thread does not sleep through the pause, and
        // noise or the other unit's reply may fall between the pieces.
        schedule(Clock::now() + kSplitPause, [this, tail, noteReplied] {
            noteReplied();
            writeToLine(tail);
        });
        // Skips the common ending: the entry counts as replied only when the tail goes out, and
        // stays unreplied if the meter stops first.
        return;
    }
    case Spoil::Padded:
        frame.insert(frame.end(), plan.extraBytes.begin(), plan.extraBytes.end());
        break;
    case Spoil::GarbageInFront:
        frame.insert(frame.begin(), plan.extraBytes.begin(), plan.extraBytes.end());
        break;
    }
    // A spoilt reply is marked as replied too; the plan in the same log entry tells how it was
    // spoilt.
    noteReplied();
    writeToLine(frame);
}

void LineMeter::writeToLine(const Bytes& bytes)
{
    const std::lock_guard lock(lineMutex_);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(master_, bytes.data() + done, bytes.size() - done);
        // The descriptor does not block, so a full line ends the loop and the remaining bytes are
        // lost. A partial write goes on from where it stopped.
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

} // namespace fennick_random_line
