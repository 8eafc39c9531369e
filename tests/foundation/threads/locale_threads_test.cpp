/*
 * Runs four workers that each do 200 rounds of locale lookups and number conversions while the
 * main thread switches the application locale 100 times. Failures are counted in an atomic and
 * judged after the joins.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "application_locale.h"
#include "locale_factory.h"
#include "number_text.h"

namespace {

// Worker threads read the application locale, build locales and convert
// numbers while the user-interface thread may set the application locale.
TEST(LocaleThreads, FactoryCacheAndApplicationLocaleAreSafeAcrossThreads)
{
    const char* const names[] = {"English", "eng", "German", "deu", "Danish", "Klingon"};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Built twice from one name: the pair must compare equal even while other threads
                // ask for the same name.
                const std::locale a = gui::makeLocale(names[(t + i) % 6]);
                const std::locale b = gui::makeLocale(names[(t + i) % 6]);
                if (a != b || gui::formatFixed(1.25) != "1.250000" || gui::textToInt("42") != 42)
                    ++mismatches;
                (void)gui::localeKey(gui::applicationLocale());
            }
        });
    }
    for (int i = 0; i < 100; ++i)
        gui::setApplicationLocale(gui::makeLocale(i % 2 == 0 ? "German" : "English"));
    for (auto& w : workers)
        w.join();
    // Leaves English set, since the application locale outlives this test.
    gui::setApplicationLocale(gui::makeLocale("English"));
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(gui::makeLocale("eng"), gui::makeLocale("English"));
}

} // namespace
