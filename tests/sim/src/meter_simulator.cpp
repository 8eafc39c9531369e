/*
 * Starts the Python meter simulator as a child process and controls it with one JSON object per
 * line on its standard input, each answered by one line on its output. The constructor waits for
 * the ready line and keeps the paths found there. Methods that act on the simulator build their
 * JSON as text and pass it to command(), which sends it, reads the reply and turns a refusal into
 * std::runtime_error. Tests reach the simulated line itself through the pseudo-terminal path, not
 * through this channel.
 */
#include "meter_simulator.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "child_process.h"

namespace calvora::test {

namespace {

// Covers the start of the Python interpreter as well as the script, up to the ready line.
constexpr std::chrono::milliseconds kStartTimeout{15000};
constexpr std::chrono::milliseconds kReplyTimeout{5000};
constexpr std::chrono::milliseconds kQuitTimeout{2000};

// Being marked noreturn, it lets functions that return a value end in a call to it.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error("meter simulator: " + what);
}

// Two lower-case digits per byte, high half first: 0x0A becomes "0a".
std::string hexOf(const std::vector<uint8_t>& bytes)
{
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

// The reverse of hexOf(), but also accepts capitals: "840A" gives 0x84, 0x0A. An empty string
// gives no bytes.
std::vector<uint8_t> bytesOfHex(const std::string& hex)
{
    auto nibble = [&](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        fail("bad hex in the request log: " + hex);
    };
    // The loop below reads digits in pairs, so an odd length has to be ruled out first.
    if (hex.size() % 2 != 0)
        fail("odd hex length in the request log: " + hex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return out;
}

using Json = nlohmann::json;

/// One control line as JSON; throws std::runtime_error when it is not JSON.
Json parseLine(const std::string& line)
{
    try {
        return Json::parse(line);
    } catch (const Json::exception& error) {
        fail("not a JSON line (" + std::string(error.what()) + "): " + line);
    }
}

/// The text of a member that holds a string, or fallback.
std::string textOf(const Json& object, const char* key, const std::string& fallback)
{
    // A member of another type, such as a number or null, also yields the fallback. This suits
    // optional members and error texts; memberOf() is the strict counterpart.
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>() : fallback;
}

/// A member that must be there, with the type asked for.
template <class T>
T memberOf(const Json& object, const char* key)
{
    // at() throws for a missing member and get() for a wrong type. Both are caught here and
    // reported with the whole object.
    try {
        return object.at(key).get<T>();
    } catch (const Json::exception& error) {
        fail("bad member \"" + std::string(key) + "\" in " + object.dump() + ": " + error.what());
    }
}

/// The text as a JSON string literal, quotes included.
std::string quote(const std::string& text)
{
    // dump() escapes quotes, backslashes and control characters. A newline in the text therefore
    // cannot break the command into two lines. Text that is not valid UTF-8 makes dump() throw.
    return Json(text).dump();
}

// Leaves the object open, for example {"cmd":"add_slave","unit":2, so the caller has to add its
// members and the closing brace. cmd is inserted without escaping and must be a plain word.
std::string unitCommand(const char* cmd, int unit)
{
    return std::string("{\"cmd\":\"") + cmd + "\",\"unit\":" + std::to_string(unit);
}

// A time.monotonic() reading as a steady_clock time point (the same clock).
std::chrono::steady_clock::time_point steadyTime(double seconds)
{
    // A reading of 12.5 becomes the point 12.5 s after the clock's epoch, so log times can be
    // compared directly with steady_clock::now() in the tests.
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
}

template <typename T>
std::string jsonList(const std::vector<T>& values)
{
    // {1234, 5678} becomes [1234,5678], and an empty vector becomes [].
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        // std::to_string() would turn booleans into 1 and 0, so they get the JSON words instead.
        if constexpr (std::is_same_v<T, bool>)
            out += values[i] ? "true" : "false";
        else
            out += std::to_string(values[i]);
    }
    return out + "]";
}

} // namespace

std::string simulatorScript()
{
    return CALVORA_SIM_SCRIPT;
}

// An empty map file means that no --map argument is passed.
MeterSimulator::MeterSimulator(Options options) : MeterSimulator(std::move(options), std::string()) {}

MeterSimulator::MeterSimulator(Options options, const std::string& mapFile, const std::string& mapOption)
{
    std::vector<std::string> args{"/usr/bin/python3", simulatorScript()};
    if (options.rtu)
        args.push_back("--rtu");
    if (!options.irdaDir.empty()) {
        args.push_back("--irda-dir");
        args.push_back(options.irdaDir);
    }
    if (!mapFile.empty()) {
        args.push_back("--map");
        args.push_back(mapFile);
        // The option is passed only together with a map file; without one it has no effect.
        if (!mapOption.empty()) {
            args.push_back("--map-option");
            args.push_back(mapOption);
        }
    }
    process_ = std::make_unique<ChildProcess>(args);
    // Blocks until the first line of output, so a constructed object has a simulator that has
    // reported itself ready.
    const Json ready = parseLine(process_->readLine(kStartTimeout));
    const auto ok = ready.find("ready");
    // A ready line that is not an object, lacks the member or holds something other than true ends
    // in the exception. The process_ member is then destroyed, which ends the child.
    if (ok == ready.end() || !ok->is_boolean() || !ok->get<bool>())
        fail("did not start: " + textOf(ready, "error", "no reason given"));
    // A missing path is stored as an empty string, which the export methods take to mean that this
    // front-end is not there.
    ptyPath_ = textOf(ready, "pty", "");
    irdaDir_ = textOf(ready, "irda_dir", "");
}

MeterSimulator::MeterSimulator() : MeterSimulator(Options{}) {}

MeterSimulator::~MeterSimulator()
{
    // A destructor must not let exceptions out, yet writeLine() throws if the simulator is gone
    // and wait() throws if it does not quit in time. In both cases terminate() finishes the job;
    // with zero grace, SIGKILL follows SIGTERM almost at once.
    try {
        process_->writeLine("{\"cmd\":\"quit\"}");
        process_->closeInput();
        process_->wait(kQuitTimeout);
    } catch (const std::exception&) {
        process_->terminate(std::chrono::milliseconds(0));
    }
}

nlohmann::json MeterSimulator::command(const std::string& json)
{
    // Held from the write to the read. Replies are matched to commands purely by their order, so
    // two threads must not interleave here.
    const std::lock_guard lock(mutex_);
    process_->writeLine(json);
    Json reply = parseLine(process_->readLine(kReplyTimeout));
    const auto ok = reply.find("ok");
    if (ok == reply.end() || !ok->is_boolean())
        fail("reply without \"ok\" to " + json);
    // The simulator's own error text goes into the exception along with the command that caused
    // it.
    if (!ok->get<bool>())
        fail(textOf(reply, "error", "unknown error") + " (command " + json + ")");
    return reply;
}

const std::string& MeterSimulator::ptyPath() const
{
    return ptyPath_;
}

const std::string& MeterSimulator::irdaDir() const
{
    return irdaDir_;
}

void MeterSimulator::exportAsComPort(int n) const
{
    if (ptyPath_.empty())
        fail("no RTU front-end to export as COM" + std::to_string(n));
    // The final 1 replaces an existing value. The environment belongs to the whole process, so the
    // last simulator exported under a number wins, and children started afterwards inherit the
    // variable.
    setenv(("FENNICK_COM" + std::to_string(n)).c_str(), ptyPath_.c_str(), 1);
}

void MeterSimulator::exportIrdaDir() const
{
    if (irdaDir_.empty())
        fail("no infrared front-end to export");
    setenv("FENNICK_IRDA_DIR", irdaDir_.c_str(), 1);
}

void MeterSimulator::addSlave(int unit)
{
    command(unitCommand("add_slave", unit) + "}");
}

void MeterSimulator::removeSlave(int unit)
{
    command(unitCommand("remove_slave", unit) + "}");
}

void MeterSimulator::addIrdaDevice(int unit, uint32_t deviceId, const std::string& name)
{
    // Eight hexadecimal digits and the terminating zero. The id is padded with zeros, so 0x1A2B
    // becomes "00001A2B".
    char id[9];
    std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(deviceId));
    command(unitCommand("add_slave", unit) + ",\"irda_device\":\"" + id + "\",\"irda_name\":" + quote(name) + "}");
}

