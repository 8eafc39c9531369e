// Faults the simulator puts on the line: each gives its result code, and the
// next transaction on the same connection works.
#include <cctype>
#include <ostream>
#include <string>

#include "sim_connection.h"

namespace fennick_sim_test {
namespace {

using std::chrono::milliseconds;

struct Fault {
  const char* what;
  const char* kind;
  int count;  // requests it spoils; more than one transaction sends means every attempt
  int param;
  int expected;
};

void PrintTo(const Fault& row, std::ostream* out) { *out << row.what; }

class SimFault : public SimConnection, public ::testing::WithParamInterface<Fault> {
 protected:
  void SetUp() override {
    SimConnection::SetUp();
    open(300, 2);
  }
};

TEST_P(SimFault, GivesItsResultCodeAndTheNextTransactionSucceeds) {
  const Fault& fault = GetParam();
  sim_.setHolding(1, 0, {0x1111, 0x2222});
  sim_.setHolding(1, 50, {0x5050});
  sim_.injectFault(fault.kind, fault.count, fault.param);
  uint16_t values[2] = {0xAAAA, 0xBBBB};
  const auto start = Clock::now();
  const int rc = modbus_readHoldingRegisters(id_, 1, 0, 2, values);
  EXPECT_EQ(rc, fault.expected) << fault.what;
  // 300 ms time-out, one attempt of 9 + 300 / 9 ms, and a little slack.
  EXPECT_LT(Clock::now() - start, milliseconds(300 + 42 + 60));
  if (rc == FENNICK_OK) {
    EXPECT_EQ(values[0], 0x1111);
    EXPECT_EQ(values[1], 0x2222);
  }

  sim_.clearFaults();
  uint16_t next = 0;
  EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 50, 1, &next), FENNICK_OK) << "after " << fault.what;
  EXPECT_EQ(next, 0x5050);
}

std::string nameOf(const ::testing::TestParamInfo<Fault>& info) {
  std::string name;
  for (const char c : std::string(info.param.what)) {
    name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

// Retries go out at once, so "every attempt" needs a large count.
constexpr int kEvery = 1000000;

INSTANTIATE_TEST_SUITE_P(
    Faults, SimFault,
    ::testing::Values(Fault{"bad CRC once is retried", "bad_crc", 1, 0, FENNICK_OK},
                      Fault{"bad CRC until the deadline", "bad_crc", kEvery, 0, FENNICK_TIMEOUT},
                      Fault{"truncated once is retried", "truncate", 1, 4, FENNICK_OK},
                      Fault{"truncated to two bytes until the deadline", "truncate", kEvery, 2, FENNICK_TIMEOUT},
                      Fault{"extra byte", "extra_byte", 1, 0, FENNICK_OK},
                      Fault{"extra byte every time", "extra_byte", kEvery, 0, FENNICK_OK},
                      Fault{"delay beyond the time-out", "delay", 1, 450, FENNICK_TIMEOUT},
                      Fault{"silence once is retried", "silence", 1, 0, FENNICK_OK},
                      Fault{"silence", "silence", kEvery, 0, FENNICK_TIMEOUT},
                      Fault{"exception 2", "exception", 1, 2, FENNICK_EXCEPTION_ILLEGAL_DATA_ADDRESS},
                      Fault{"exception 6", "exception", 1, 6, FENNICK_EXCEPTION_SLAVE_BUSY},
                      Fault{"exception code 0", "exception", 1, 0, FENNICK_FRAME_ERROR},
                      Fault{"reply from another address", "other_address", 1, 7, FENNICK_FRAME_ERROR},
                      Fault{"garbage before the reply once", "garbage", 1, 3, FENNICK_OK},
                      Fault{"garbage before every reply", "garbage", kEvery, 5, FENNICK_TIMEOUT}),
    nameOf);

}  // namespace
}  // namespace fennick_sim_test
