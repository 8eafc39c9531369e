/*
 * Checks how the receiver registry gives out handles and finds receivers by them. Handles count
 * upwards and belong to one registration: a receiver still registered gets its handle again, while
 * one that left and returns gets a new one. Most tests use a registry of their own; the last one
 * uses the program's shared instance and therefore releases it at the end.
 */
#include "receiver_registry.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

// Does nothing with a message, because the registry tests only compare addresses.
struct Receiver : comm::CMessageReceiver {
    void receive(const gui::IMessage&) override {}
};

TEST(ReceiverRegistry, HandsOutHandlesFromZeroUpwards)
{
    comm::CReceiverRegistry registry;
    Receiver a, b, c;
    EXPECT_EQ(registry.registerReceiver(&a), 0);
    EXPECT_EQ(registry.registerReceiver(&b), 1);
    EXPECT_EQ(registry.registerReceiver(&c), 2);
    EXPECT_EQ(registry.findReceiver(0), &a);
    EXPECT_EQ(registry.findReceiver(1), &b);
    EXPECT_EQ(registry.findReceiver(2), &c);
    // A handle not given out, negative ones included, finds null instead of raising an error.
    EXPECT_EQ(registry.findReceiver(3), nullptr);
    EXPECT_EQ(registry.findReceiver(-1), nullptr);
}

TEST(ReceiverRegistry, RegisteringTheSameReceiverTwiceGivesItsHandleAgain)
{
    comm::CReceiverRegistry registry;
    Receiver a, b;
    registry.registerReceiver(&a);
    const comm::ReceiverHandle handle = registry.registerReceiver(&b);
    EXPECT_EQ(registry.registerReceiver(&b), handle);
    // Two receivers used 0 and 1, so a next handle of 2 shows that the repeated registration used
    // none up.
    EXPECT_EQ(registry.nextHandle(), 2);
}

TEST(ReceiverRegistry, HandlesAreNeverReusedAfterUnregistering)
{
    comm::CReceiverRegistry registry;
    Receiver receivers[4];
    for (auto& r : receivers)
        registry.registerReceiver(&r);
    registry.unregisterReceiver(3);
    EXPECT_EQ(registry.findReceiver(3), nullptr);
    EXPECT_EQ(registry.findReceiver(2), &receivers[2]);
    Receiver later;
    // Handles 0 to 3 are spent, so the next is 4 although 3 is free again.
    EXPECT_EQ(registry.registerReceiver(&later), 4);
    // The receiver that left comes back under a new handle.
    EXPECT_EQ(registry.registerReceiver(&receivers[3]), 5);
    EXPECT_EQ(registry.findReceiver(3), nullptr);
}

TEST(ReceiverRegistry, UnregisteringTwiceOrAnUnknownHandleIsHarmless)
{
    comm::CReceiverRegistry registry;
    Receiver a, b;
    registry.registerReceiver(&a);
    registry.registerReceiver(&b);
    registry.unregisterReceiver(0);
    registry.unregisterReceiver(0);
    registry.unregisterReceiver(77);
    EXPECT_EQ(registry.findReceiver(0), nullptr);
    EXPECT_EQ(registry.findReceiver(1), &b);
}

TEST(ReceiverRegistry, RefusesANewReceiverOnceTheHandlesAreUsedUp)
{
    // Starting at the largest handle leaves room for exactly one registration.
    comm::CReceiverRegistry registry(std::numeric_limits<comm::ReceiverHandle>::max());
    Receiver last, more;
    EXPECT_EQ(registry.registerReceiver(&last), std::numeric_limits<comm::ReceiverHandle>::max());
    EXPECT_THROW(registry.registerReceiver(&more), std::overflow_error);
    // A receiver already registered is still answered after the handles have run out, since it
    // needs no new one.
    EXPECT_EQ(registry.registerReceiver(&last), std::numeric_limits<comm::ReceiverHandle>::max());
}

TEST(ReceiverRegistry, TheProgramsRegistryGoesOnWithItsHandlesAfterARelease)
{
    Receiver a, b;
    const comm::ReceiverHandle first = comm::CReceiverRegistry::instance().registerReceiver(&a);
    EXPECT_EQ(&comm::CReceiverRegistry::instance(), &comm::CReceiverRegistry::instance());
    comm::CReceiverRegistry::release();
    comm::CReceiverRegistry& fresh = comm::CReceiverRegistry::instance();
    EXPECT_EQ(fresh.findReceiver(first), nullptr);
    // Compared with the earlier handle and not with a fixed number, because other tests in the
    // same process may have used the shared instance.
    EXPECT_GT(fresh.registerReceiver(&b), first);
    // The receivers are local, so the shared registry must not keep a pointer to them after the
    // test.
    comm::CReceiverRegistry::release();
}

} // namespace
