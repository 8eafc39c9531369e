#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "interned_text.h"

namespace {

// Threads that ask for the same texts at once get the same objects, with
// the texts asked for.
TEST(InternedTextThreads, EqualTextsGiveOneObjectOnEveryThread)
{
    constexpr int kThreads = 4;
    constexpr int kTexts = 300;
    std::array<std::vector<const std::string*>, kThreads> seen;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&seen, t] {
            for (int i = 0; i < kTexts; ++i) {
                // Each thread walks the texts from another start, so that
                // first askers differ.
                const int which = (i + t * 77) % kTexts;
                seen[t].push_back(&gui::internedText("Interned language " + std::to_string(which)));
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kTexts));
        for (int i = 0; i < kTexts; ++i) {
            const int which = (i + t * 77) % kTexts;
            EXPECT_EQ(*seen[t][i], "Interned language " + std::to_string(which));
            EXPECT_EQ(seen[t][i], &gui::internedText("Interned language " + std::to_string(which)));
        }
    }
}

} // namespace
