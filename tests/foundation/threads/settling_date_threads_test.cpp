#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "../fixed_time_zone.h"
#include "property_settling_date_value.h"

namespace gui {
namespace {

TEST(SettlingDateThreads, DateFromTextOnSeveralThreadsAtOnce)
{
    // The worker threads convert settling dates while the user-interface
    // thread does the same: every thread must get its own texts.
    const FixedTimeZone zone;
    const char* texts[] = {"15. June", "1. Marts", "30. February", "31. December"};
    const char* expected[] = {"2000-06-15T00:00:00", "2000-03-01T00:00:00", "2000-03-01T00:00:00",
                              "2000-12-31T00:00:00"};
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (std::size_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
                if (dateFromText(texts[t]) != expected[t])
                    ++mismatches[t];
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < 4; ++t)
        EXPECT_EQ(mismatches[t], 0) << texts[t];
}

} // namespace
} // namespace gui
