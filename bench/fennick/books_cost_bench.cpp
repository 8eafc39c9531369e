// What pairing replies with requests costs, two libraries in one process:
//
//   fennick_books_cost_bench <library A> <library B> [rounds]
//
// Each library is loaded with dlopen (each keeps its own connection table
// and books) and the two take turns, scenario by scenario and round by
// round, against the same far end on a pseudo-terminal, so the machine's
// load falls on both alike. Scenarios (time-out T = 300 ms unless said):
//   healthy    500 reads of two registers from a far end that answers at
//              once, silent period 0: wall per read
//   afterStop  a read stopped while the meter works on it (answered 50 ms
//              after the stop), then 5 reads of the same shape of other
//              registers: wall and requests of the first and of the later
//   late       a read answered 1.3 T late, then one read of the same shape:
//              wall of that read
//   dead       a silent line, 3 reads: wall per read
//   lowered    a read at T = 3000 ms on a silent line, the connection
//              opened again at 300 ms: wall of the first read there
// Prints one line per scenario and library: the median over the rounds.
#include <dlfcn.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fennick.h"
#include "pty_responder.h"

namespace {

using fennick_test::Bytes;
using fennick_test::PtyResponder;
using fennick_test::RegisterSlave;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Library {
    std::string name;
    void* handle = nullptr;
    decltype(&modbus_openRtuConnection) open = nullptr;
    decltype(&modbus_closeConnection) close = nullptr;
    decltype(&modbus_readHoldingRegisters) read = nullptr;
    decltype(&modbus_stopTransaction) stop = nullptr;

    template <typename F>
    void bind(F& function, const char* symbol)
    {
        function = reinterpret_cast<F>(dlsym(handle, symbol));
        if (function == nullptr) {
            std::fprintf(stderr, "%s: no %s\n", name.c_str(), symbol);
            std::exit(2);
        }
    }
    explicit Library(const std::string& path) : name(path)
    {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(2);
        }
        bind(open, "modbus_openRtuConnection");
        bind(close, "modbus_closeConnection");
        bind(read, "modbus_readHoldingRegisters");
        bind(stop, "modbus_stopTransaction");
    }
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A far end of its own for each scenario run: a fresh line, so nothing of
// an earlier run is on any books.
struct Line {
    std::shared_ptr<RegisterSlave> slave = std::make_shared<RegisterSlave>(1);
    std::shared_ptr<std::atomic<int>> delayNextMs = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> silent = std::make_shared<std::atomic<bool>>(false);
    PtyResponder responder{[slave = slave, delay = delayNextMs, silent = silent](const Bytes& request) {
        if (silent->load()) {
            return PtyResponder::Reply{};
        }
        PtyResponder::Reply reply = (*slave)(request);
        reply.delay = milliseconds(delay->exchange(0));
        return reply;
    }};
    Line()
    {
        for (int address = 0; address < 20; ++address) {
            slave->setRegister(address, static_cast<std::uint16_t>(address * 0x0101));
        }
        responder.exportAsComPort(1);
    }
};

int openOn(const Library& lib, int timeOutMs, int silentPeriodMs)
{
    const ModbusRtuSettings settings{1, 19200, 0, 0, timeOutMs, silentPeriodMs};
    const int id = lib.open(&settings);
    if (id <= 0) {
        std::fprintf(stderr, "open failed\n");
        std::exit(2);
    }
    return id;
}

struct Figures {
    std::vector<double> healthyUs, stopFirstMs, stopFirstRequests, stopLaterMs, stopLaterRequests, lateMs, deadMs,
        loweredMs;
    int wrong = 0;
};

// A far end that answers every read of two registers at once, with no
// turnaround of its own, so the master's own cost shows.
class PromptSlave {
public:
    PromptSlave()
    {
        int slaveFd = -1;
        char name[256] = {};
        if (openpty(&master_, &slaveFd, name, nullptr, nullptr) != 0) {
            std::exit(2);
        }
        termios tio{};
        tcgetattr(slaveFd, &tio);
        cfmakeraw(&tio);
        tcsetattr(slaveFd, TCSANOW, &tio);
        keeper_ = slaveFd;
        setenv("FENNICK_COM1", name, 1);
        thread_ = std::thread([this] { run(); });
    }
    ~PromptSlave()
    {
        stop_ = true;
        ::close(keeper_);
        thread_.join();
        ::close(master_);
    }

private:
    void run()
    {
        const Bytes reply = fennick_test::withCrc({0x01, 0x03, 0x04, 0x00, 0x00, 0x01, 0x01});
        std::uint8_t buffer[64];
        std::size_t have = 0;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) {
                continue;
            }
            const ssize_t n = ::read(master_, buffer + have, sizeof buffer - have);
            if (n <= 0) {
                continue;
            }
            have += static_cast<std::size_t>(n);
            while (have >= 8) {
                (void)!::write(master_, reply.data(), reply.size());
                std::memmove(buffer, buffer + 8, have - 8);
                have -= 8;
            }
        }
    }
    int master_ = -1;
    int keeper_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void healthy(const Library& lib, Figures& f)
{
    PromptSlave line;
    const int id = openOn(lib, 300, 0);
    std::uint16_t values[2] = {};
    constexpr int kReads = 2000;
    for (int i = 0; i < 20; ++i) {
        lib.read(id, 1, 0, 2, values);
    }
    const auto start = Clock::now();
    for (int i = 0; i < kReads; ++i) {
        if (lib.read(id, 1, 0, 2, values) != FENNICK_OK) {
            ++f.wrong;
        }
    }
    f.healthyUs.push_back(msSince(start) * 1000 / kReads);
    lib.close(id);
}

