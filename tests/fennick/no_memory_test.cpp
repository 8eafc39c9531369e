// The exported functions when an allocation fails: each returns one of its
// own error codes, never lets std::bad_alloc out into its C caller, and the
// connection works again once memory is there. This executable replaces the
// global operator new so that allocations of the test's own thread can be
// made to fail; the far end's thread allocates as usual.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "fennick.h"
#include "pty_connection.h"

namespace {

thread_local bool allocationsFail = false;
std::atomic<int> refusedAllocations{0};

} // namespace

void* operator new(std::size_t size)
{
    if (allocationsFail) {
        ++refusedAllocations;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using fennick_test::PtyConnection;

// Runs call with every allocation of this thread failing; the refused
// allocations are counted so a call that never allocated is told apart.
struct Outcome {
    int32_t result;
    int refused;
};
Outcome withoutMemory(const std::function<int32_t()>& call)
{
    refusedAllocations = 0;
    allocationsFail = true;
    const int32_t result = call();
    allocationsFail = false;
    return {result, refusedAllocations.load()};
}

class NoMemory : public PtyConnection {
protected:
    void SetUp() override { open(200); }
};

TEST_F(NoMemory, EachFunctionGivesItsOwnErrorCodeAndTheConnectionGoesOn)
{
    slave_->setRegister(10, 4321);
    // Unit 7 is silent: its time-out is remembered for the line, which takes
    // memory.
    const std::string longPath = "/dev/" + std::string(200, 'x');
    const ModbusRtuSettings settings = fennick_test::rtuSettings(1, 200);
    // A transfer needs no memory once its request is built: it gives the
    // code of what happened on the line (unit 7 is silent), never the
    // "refused before any transfer" code of a request that went out.
    const struct {
        const char* what;
        std::function<int32_t()> call;
        int32_t expected;
        bool allocates;
    } cases[] = {
        {"a read",
         [&] {
             uint16_t value = 0;
             return modbus_readHoldingRegisters(id_, 7, 10, 1, &value);
         },
         FENNICK_TIMEOUT, false},
        {"a write",
         [&] {
             const uint16_t value = 1;
             return modbus_writeHoldingRegisters(id_, 7, 10, 1, &value);
         },
         FENNICK_TIMEOUT, false},
        {"an open", [&] { return modbus_openRtuConnection(&settings); }, FENNICK_INVALID_CONNECTION, true},
        {"a port path", [&] { return modbus_setComPortPath(2, longPath.c_str()); }, FENNICK_INVALID_CONNECTION, true},
    };
    for (const auto& c : cases) {
        const Outcome outcome = withoutMemory(c.call);
        if (c.allocates) {
            EXPECT_GT(outcome.refused, 0) << c.what << " allocated nothing: the case tests nothing";
        } else {
            EXPECT_EQ(outcome.refused, 0) << c.what << " needed memory once its request was built";
        }
        EXPECT_EQ(outcome.result, c.expected) << c.what;
        uint16_t value = 0;
        EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 10, 1, &value), FENNICK_OK) << "after " << c.what;
        EXPECT_EQ(value, 4321) << "after " << c.what;
    }
}

// A connection whose line has a request on its books (its reply comes
// late) is closed while no memory can be had: the close succeeds, the
// process lives on, and the books outlive it: on the connection opened
// next, a read of the same shape does not take the late reply.
TEST(NoMemoryOnClose, TheBooksSurviveAndTheLateReplyIsNotTakenByTheNextConnection)
{
    auto meter = std::make_shared<fennick_test::RegisterSlave>(7);
    meter->setRegister(10, 0x1010);
    meter->setRegister(20, 0x2020);
    auto late = std::make_shared<std::atomic<bool>>(true);
    fennick_test::PtyResponder responder([meter, late](const fennick_test::Bytes& request) {
        fennick_test::PtyResponder::Reply reply = (*meter)(request);
        if (late->exchange(false)) {
            reply.delay = std::chrono::milliseconds(400);
        }
        return reply;
    });
    responder.exportAsComPort(1);
    const ModbusRtuSettings settings = fennick_test::rtuSettings(1, 250);
    int32_t id = modbus_openRtuConnection(&settings);
    ASSERT_GT(id, 0);
    uint16_t value = 0;
    ASSERT_EQ(modbus_readHoldingRegisters(id, 7, 10, 1, &value), FENNICK_TIMEOUT);

    const Outcome closed = withoutMemory([&] { return modbus_closeConnection(id); });
    EXPECT_EQ(closed.result, FENNICK_OK);

    id = modbus_openRtuConnection(&settings);
    ASSERT_GT(id, 0);
    value = 0;
    const int32_t rc = modbus_readHoldingRegisters(id, 7, 20, 1, &value);
    if (rc == FENNICK_OK) {
        EXPECT_EQ(value, 0x2020) << "the read took the late reply of the read before the close";
    } else {
        EXPECT_EQ(rc, FENNICK_TIMEOUT);
    }
    value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id, 7, 20, 1, &value), FENNICK_OK);
    EXPECT_EQ(value, 0x2020);
    EXPECT_EQ(modbus_closeConnection(id), FENNICK_OK);
}

} // namespace
