#pragma once

#include <memory>

#include "modbus_rtu_driver.h"

namespace comm {

class IFieldbusDriver;
class IUiThread;

/// Owns the drivers of the program: Modbus RTU (driver id 0); Modbus over the
/// infrared link (driver id 1) joins it with the infrared data link. The
/// workers report to the user-interface thread the manager was made with.
class CDriverManager {
 public:
  /// Makes the drivers; each stops its worker and closes its link when the
  /// manager goes.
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
  /// Deletes the program's manager (at exit, and between tests).
  static void release();

  /// 0 gives the RTU driver; any other id throws std::logic_error "Invalid
  /// driver Id", and 1 (the infrared driver, not available yet) a
  /// std::logic_error that says so.
  IFieldbusDriver& getDriver(int driverId);

  CModbusRtuDriver& getRtuDriver() { return m_rtuDriver; }

 private:
  std::shared_ptr<IUiThread> m_pUiThread;
  CModbusRtuDriver m_rtuDriver;
};

}  // namespace comm