void MeterSimulator::setHolding(int unit, int address, const std::vector<uint16_t>& values)
{
    // The values go to consecutive registers from address on. setHolding(1, 10, {1234, 5678})
    // sends {"cmd":"set_holding","unit":1,"address":10,"values":[1234,5678]}.
    command(unitCommand("set_holding", unit) + ",\"address\":" + std::to_string(address) +
            ",\"values\":" + jsonList(values) + "}");
}

std::vector<uint16_t> MeterSimulator::holding(int unit, int address, int count)
{
    const Json reply = command(unitCommand("get_holding", unit) + ",\"address\":" + std::to_string(address) +
                               ",\"count\":" + std::to_string(count) + "}");
    std::vector<uint16_t> values;
    // The numbers are read as int and then narrowed to the 16 bits of a register.
    for (const int v : memberOf<std::vector<int>>(reply, "values"))
        values.push_back(static_cast<uint16_t>(v));
    return values;
}

void MeterSimulator::setCoils(int unit, int address, const std::vector<bool>& values)
{
    command(unitCommand("set_coils", unit) + ",\"address\":" + std::to_string(address) +
            ",\"values\":" + jsonList(values) + "}");
}

std::vector<bool> MeterSimulator::coils(int unit, int address, int count)
{
    const Json reply = command(unitCommand("get_coils", unit) + ",\"address\":" + std::to_string(address) +
                               ",\"count\":" + std::to_string(count) + "}");
    std::vector<bool> values;
    for (const bool v : memberOf<std::vector<bool>>(reply, "values"))
        values.push_back(v);
    return values;
}

