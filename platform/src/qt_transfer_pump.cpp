#include "qt_transfer_pump.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "command_update.h"
#include "progress_window.h"

namespace gui {

namespace {

/// Runs `loop` until `window` closes or `check` ends it: `check` runs at every
/// tick and each time the event dispatcher is about to sleep, which is right
/// after every batch of events (a flag test, so an idle loop still sleeps).
void runLoop(QEventLoop& loop, IProgressWindow& window, std::chrono::milliseconds tick,
             const std::function<void()>& onTick, const std::function<void()>& beforeSleep)
{
    window.setClosedHandler([&loop] { loop.quit(); });
    QTimer timer;
    timer.setInterval(tick);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        onTick();
        if (window.isClosed())
            loop.quit();
    });
    QMetaObject::Connection sleepWatch;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        sleepWatch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, beforeSleep);
    timer.start();
    onTick();
    if (!window.isClosed())
        loop.exec();
    timer.stop();
    QObject::disconnect(sleepWatch);
    window.setClosedHandler({});
}

} // namespace

CQtTransferPump::CQtTransferPump(std::chrono::milliseconds tick) : tick_(tick) {}

void CQtTransferPump::run(IProgressWindow& window, const std::function<void()>& wake)
{
    if (window.isClosed())
        return;
    ++depth_;
    requestCommandUpdate();
    QEventLoop loop;
    // A press of "Stop" is acted on as soon as the events of that press were
    // handled, not only at the next tick.
    bool stopSeen = window.isStopRequested();
    runLoop(loop, window, tick_, wake, [&] {
        if (!stopSeen && window.isStopRequested()) {
            stopSeen = true;
            wake();
        }
    });
    --depth_;
    requestCommandUpdate();
}

void CQtTransferPump::runUntil(IProgressWindow& window, const std::function<bool()>& done)
{
    if (window.isClosed() || done())
        return;
    ++depth_;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    runLoop(loop, window, tick_, check, check);
    --depth_;
}

} // namespace gui
