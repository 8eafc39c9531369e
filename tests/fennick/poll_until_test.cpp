#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "poll_until.h"

namespace fennick_test {
namespace {

using std::chrono::steady_clock;

class PollUntil : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK), 0); }
    void TearDown() override
    {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    int pipe_[2] = {-1, -1};
};

// A wait whose deadline has passed still looks at the descriptor once, so
// "nothing came by the deadline" is a fact about the descriptor, not a guess.
TEST_F(PollUntil, DeadlineInThePastStillLooksAtTheDescriptor)
{
    const auto past = steady_clock::now() - std::chrono::seconds(1);
    EXPECT_EQ(fennick::pollUntil(pipe_[0], POLLIN, past), 0) << "nothing written";
    ASSERT_EQ(::write(pipe_[1], "x", 1), 1);
    EXPECT_NE(fennick::pollUntil(pipe_[0], POLLIN, past) & POLLIN, 0) << "a byte waits";
}

} // namespace
} // namespace fennick_test
