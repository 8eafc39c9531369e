#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "message_receiver.h"
#include "receiver_handle.h"

namespace comm {

/// The process-wide table of receivers of driver responses. Responses carry
/// a handle rather than a pointer, so a receiver that unregistered (because
/// it was destroyed) is no longer found and its late responses are dropped.
/// All operations may be called from any thread; none calls a receiver.
class CReceiverRegistry {
public:
    /// A registry whose first new receiver gets firstHandle.
    explicit CReceiverRegistry(std::int64_t firstHandle = 0);
    CReceiverRegistry(const CReceiverRegistry&) = delete;
    CReceiverRegistry& operator=(const CReceiverRegistry&) = delete;

    /// The program's registry, created on first use.
    static CReceiverRegistry& instance();
    /// Deletes the program's registry (at exit, and between tests). A registry
    /// created afterwards goes on with the handles where this one stopped, so
    /// a stale handle never names a new receiver.
    static void release();

    /// The handle of receiver: its existing handle when it is registered
    /// already, else the next new handle. Throws std::overflow_error when the
    /// handles are used up.
    ReceiverHandle registerReceiver(CMessageReceiver* receiver);
    /// Forgets handle; an unknown handle is ignored.
    void unregisterReceiver(ReceiverHandle handle);
    /// The receiver registered under handle, or null.
    CMessageReceiver* findReceiver(ReceiverHandle handle) const;

    /// The handle the next new receiver will get (above the largest handle
    /// once they are used up).
    std::int64_t nextHandle() const;

private:
    mutable std::mutex mutex_;
    std::int64_t nextHandle_;
    std::map<ReceiverHandle, CMessageReceiver*> receivers_;
};

} // namespace comm
