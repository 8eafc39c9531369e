/*
 * Keeps open transports in arrays indexed directly by connection id, so slot 0 stays unused. A
 * slot counts as open only while its inUse_ flag is set: open() stores the transport before
 * raising the flag, close() lowers the flag before destroying the transport, and find() reads the
 * flag before the pointer.
 */
#include "connection_table.h"

#include <new>

#include "fennick.h"

namespace fennick {

ConnectionTable& ConnectionTable::instance()
{
    // Destroyed when the library is unloaded, which closes every connection still open.
    static ConnectionTable table;
    return table;
}

int ConnectionTable::open(const std::function<std::unique_ptr<Transport>()>& connect)
{
    // Held through connect() as well, so a slow open delays every other open(), close() and
    // stop().
    const std::lock_guard lock(openCloseMutex_);
    for (int id = kFirstId; id <= kLastId; ++id) {
        if (inUse_[id].load(std::memory_order_relaxed)) {
            continue;
        }
        std::unique_ptr<Transport> transport;
        try {
            transport = connect();
        } catch (const std::bad_alloc&) {
            // The open functions are called from C: a failed allocation is a
            // failed open.
            return FENNICK_INVALID_CONNECTION;
        }
        if (!transport) {
            return FENNICK_INVALID_CONNECTION;
        }
        transports_[id] = std::move(transport);
        // The release pairs with the acquire load in find(): a thread that sees true also sees the
        // pointer stored above.
        inUse_[id].store(true, std::memory_order_release);
        return id;
    }
    return FENNICK_INVALID_CONNECTION;
}

int ConnectionTable::close(int id)
{
    const std::lock_guard lock(openCloseMutex_);
    if (id < kFirstId || id > kLastId || !inUse_[id].load(std::memory_order_relaxed)) {
        return FENNICK_NOT_OPEN;
    }
    inUse_[id].store(false, std::memory_order_release);
    transports_[id].reset();
    return FENNICK_OK;
}

int ConnectionTable::stop(int id)
{
    const std::lock_guard lock(openCloseMutex_);
    // find() takes no lock itself, so it can be called with the mutex held.
    Transport* transport = find(id);
    if (transport == nullptr) {
        return FENNICK_INVALID_CONNECTION;
    }
    transport->requestStop();
    return FENNICK_OK;
}

Transport* ConnectionTable::find(int id) const
{
    if (id < kFirstId || id > kLastId || !inUse_[id].load(std::memory_order_acquire)) {
        return nullptr;
    }
    return transports_[id].get();
}

} // namespace fennick
