// The whole stack under load against the simulated meter: thousands of mixed
// reads and writes while the line misbehaves in every way the simulator
// knows, receivers are cancelled from another thread and, at the end, the
// driver manager is deleted in the middle of a run. No response may be lost,
// doubled or carry another register's value.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver_manager.h"
#include "fake_ui_thread.h"
#include "meter_simulator.h"
#include "modbus_transport.h"
#include "settings_store.h"
#include "simulated_port.h"
#include "transport_fixture.h"

namespace calvora::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kComPort = 11;
constexpr int kTimeOutMs = 300;
constexpr int kReceivers = 30;
constexpr int kRequests = 2000;
/// Reads go to registers 0.., writes to registers kWriteBase.., one register each.
constexpr int kWriteBase = 3000;

/// The value register a holds: distinct for every register.
std::uint16_t valueOfRegister(int address)
{
    return static_cast<std::uint16_t>(10000 + address);
}
/// The value write i writes: distinct for every write, and from every register value.
std::uint16_t valueOfWrite(int i)
{
    return static_cast<std::uint16_t>(40000 + i);
}

/// One request of the run: the parameter number i names it.
struct Request {
    bool isWrite = false;
    int address = 0;
    int receiver = 0;
};

/// One step of the line's misbehaviour: the faults it injects together fall
/// on the same request.
using FaultStep = std::function<void(MeterSimulator&)>;

FaultStep fault(const std::string& kind, int param)
{
    return [kind, param](MeterSimulator& sim) { sim.injectFault(kind, 1, param); };
}

/// A reply later than the time-out that also arrives spoilt: the meter still
/// sends it, and the bytes of a late reply must never be taken as the answer
/// to the request under way.
FaultStep lateAnd(int delayMs, const std::string& kind, int param)
{
    return [=](MeterSimulator& sim) {
        sim.injectFault("delay", 1, delayMs);
        sim.injectFault(kind, 1, param);
    };
}

/// A late reply in two pieces further apart than a reply may pause.
FaultStep lateAndSplitAboveTheGap(int delayMs)
{
    return [=](MeterSimulator& sim) {
        sim.injectFault("delay", 1, delayMs);
        sim.injectSplitReply(1, 2, 80);
    };
}

/// Every fault kind of the simulator, with a parameter that makes it bite;
/// replies later than the time-out among them, which the meter still sends,
/// some of them spoilt as well.
const std::vector<FaultStep> kFaults = {
    fault("bad_crc", 0),
    fault("truncate", 3),
    fault("extra_byte", 0),
    fault("delay", kTimeOutMs / 3),
    fault("silence", 0),
    fault("delay", 320),
    fault("exception", 4),
    fault("other_address", 9),
    fault("garbage", 4),
    fault("delay", 520),
    fault("split", 3),
    fault("drop", 0),
    fault("delay", 720),
    lateAnd(400, "bad_crc", 0),
    lateAndSplitAboveTheGap(350),
    lateAnd(450, "exception", 4),
    lateAnd(380, "truncate", 3),
    lateAnd(500, "garbage", 3),
};

class StressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_ = std::make_unique<MeterSimulator>();
        // A meter that keeps reading the line while it works and answers every
        // request it heard, in order: a late reply is followed by the replies
        // to the requests that came meanwhile.
        sim_->setBusy(true);
        installSimulatedPort(*sim_, {.comPort = kComPort, .timeOutMs = kTimeOutMs, .baudRate = 115200});
        ui_ = std::make_shared<FakeUiThread>();
        manager_ = std::make_unique<comm::CDriverManager>(ui_);
        for (int n = 0; n < kReceivers; ++n)
            receivers_.push_back(std::make_unique<RecordingReceiver>());
    }
    void TearDown() override
    {
        manager_.reset();
        receivers_.clear();
        gui::setSettingsStore(nullptr);
        sim_.reset();
    }

    comm::CModbusRtuDriver& driver() { return manager_->getRtuDriver(); }

    void queue(int i, const Request& request)
    {
        const comm::ReceiverHandle handle = receivers_[request.receiver]->handle();
        if (request.isWrite) {
            driver().getTransport().queueWriteRequest(
                writeItem(handle, i, holdingRegister(request.address), 6, valueOfWrite(i)));
        } else {
            driver().getTransport().queueReadRequest(readItem(handle, i, holdingRegister(request.address), 6));
        }
    }

    /// Pumps the worker's passes until done() holds or timeout passes.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds timeout)
    {
        return ui_->pumpUntil(done, timeout);
    }

    /// Responses per request, and the checks that hold for every one of them:
    /// at most one each, and a successful read carries its own register's value.
    std::map<int, int> checkResponses(const std::vector<Request>& requests)
    {
        std::map<int, int> count;
        for (const auto& receiver : receivers_) {
            for (const ReceivedResponse& response : receiver->received) {
                const int i = response.parameterNumber;
                EXPECT_TRUE(i >= 0 && i < static_cast<int>(requests.size())) << "an unknown response " << i;
                if (i < 0 || i >= static_cast<int>(requests.size()))
                    continue;
                ++count[i];
                const Request& request = requests[i];
                EXPECT_EQ(response.isRead, !request.isWrite) << "request " << i;
                if (response.isRead && response.success &&
                    response.valueText != std::to_string(valueOfRegister(request.address))) {
                    ++wrongValues_;
                    ADD_FAILURE() << "read " << i << " of register " << request.address
                                  << " succeeded with another value: " << response.valueText;
                }
            }
        }
        for (const auto& [i, n] : count)
            EXPECT_EQ(n, 1) << "request " << i << " got " << n << " responses";
        return count;
    }

    /// Checks, as each write's response comes, that a write that succeeded is
    /// in the meter already: an acknowledgement taken from another write's
    /// reply comes before the meter applied this one (or it never does).
    void checkWritesAsTheyCome(const std::vector<Request>& requests)
    {
        for (const auto& receiver : receivers_) {
            receiver->onReceive = [this, &requests](const ReceivedResponse& response) {
                const int i = response.parameterNumber;
                if (response.isRead || !response.success || i < 0 || i >= static_cast<int>(requests.size()))
                    return;
                const std::vector<std::uint16_t> held = sim_->holding(1, requests[i].address, 1);
                if (held != std::vector<std::uint16_t>{valueOfWrite(i)}) {
                    ++wrongValues_;
                    ADD_FAILURE() << "write " << i << " of register " << requests[i].address
                                  << " succeeded before the meter had applied it";
                }
            };
        }
    }

    /// Successful responses with another request's value or acknowledgement.
    int wrongValues_ = 0;
    std::unique_ptr<MeterSimulator> sim_;
    std::shared_ptr<FakeUiThread> ui_;
    std::unique_ptr<comm::CDriverManager> manager_;
    std::vector<std::unique_ptr<RecordingReceiver>> receivers_;
};