void MeterSimulator::setRange(int unit, const std::string& table, int address, int count)
{
    // Table "holding" with address 100 and count 10 leaves registers 100 to 109; requests that go
    // beyond them get exception 2.
    command(unitCommand("set_range", unit) + ",\"table\":" + quote(table) + ",\"address\":" + std::to_string(address) +
            ",\"count\":" + std::to_string(count) + "}");
}

void MeterSimulator::setSlaveId(int unit, const std::map<std::string, std::string>& fields)
{
    // Values are sent as JSON strings even when they stand for numbers; the simulator converts
    // them and rejects what does not fit. The two braces at the end close the fields and the
    // command, and an empty map gives an empty fields object.
    std::string json = unitCommand("set_slave_id", unit) + ",\"fields\":{";
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first)
            json += ',';
        first = false;
        json += quote(name) + ":" + quote(value);
    }
    command(json + "}}");
}

void MeterSimulator::setSlaveIdRaw(int unit, const std::vector<uint8_t>& dataBytes)
{
    command(unitCommand("set_slave_id_raw", unit) + ",\"hex\":\"" + hexOf(dataBytes) + "\"}");
}

void MeterSimulator::injectFault(const std::string& kind, int count, int param)
{
    // The fault applies to the next count requests, after which replies are normal again. What
    // param means depends on the kind.
    command("{\"cmd\":\"fault\",\"kind\":" + quote(kind) + ",\"count\":" + std::to_string(count) +
            ",\"param\":" + std::to_string(param) + "}");
}

void MeterSimulator::injectFaultAt(int address, const std::string& kind, int count, int param)
{
    command("{\"cmd\":\"fault\",\"kind\":" + quote(kind) + ",\"count\":" + std::to_string(count) +
            ",\"param\":" + std::to_string(param) + ",\"address\":" + std::to_string(address) + "}");
}

