#include "qt_ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace gui {

/// The calls waiting for the user-interface thread and the wake-up they
/// need. Shared by the invoker, its receiver and every waiting caller, so a
/// caller still waiting when the invoker goes away wakes up safely.
class CUiCallQueue {
public:
    /// Queues task and waits for its end; see comm::IUiThread.
    bool invokeAndWait(std::function<void()> task, std::stop_token stop, QObject* receiver);
    /// Runs the waiting calls one after the other until none is left. Runs on
    /// the user-interface thread, also nested inside a call's own event loop.
    void runWaitingCalls();
    /// Takes and releases the lock: what callers did under it is seen as done.
    void synchronizeWithCallers() { const std::lock_guard lock(mutex_); }
    /// Drops the waiting calls (their callers get false) and refuses new ones.
    void close();
    std::size_t waitingCalls();

private:
    enum class State {
        Waiting,
        Running,
        Done,
        Dropped
    };
    struct Call {
        std::function<void()> task;
        State state = State::Waiting;
        std::exception_ptr error;
    };

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::shared_ptr<Call>> waiting_;
    bool wakePosted_ = false;
    bool closed_ = false;
};

namespace {

QEvent::Type wakeEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

/// Lives on the user-interface thread; its wake-up events carry nothing and
/// only make it run the queue.
class CWakeReceiver : public QObject {
public:
    explicit CWakeReceiver(std::shared_ptr<CUiCallQueue> queue) : queue_(std::move(queue)) {}

    bool event(QEvent* event) override
    {
        // The event was made under the queue's lock on the calling thread and
        // handed over by Qt, whose locks ThreadSanitizer cannot see: taking
        // the lock once makes that hand-over visible to it.
        queue_->synchronizeWithCallers();
        if (event->type() != wakeEventType())
            return QObject::event(event);
        const std::shared_ptr<CUiCallQueue> queue = queue_;
        queue->runWaitingCalls();
        return true;
    }

private:
    std::shared_ptr<CUiCallQueue> queue_;
};

} // namespace

bool CUiCallQueue::invokeAndWait(std::function<void()> task, std::stop_token stop, QObject* receiver)
{
    auto call = std::make_shared<Call>();
    call->task = std::move(task);
    std::unique_lock lock(mutex_);
    if (closed_ || stop.stop_requested())
        return false;
    waiting_.push_back(call);
    if (!wakePosted_) {
        // Posted under the lock: close() sets closed_ under it before the
        // receiver is deleted, so the receiver is alive here.
        wakePosted_ = true;
        QCoreApplication::postEvent(receiver, new QEvent(wakeEventType()));
    }
    changed_.wait(lock, stop, [&] { return call->state == State::Done || call->state == State::Dropped; });
    if (call->state == State::Waiting) {
        // Stopped before the task started: it never runs.
        std::erase(waiting_, call);
        return false;
    }
    // A task that has started is waited for to its end: it may use the
    // caller's state.
    changed_.wait(lock, [&] { return call->state == State::Done || call->state == State::Dropped; });
    if (call->state == State::Dropped)
        return false;
    if (call->error)
        std::rethrow_exception(call->error);
    return true;
}

void CUiCallQueue::runWaitingCalls()
{
    std::unique_lock lock(mutex_);
    // Calls queued from here on need a wake-up of their own: this run may be
    // stuck in a task's modal loop and only a new event reaches that loop.
    wakePosted_ = false;
    while (!waiting_.empty()) {
        const std::shared_ptr<Call> call = waiting_.front();
        waiting_.pop_front();
        call->state = State::Running;
        lock.unlock();
        std::exception_ptr error;
        try {
            call->task();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        call->error = error;
        call->state = State::Done;
        // Told with the lock free: a caller woken while this thread still
        // held it would only go to sleep again on the lock.
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
}

void CUiCallQueue::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (const auto& call : waiting_)
        call->state = State::Dropped;
    waiting_.clear();
    changed_.notify_all();
}

std::size_t CUiCallQueue::waitingCalls()
{
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

CQtUiThread::CQtUiThread() : queue_(std::make_shared<CUiCallQueue>()), uiThread_(std::this_thread::get_id())
{
    if (QCoreApplication::instance() == nullptr)
        throw std::logic_error("CQtUiThread -- no application object");
    receiver_ = std::make_unique<CWakeReceiver>(queue_);
}

CQtUiThread::~CQtUiThread()
{
    queue_->close();
}

bool CQtUiThread::invokeAndWait(std::function<void()> task, std::stop_token stop)
{
    if (std::this_thread::get_id() == uiThread_) {
        if (stop.stop_requested())
            return false;
        task();
        return true;
    }
    // Keep the queue alive for this wait even if the invoker goes away.
    const std::shared_ptr<CUiCallQueue> queue = queue_;
    return queue->invokeAndWait(std::move(task), std::move(stop), receiver_.get());
}

} // namespace gui

namespace gui {

std::size_t CQtUiThread::waitingCalls() const
{
    return queue_->waitingCalls();
}

void CQtUiThread::close()
{
    queue_->close();
}

} // namespace gui
