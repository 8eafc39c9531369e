#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace fennick_bench {

// A serial line at a set speed between two programs that each open a
// pseudo-terminal: what one writes reaches the other one character time a
// byte, the line carries one direction at a time, and an answer starts no
// sooner than 3.5 characters after the last byte of the request, as a meter
// leaves. A relay thread moves the bytes against absolute deadlines, so its
// own delays do not add up.
class PacedLine {
public:
    using Clock = std::chrono::steady_clock;
    // The pause a meter leaves before it answers, in characters.
    static constexpr double kTurnaroundCharacters = 3.5;

    // Throws when the pseudo-terminals cannot be made.
    explicit PacedLine(Clock::duration characterTime);
    ~PacedLine();
    PacedLine(const PacedLine&) = delete;
    PacedLine& operator=(const PacedLine&) = delete;

    // The path the master opens, and the one the slave opens.
    const std::string& masterPath() const { return master_.path; }
    const std::string& slavePath() const { return slave_.path; }

private:
    struct End {
        int pty = -1;    // our side of the pseudo-terminal
        int keeper = -1; // keeps the far side alive while no program has it open
        std::string path;
    };
    static End openEnd();
    static void closeEnd(End& end);
    void run();

    Clock::duration characterTime_;
    End master_;
    End slave_;
    int stopPipe_[2] = {-1, -1};
    std::thread relay_;
};

} // namespace fennick_bench
