#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "transport.h"

namespace fennick {

// The library's ten connections, ids 1..10. Opening and closing are
// serialised by a mutex, so two threads never get the same id; using an id
// needs no lock because each connection belongs to one thread at a time.
class ConnectionTable {
public:
    static constexpr int kFirstId = 1;
    static constexpr int kLastId = 10;

    static ConnectionTable& instance();

    ConnectionTable() = default;
    ConnectionTable(const ConnectionTable&) = delete;
    ConnectionTable& operator=(const ConnectionTable&) = delete;

    // Takes the lowest free id and fills it with what connect() makes. Returns
    // the id, or -1 when no id is free (connect() is then not called) or when
    // connect() gives nothing (the id stays free).
    int open(const std::function<std::unique_ptr<Transport>()>& connect);

    // 0, or 1006 when the id is not open.
    int close(int id);

    // Any thread: stops the transaction of an open id (Transport::requestStop);
    // 0, or -1 when the id is not open. Under the open/close mutex, so the
    // connection cannot be closed meanwhile.
    int stop(int id);

    // The transport of an open id, else nullptr.
    Transport* find(int id) const;

private:
    std::mutex openCloseMutex_;
    std::array<std::unique_ptr<Transport>, kLastId + 1> transports_{};
    std::array<std::atomic<bool>, kLastId + 1> inUse_{};
};

} // namespace fennick
