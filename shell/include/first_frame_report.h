#pragma once

// Header only: the start-up benchmark's empty window includes it without
// linking anything of the program, so both report the same moment.

#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "first_frame_watch.h"

namespace gui {

/// Names the moment a window is first on screen for whoever measures the
/// start: when the environment variable CALVORA_REPORT_FIRST_FRAME is set,
/// the line "first frame" goes to standard output once the window's first
/// exposure has been painted and handed to the display.
struct CFirstFrameReport {
    static constexpr const char* kVariable = "CALVORA_REPORT_FIRST_FRAME";
    static constexpr const char* kLine = "first frame\n";

    /// Watches `window` (a top-level widget, before it is shown) when the
    /// variable asks for it.
    static void watch(QWidget& window)
    {
        if (std::getenv(kVariable) == nullptr)
            return;
        CFirstFrameWatch::onFirstFrame(window, [] {
            std::fputs(kLine, stdout);
            std::fflush(stdout);
        });
    }
};

} // namespace gui