TEST_F(StressTest, EveryRequestGetsOneTrueResponseWhileTheLineFailsAndReceiversCancel)
{
    std::mt19937 random(20261217);
    std::vector<std::uint16_t> registers;
    for (int a = 0; a < kRequests; ++a)
        registers.push_back(valueOfRegister(a));
    sim_->setHolding(1, 0, registers);

    std::vector<Request> requests;
    int nextRead = 0;
    int nextWrite = kWriteBase;
    for (int i = 0; i < kRequests; ++i) {
        Request request;
        request.isWrite = random() % 3 == 0;
        request.address = request.isWrite ? nextWrite++ : nextRead++;
        request.receiver = static_cast<int>(random() % kReceivers);
        requests.push_back(request);
    }
    // Receivers 0, 3, 6, ... are cancelled during the run.
    std::set<int> cancelled;
    for (int r = 0; r < kReceivers; r += 3)
        cancelled.insert(r);

    // One fault of the next kind for every kFaultEvery responses delivered, so
    // the line misbehaves all through the run, whatever its pace.
    constexpr int kFaultEvery = 15;
    int faultsInjected = 0;
    const auto injectAsTheRunGoes = [&] {
        int delivered = 0;
        for (const auto& receiver : receivers_)
            delivered += static_cast<int>(receiver->received.size());
        while (faultsInjected <= delivered / kFaultEvery) {
            kFaults[faultsInjected % kFaults.size()](*sim_);
            ++faultsInjected;
        }
    };
    checkWritesAsTheyCome(requests);
    injectAsTheRunGoes();
    std::thread canceller([&] {
        for (const int r : cancelled) {
            std::this_thread::sleep_for(300ms);
            driver().cancelRequests(receivers_[r]->handle());
        }
    });

    const auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i)
        queue(i, requests[i]);
    const auto answered = [&] {
        injectAsTheRunGoes();
        for (int r = 0; r < kReceivers; ++r) {
            if (cancelled.count(r) != 0)
                continue;
            int expected = 0;
            for (const Request& request : requests)
                expected += request.receiver == r ? 1 : 0;
            if (static_cast<int>(receivers_[r]->received.size()) < expected)
                return false;
        }
        return true;
    };
    canceller.join();
    const bool done = pumpUntil(answered, 600s);
    sim_->clearFaults();
    // Anything still on its way would show up as a second response.
    pumpUntil([] { return false; }, 1s);
    ASSERT_TRUE(done) << "the run did not finish";

    const std::map<int, int> count = checkResponses(requests);
    int failed = 0;
    int succeeded = 0;
    for (int i = 0; i < kRequests; ++i) {
        if (cancelled.count(requests[i].receiver) == 0) {
            EXPECT_EQ(count.count(i), 1u) << "request " << i << " of a receiver never cancelled got no response";
        }
    }
    for (const auto& receiver : receivers_) {
        for (const ReceivedResponse& response : receiver->received) {
            (response.success ? succeeded : failed) += 1;
            // A write that succeeded left its value in its register.
            if (!response.isRead && response.success) {
                const Request& request = requests[response.parameterNumber];
                EXPECT_EQ(sim_->holding(1, request.address, 1),
                          std::vector<std::uint16_t>{valueOfWrite(response.parameterNumber)});
            }
        }
    }
    std::printf("stress: %d requests, %d faults injected, %d responses (%d failed, %d successful with another "
                "request's value), %zu receivers cancelled, %.1f s\n",
                kRequests, faultsInjected, succeeded + failed, failed, wrongValues_, cancelled.size(),
                std::chrono::duration<double>(Clock::now() - start).count());
    EXPECT_EQ(wrongValues_, 0) << "successful responses carried another request's value or acknowledgement";
    EXPECT_GT(failed, 0) << "the injected faults never made a request fail";
    EXPECT_GT(succeeded, failed);
}

TEST_F(StressTest, DeletingTheManagerMidRunLosesNothingTwiceAndReturnsPromptly)
{
    std::vector<std::uint16_t> registers;
    for (int a = 0; a < 400; ++a)
        registers.push_back(valueOfRegister(a));
    sim_->setHolding(1, 0, registers);
    std::vector<Request> requests;
    for (int i = 0; i < 400; ++i)
        requests.push_back(Request{i % 4 == 0, i % 4 == 0 ? kWriteBase + i : i, i % kReceivers});
    for (int i = 0; i < static_cast<int>(requests.size()); ++i)
        queue(i, requests[i]);
    sim_->injectFault("delay", 50, kTimeOutMs / 3);

    int delivered = 0;
    const auto someDelivered = [&] {
        delivered = 0;
        for (const auto& receiver : receivers_)
            delivered += static_cast<int>(receiver->received.size());
        return delivered >= 100;
    };
    ASSERT_TRUE(pumpUntil(someDelivered, 120s));
    const auto start = Clock::now();
    manager_.reset();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("deleting the manager after %d of %zu responses took %.3f s\n", delivered, requests.size(), took);
    // At most the transaction under way, which ends by its time-out.
    EXPECT_LT(took, 2.0 * kTimeOutMs / 1000.0 + 0.5);
    EXPECT_EQ(ui_->pending(), 0u);
    checkResponses(requests);
}

} // namespace
} // namespace calvora::test
