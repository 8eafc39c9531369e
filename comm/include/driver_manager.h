#pragma once

#include <memory>

#include "modbus_irda_driver.h"
#include "modbus_rtu_driver.h"

namespace comm {

class IFieldbusDriver;
class IUiThread;

/// Owns the two drivers of the program: Modbus RTU (driver id 0) and Modbus
/// over the infrared link (driver id 1). Their workers report to the
/// user-interface thread the manager was made with.
class CDriverManager {
public:
    /// Makes both drivers, RTU first; they are destroyed in the opposite order,
    /// each stopping its worker and closing its link.
    explicit CDriverManager(std::shared_ptr<IUiThread> uiThread);
    /// Asks both workers to stop at once, then waits for each (an attempt
    /// under way is finished; an infrared device search ends within a slice).
    /// From inside a delivery of responses the program ends with
    /// std::logic_error, as a worker would wait for that delivery forever.
    virtual ~CDriverManager();

    CDriverManager(const CDriverManager&) = delete;
    CDriverManager& operator=(const CDriverManager&) = delete;

    /// Installs the user-interface thread that the program's manager will use
    /// (the application does this at start-up; tests install a fake).
    static void setUiThread(std::shared_ptr<IUiThread> uiThread);
    /// The program's manager, made on first use. Throws std::logic_error when
    /// no user-interface thread was installed.
    static CDriverManager& instance();
    /// The program's manager when it has been made, else null; makes none.
    static CDriverManager* existingInstance();
    /// Deletes the program's manager (at exit, and between tests). From inside
    /// a delivery of responses (a receiver or an observer that a worker's pass
    /// called) it is refused with std::logic_error and the manager stays.
    static void release();

    /// Stops what both workers do, as the program's exit does: both are asked
    /// at once (a transaction under way ends at once and its attempt is
    /// dropped, a device search within a slice), then each is waited for and
    /// goes on with the items still queued. Closing a project does this, so
    /// a read of a silent meter does not hold the link for the next project.
    /// From inside a delivery of responses, or while holding a driver's
    /// link, refused with std::logic_error (the workers may wait for it).
    void stopTransfers();

    /// Whether the calling thread is inside a delivery of either driver's
    /// responses.
    bool isDeliveringOnThisThread() const;

    /// 0 gives the RTU driver, 1 the infrared driver; any other id throws
    /// std::logic_error "Invalid driver Id".
    IFieldbusDriver& getDriver(int driverId);

    CModbusRtuDriver& getRtuDriver() { return m_rtuDriver; }
    /// The user-interface thread the drivers report to (others that talk to
    /// a meter on a thread of their own report through it too).
    std::shared_ptr<IUiThread> getUiThread() const { return m_pUiThread; }
    CModbusIrdaDriver& getIrdaDriver() { return m_irdaDriver; }

private:
    std::shared_ptr<IUiThread> m_pUiThread;
    CModbusRtuDriver m_rtuDriver;
    CModbusIrdaDriver m_irdaDriver;
};

} // namespace comm
