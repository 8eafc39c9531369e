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
    std::array<std::vector<gui::CInternedText>, kThreads> seen;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&seen, t] {
            for (int i = 0; i < kTexts; ++i) {
                // Each thread walks the texts from another start, so that
                // first askers differ.
                const int which = (i + t * 77) % kTexts;
                seen[t].emplace_back("Interned language " + std::to_string(which));
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kTexts));
        for (int i = 0; i < kTexts; ++i) {
            const int which = (i + t * 77) % kTexts;
            EXPECT_EQ(seen[t][i].text(), "Interned language " + std::to_string(which));
            EXPECT_EQ(seen[t][i], gui::CInternedText("Interned language " + std::to_string(which)));
        }
    }
}

// Threads that make, copy and drop handles of the same few texts at once,
// so that texts are freed and made again while others look them up: every
// handle keeps its text, and once all are dropped no text is left over.
TEST(InternedTextThreads, TextsDroppedAndMadeAgainAtOnceStayWhole)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    // The empty text is held for good from its first use (a default handle,
    // as each thread's recent texts start with): it is made before the count.
    const gui::CInternedText empty;
    const std::size_t before = gui::CInternedText::heldTexts();
    std::vector<std::thread> workers;
    std::array<int, kThreads> wrong{};
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&wrong, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Two texts of another thread's walk each round: the lookups
                // skip this thread's recent texts and meet other threads'
                // releases.
                const std::string a = "Churned text " + std::to_string((i * 7 + t) % 13);
                const std::string b = "Churned text " + std::to_string((i * 5 + t * 3) % 11 + 13);
                gui::CInternedText first(a);
                gui::CInternedText copy = first;
                gui::CInternedText second(b);
                copy = second;
                if (first.text() != a || copy.text() != b || !(copy == second))
                    ++wrong[t];
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    // Each finished thread let go of its recent texts on its way out.
    EXPECT_EQ(gui::CInternedText::heldTexts(), before);
}

} // namespace
