#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace calvora::test {

class ChildProcess;

/// Absolute path of tests/sim/meter_sim.py.
std::string simulatorScript();

/// Runs tests/sim/meter_sim.py as a child process and drives it over its
/// JSON-lines control channel. Every call waits at most a few seconds for the
/// simulator and throws std::runtime_error on a time-out, an error reply or a
/// dead simulator, so a test can never hang on it. Calls may come from
/// several threads; each command waits for its own reply.
///
/// Slave id fields (setSlaveId) by name, numbers in decimal or 0x hex:
/// first_byte, second_byte, product_code, three_bytes ("1,2,3"),
/// first_device_text, second_device_text (12 characters each),
/// device_version_major, device_version_minor, option_module_text (11),
/// option_module_code, option_version_major, option_version_minor.
/// Fields not given are 0.
///
/// Fault kinds (injectFault, for the next `count` requests to an existing
/// unit): bad_crc, truncate (param = bytes kept), extra_byte, delay (param =
/// ms), silence, exception (param = code), other_address (param = address),
/// garbage (param = bytes before the reply), split (param = pieces), drop
/// (infrared: close the link). silence, drop and exception leave the
/// registers untouched; the others execute the request.
class MeterSimulator {
public:
    struct Options {
        bool rtu = true;
        std::string irdaDir; ///< empty: no infrared front-end
    };

    /// Starts the simulator and waits for its "ready" line (throws on failure).
    explicit MeterSimulator(Options options);
    /// The same with the default options: RTU only.
    MeterSimulator();
    /// Starts the simulator with unit 1 playing the meter of a description
    /// file from the start (see loadMap for mapFile and mapOption).
    MeterSimulator(Options options, const std::string& mapFile, const std::string& mapOption = {});
    /// Sends quit, waits up to 2 s, then kills the process.
    ~MeterSimulator();
    MeterSimulator(const MeterSimulator&) = delete;
    MeterSimulator& operator=(const MeterSimulator&) = delete;

    /// Slave end of the simulator's pseudo-terminal pair ("" without RTU).
    const std::string& ptyPath() const;
    /// The infrared medium directory ("" without the infrared front-end).
    const std::string& irdaDir() const;
    /// setenv("FENNICK_COM<n>", ptyPath()).
    void exportAsComPort(int n) const;
    /// setenv("FENNICK_IRDA_DIR", irdaDir()): the library's infrared medium.
    void exportIrdaDir() const;

    void addSlave(int unit);
    /// Takes the unit off the bus: requests to it get no answer.
    void removeSlave(int unit);
    /// Adds the unit (if new) and puts it on the infrared medium as a device.
    void addIrdaDevice(int unit, uint32_t deviceId, const std::string& name);

    void setHolding(int unit, int address, const std::vector<uint16_t>& values);
    std::vector<uint16_t> holding(int unit, int address, int count);
    void setCoils(int unit, int address, const std::vector<bool>& values);
    std::vector<bool> coils(int unit, int address, int count);
    /// Limits a table ("holding" or "coils") to [address, address + count);
    /// requests outside it get exception 2.
    void setRange(int unit, const std::string& table, int address, int count);

    /// The 55 Report Slave ID data bytes from named fields (see above).
    void setSlaveId(int unit, const std::map<std::string, std::string>& fields);
    /// Arbitrary Report Slave ID data bytes (any length up to 250).
    void setSlaveIdRaw(int unit, const std::vector<uint8_t>& dataBytes);

    void injectFault(const std::string& kind, int count = 1, int param = 0);
    /// The same for the next `count` requests for one register or coil address.
    void injectFaultAt(int address, const std::string& kind, int count = 1, int param = 0);
    /// The next `count` replies come in `pieces` pieces (1-byte pieces when
    /// pieces is at least the reply's length), gapMs apart.
    void injectSplitReply(int count, int pieces, int gapMs);
    /// RTU: the line echoes every byte the master sends, before any reply,
    /// as an RS-485 adapter without echo suppression does.
    void setLineEcho(bool on);
    /// RTU: every reply is followed at once by this many bytes (0x00), as
    /// some meters and adapters add; 0 for none.
    void setReplyPadding(int bytes);
    /// A busy meter: requests are taken in as they arrive and answered in
    /// order, however long an earlier reply takes (a "delay" fault), and a
    /// request that came in while the reply before it was under way is
    /// answered turnaroundMs after that reply. Off: requests are answered as
    /// they are read (on RTU the line is not read while a reply is delayed).
    void setBusy(bool on, int turnaroundMs = 0);
    void clearFaults();

    struct LoggedRequest {
        std::chrono::steady_clock::time_point time; ///< first byte received
        int unit;
        int function;
        std::vector<uint8_t> raw; ///< the frame as received (RTU: with CRC)
        std::string front;        ///< "rtu" or "irda"
        bool crcOk = true;        ///< RTU: false for a frame that was dropped
    };
    std::vector<LoggedRequest> requestLog();
    void clearLog();

    /// Plays the meter of a description file on a unit (added when new): only
    /// the registers and coils its parameters declare exist (others give
    /// exception 2), each holding a value inside its parameter's limits (the
    /// "default" when given; texts their "default", cut to their maximum
    /// length), and Report Slave ID fits the description. option: the option
    /// module's description, "none", or empty for the first module the meter
    /// lists that exists beside it.
    void loadMap(int unit, const std::string& file, const std::string& option = {});

    /// Paces the RTU line: a request counts from when its last byte would
    /// have arrived, the reply starts 3.5 characters later and its bytes reach
    /// the master at the line's rate. baud and bits 0: the master's own line
    /// settings (a character of 10 bits for 8 data bits, no parity, 1 stop bit).
    void setPacing(bool enabled, int baud = 0, int bits = 0);

    struct LoggedReply {
        std::chrono::steady_clock::time_point time;    ///< first byte handed to the master
        std::chrono::steady_clock::time_point endTime; ///< last byte handed over (paced: would arrive)
        int unit;
        int function;
        std::vector<uint8_t> raw; ///< the reply as sent (RTU: with CRC), faults applied
        std::string front;        ///< "rtu" or "irda"
    };
    /// Every reply sent since the last clearLog, in order.
    std::vector<LoggedReply> replyLog();

private:
    nlohmann::json command(const std::string& json);

    std::mutex mutex_;
    std::unique_ptr<ChildProcess> process_;
    std::string ptyPath_;
    std::string irdaDir_;
};

} // namespace calvora::test
