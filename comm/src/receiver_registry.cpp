/*
 * Hands out numeric handles for message receivers and finds the receiver again by its handle. One
 * shared instance is created on first use and can be released. The handle counter outlives it, so
 * a stale handle never names a receiver of a later instance.
 */
#include "receiver_registry.h"

#include <limits>
#include <memory>
#include <stdexcept>

namespace comm {

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<CReceiverRegistry> g_instance;
std::int64_t g_firstHandleOfNextInstance = 0;

} // namespace

CReceiverRegistry::CReceiverRegistry(std::int64_t firstHandle) : nextHandle_(firstHandle) {}

CReceiverRegistry& CReceiverRegistry::instance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_unique<CReceiverRegistry>(g_firstHandleOfNextInstance);
    return *g_instance;
}

// References obtained from instance() dangle after this call. The counter must be saved before the
// reset: if the next free handle is 7, the next instance starts at 7.
void CReceiverRegistry::release()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        return;
    g_firstHandleOfNextInstance = g_instance->nextHandle();
    g_instance.reset();
}

// Registering the same pointer again returns its existing handle.
ReceiverHandle CReceiverRegistry::registerReceiver(CMessageReceiver* receiver)
{
    std::lock_guard lock(mutex_);
    for (const auto& [handle, registered] : receivers_) {
        if (registered == receiver)
            return handle;
    }
    // Handles are never reused: once the last one is out, registration fails.
    if (nextHandle_ > std::numeric_limits<ReceiverHandle>::max()) {
        throw std::overflow_error("CReceiverRegistry::registerReceiver -- no free handle");
    }
    const auto handle = static_cast<ReceiverHandle>(nextHandle_);
    receivers_.emplace(handle, receiver);
    // Counted only after the insert, so an emplace that throws uses up no handle.
    ++nextHandle_;
    return handle;
}

void CReceiverRegistry::unregisterReceiver(ReceiverHandle handle)
{
    std::lock_guard lock(mutex_);
    receivers_.erase(handle);
}

// Gives null for an unknown handle. The lock is gone on return, so the caller must make sure the
// receiver still exists while using it.
CMessageReceiver* CReceiverRegistry::findReceiver(ReceiverHandle handle) const
{
    std::lock_guard lock(mutex_);
    const auto found = receivers_.find(handle);
    return found == receivers_.end() ? nullptr : found->second;
}

std::int64_t CReceiverRegistry::nextHandle() const
{
    std::lock_guard lock(mutex_);
    return nextHandle_;
}

} // namespace comm
