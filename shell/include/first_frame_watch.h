#pragma once

// Header only: the start-up benchmark's empty window uses it through
// first_frame_report.h without linking anything of the program.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace gui {

/// Runs a task once a top-level window's first exposure has been painted and
/// handed to the display: what the user first sees is there, and what comes
/// next may take its time.
class CFirstFrameWatch : public QObject {
public:
    /// Watches `window` (before it is shown); `then` runs once, right after
    /// its first frame, and not at all when the window goes first.
    static void onFirstFrame(QWidget& window, std::function<void()> then)
    {
        QCoreApplication::instance()->installEventFilter(new CFirstFrameWatch(window, std::move(then)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || window_ == nullptr || watched != window_->windowHandle() ||
            !window_->windowHandle()->isExposed())
            return false;
        // The exposure is handled here, paint and flush included, so that
        // the task follows the frame rather than holding it up.
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        deleteLater();
        if (then_)
            std::exchange(then_, {})();
        return true;
    }

private:
    CFirstFrameWatch(QWidget& window, std::function<void()> then)
        : QObject(&window), window_(&window), then_(std::move(then))
    {
    }

    QPointer<QWidget> window_;
    std::function<void()> then_;
};

} // namespace gui
