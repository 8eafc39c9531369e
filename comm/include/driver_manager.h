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
    virtual ~CDriverManager();

    CDriverManager(const CDriverManager&) = delete;
    CDriverManager& operator=(const CDriverManager&) = delete;

    /// Installs the user-interface thread that the program's manager will use
    /// (the application does this at start-up; tests install a fake).
    static void setUiThread(std::shared_ptr<IUiThread> uiThread);
    /// The program's manager, made on first use. Throws std::logic_error when
    /// no user-interface thread was installed.
    static CDriverManager& instance();
    /// Deletes the program's manager (at exit, and between tests); not from
    /// inside a delivery of responses.
    static void release();

    /// 0 gives the RTU driver, 1 the infrared driver; any other id throws
    /// std::logic_error "Invalid driver Id".
    IFieldbusDriver& getDriver(int driverId);

    CModbusRtuDriver& getRtuDriver() { return m_rtuDriver; }
    CModbusIrdaDriver& getIrdaDriver() { return m_irdaDriver; }

private:
    std::shared_ptr<IUiThread> m_pUiThread;
    CModbusRtuDriver m_rtuDriver;
    CModbusIrdaDriver m_irdaDriver;
};

} // namespace comm