void MeterSimulator::injectSplitReply(int count, int pieces, int gapMs)
{
    // The same split fault as injectFault() sends, with the pause between the pieces given as
    // well.
    command("{\"cmd\":\"fault\",\"kind\":\"split\",\"count\":" + std::to_string(count) +
            ",\"param\":" + std::to_string(pieces) + ",\"gap_ms\":" + std::to_string(gapMs) + "}");
}

void MeterSimulator::setLineEcho(bool on)
{
    // The std::string is needed: the literal and the result of the conditional are both char
    // pointers, which cannot be added.
    command(std::string("{\"cmd\":\"set_line\",\"echo\":") + (on ? "true" : "false") + "}");
}

void MeterSimulator::setReplyPadding(int bytes)
{
    command("{\"cmd\":\"set_line\",\"pad\":" + std::to_string(bytes) + "}");
}

void MeterSimulator::setBusy(bool on, int turnaroundMs)
{
    command(std::string("{\"cmd\":\"set_busy\",\"enabled\":") + (on ? "true" : "false") +
            ",\"turnaround_ms\":" + std::to_string(turnaroundMs) + "}");
}

void MeterSimulator::clearFaults()
{
    command("{\"cmd\":\"clear_faults\"}");
}

std::vector<MeterSimulator::LoggedRequest> MeterSimulator::requestLog()
{
    // One "log" command returns requests and replies together. This method reads the "log" member
    // and replyLog() the "replies" member.
    const Json reply = command("{\"cmd\":\"log\"}");
    std::vector<LoggedRequest> entries;
    const auto log = reply.find("log");
    if (log == reply.end() || !log->is_array())
        fail("log reply without a log: " + reply.dump());
    for (const Json& e : *log) {
        LoggedRequest entry;
        entry.time = steadyTime(memberOf<double>(e, "t"));
        entry.unit = memberOf<int>(e, "unit");
        entry.function = memberOf<int>(e, "function");
        entry.raw = bytesOfHex(memberOf<std::string>(e, "raw"));
        entry.front = memberOf<std::string>(e, "front");
        // The CRC result is optional in an entry. Without it crcOk keeps the value LoggedRequest
        // starts with.
        if (e.contains("crc_ok"))
            entry.crcOk = memberOf<bool>(e, "crc_ok");
        entries.push_back(std::move(entry));
    }
    return entries;
}

void MeterSimulator::clearLog()
{
    command("{\"cmd\":\"clear_log\"}");
}

void MeterSimulator::loadMap(int unit, const std::string& file, const std::string& option)
{
    std::string json = unitCommand("load_map", unit) + ",\"file\":" + quote(file);
    // An empty option is left out of the command altogether instead of being sent as an empty
    // string.
    if (!option.empty())
        json += ",\"option\":" + quote(option);
    command(json + "}");
}

void MeterSimulator::setPacing(bool enabled, int baud, int bits)
{
    // baud and bits are sent even when pacing is switched off.
    command(std::string("{\"cmd\":\"set_pacing\",\"enabled\":") + (enabled ? "true" : "false") +
            ",\"baud\":" + std::to_string(baud) + ",\"bits\":" + std::to_string(bits) + "}");
}

std::vector<MeterSimulator::LoggedReply> MeterSimulator::replyLog()
{
    const Json reply = command("{\"cmd\":\"log\"}");
    std::vector<LoggedReply> entries;
    const auto replies = reply.find("replies");
    if (replies == reply.end() || !replies->is_array())
        fail("log reply without replies: " + reply.dump());
    for (const Json& e : *replies) {
        LoggedReply entry;
        // Replies carry two times, a start and an end, where requests have one. Both are converted
        // to the same clock, so they can be compared with the request times.
        entry.time = steadyTime(memberOf<double>(e, "t"));
        entry.endTime = steadyTime(memberOf<double>(e, "t_end"));
        entry.unit = memberOf<int>(e, "unit");
        entry.function = memberOf<int>(e, "function");
        entry.raw = bytesOfHex(memberOf<std::string>(e, "raw"));
        entry.front = memberOf<std::string>(e, "front");
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace calvora::test
