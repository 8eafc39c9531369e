#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "fake_progress_window.h"
#include "fake_ui_thread.h"
#include "transfer_pump.h"

namespace testing_support {

/// The transfer pump of tests on the fake user-interface thread: runs its
/// calls until the fake progress window closes, pressing "Done" as soon as
/// the button reads so. A transfer that does not end within a minute fails
/// the test and closes the window.
class CHandTransferPump : public gui::ITransferPump {
public:
    explicit CHandTransferPump(calvora::test::FakeUiThread& ui) : ui_(ui) {}

    void run(gui::IProgressWindow& window, const std::function<void()>& wake) override
    {
        using namespace std::chrono_literals;
        auto& fake = dynamic_cast<CFakeProgressWindow&>(window);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!window.isClosed()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the transfer did not end in time";
                fake.pressButton();
                fake.pressButton();
                return;
            }
            if (ui_.waitForPending(1, 20ms))
                ui_.pumpOne();
            wake();
            if (!window.isClosed() && fake.record().buttonText == "Done")
                fake.pressButton();
        }
    }

    void runUntil(gui::IProgressWindow& window, const std::function<bool()>& done) override
    {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!window.isClosed() && !done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the wait behind the progress window did not end in time";
                return;
            }
            if (ui_.waitForPending(1, 20ms))
                ui_.pumpOne();
            if (beforeEachTurn)
                beforeEachTurn(window);
        }
    }

    /// Called on each turn of runUntil: a test presses the window's button
    /// from here, as a user would while the pump waits.
    std::function<void(gui::IProgressWindow&)> beforeEachTurn;

private:
    calvora::test::FakeUiThread& ui_;
};

} // namespace testing_support