void afterStop(const Library& lib, Figures& f)
{
    Line line;
    const int id = openOn(lib, 300, 2);
    line.delayNextMs->store(100);
    std::thread stopper([&] {
        while (line.responder.log().empty()) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        std::this_thread::sleep_for(milliseconds(50));
        lib.stop(id);
    });
    std::uint16_t value = 0;
    lib.read(id, 1, 0, 1, &value);
    stopper.join();
    for (int address = 1; address <= 5; ++address) {
        const std::size_t before = line.responder.log().size();
        const auto start = Clock::now();
        const int rc = lib.read(id, 1, address, 1, &value);
        const double ms = msSince(start);
        const double requests = static_cast<double>(line.responder.log().size() - before);
        if (rc == FENNICK_OK && value != address * 0x0101) {
            ++f.wrong;
        }
        (address == 1 ? f.stopFirstMs : f.stopLaterMs).push_back(ms);
        (address == 1 ? f.stopFirstRequests : f.stopLaterRequests).push_back(requests);
    }
    lib.close(id);
}

void late(const Library& lib, Figures& f)
{
    Line line;
    const int id = openOn(lib, 300, 2);
    line.delayNextMs->store(390);
    std::uint16_t value = 0;
    lib.read(id, 1, 0, 1, &value);
    const auto start = Clock::now();
    const int rc = lib.read(id, 1, 1, 1, &value);
    f.lateMs.push_back(msSince(start));
    if (rc == FENNICK_OK && value != 0x0101) {
        ++f.wrong;
    }
    lib.close(id);
}

void dead(const Library& lib, Figures& f)
{
    Line line;
    line.silent->store(true);
    const int id = openOn(lib, 300, 2);
    std::uint16_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        lib.read(id, 1, i, 1, &value);
        f.deadMs.push_back(msSince(start));
    }
    lib.close(id);
}

void lowered(const Library& lib, Figures& f)
{
    Line line;
    line.silent->store(true);
    int id = openOn(lib, 3000, 2);
    std::uint16_t value = 0;
    lib.read(id, 1, 0, 1, &value);
    lib.close(id);
    id = openOn(lib, 300, 2);
    const auto start = Clock::now();
    lib.read(id, 1, 1, 1, &value);
    f.loweredMs.push_back(msSince(start));
    lib.close(id);
}

void print(const Library& lib, const Figures& f)
{
    std::printf("%s\n", lib.name.c_str());
    std::printf("  healthy: %.1f us a read\n", median(f.healthyUs));
    std::printf("  after a stop: first read %.1f ms, %.0f requests; later reads %.1f ms, %.0f requests each\n",
                median(f.stopFirstMs), median(f.stopFirstRequests), median(f.stopLaterMs), median(f.stopLaterRequests));
    std::printf("  read after a reply 1.3 T late: %.1f ms\n", median(f.lateMs));
    std::printf("  dead line: %.1f ms a read\n", median(f.deadMs));
    std::printf("  time-out lowered from 3000 to 300 ms: first read %.1f ms\n", median(f.loweredMs));
    std::printf("  wrong values: %d\n", f.wrong);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <library A> <library B> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    std::vector<Library> libraries{Library(argv[1]), Library(argv[2])};
    std::vector<Figures> figures(2);
    for (int round = 0; round < rounds; ++round) {
        for (const auto& scenario : {healthy, afterStop, late, dead, lowered}) {
            for (std::size_t i = 0; i < libraries.size(); ++i) {
                const std::size_t which = (round % 2 == 0) ? i : 1 - i;
                scenario(libraries[which], figures[which]);
            }
        }
    }
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        print(libraries[i], figures[i]);
    }
    return 0;
}
