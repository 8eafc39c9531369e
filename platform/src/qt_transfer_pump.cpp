#include "qt_transfer_pump.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "progress_window.h"

namespace gui {

CQtTransferPump::CQtTransferPump(std::chrono::milliseconds tick) : tick_(tick) {}

void CQtTransferPump::run(IProgressWindow& window, const std::function<void()>& wake)
{
    if (window.isClosed())
        return;
    ++depth_;
    QEventLoop loop;
    window.setClosedHandler([&loop] { loop.quit(); });

    QTimer timer;
    timer.setInterval(tick_);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        wake();
        if (window.isClosed())
            loop.quit();
    });
    // A press of "Stop" is acted on as soon as the events of that press were
    // handled, not only at the next tick; the check is a flag, so the
    // dispatcher still sleeps when nothing happens.
    bool stopSeen = window.isStopRequested();
    QMetaObject::Connection stopWatch;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        stopWatch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            if (!stopSeen && window.isStopRequested()) {
                stopSeen = true;
                wake();
            }
        });
    }
    timer.start();
    wake();
    if (!window.isClosed())
        loop.exec();
    timer.stop();
    QObject::disconnect(stopWatch);
    window.setClosedHandler({});
    --depth_;
}

} // namespace gui
