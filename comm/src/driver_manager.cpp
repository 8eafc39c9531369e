/*
 * Holds the process-wide pair of fieldbus drivers and controls how their workers end. The first
 * instance() call builds the manager on the thread object that setUiThread installed, so
 * setUiThread must come first. Callers reach a driver through getDriver, where 0 is the RTU driver
 * and 1 the infrared one. Shutdown and stopTransfers ask both workers to stop before waiting for
 * either.
 */
#include "driver_manager.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "modbus_transport.h"
#include "uithread.h"

namespace comm {

namespace {

std::mutex g_managerMutex;
std::shared_ptr<IUiThread> g_pUiThread;     // guarded by g_managerMutex
std::unique_ptr<CDriverManager> g_pManager; // guarded by g_managerMutex

} // namespace

// Both drivers get a reference into the object m_pUiThread owns, so the pointer must be non-null
// and initialised before them.
CDriverManager::CDriverManager(std::shared_ptr<IUiThread> uiThread)
    : m_pUiThread(std::move(uiThread)), m_rtuDriver(*m_pUiThread), m_irdaDriver(*m_pUiThread)
{
}

CDriverManager::~CDriverManager()
{
    // Both workers are asked to stop first, so their ends overlap; each
    // driver then waits for its own as it is destroyed.
    m_irdaDriver.getTransport().requestStop();
    m_rtuDriver.getTransport().requestStop();
}

void CDriverManager::stopTransfers()
{
    CModbusTransport& irda = m_irdaDriver.getTransport();
    CModbusTransport& rtu = m_rtuDriver.getTransport();
    irda.requestStop();
    rtu.requestStop();
    for (CModbusTransport* transport : {&irda, &rtu}) {
        transport->stopThread();
        transport->startThreadIfQueued();
    }
}

bool CDriverManager::isDeliveringOnThisThread() const
{
    return m_rtuDriver.getTransport().isDeliveringOnThisThread() ||
           m_irdaDriver.getTransport().isDeliveringOnThisThread();
}

void CDriverManager::setUiThread(std::shared_ptr<IUiThread> uiThread)
{
    std::lock_guard lock(g_managerMutex);
    // A manager that already exists keeps the thread object it was built with.
    g_pUiThread = std::move(uiThread);
}

CDriverManager& CDriverManager::instance()
{
    std::lock_guard lock(g_managerMutex);
    if (!g_pManager) {
        if (!g_pUiThread)
            throw std::logic_error("CDriverManager::instance -- no user-interface thread installed");
        g_pManager = std::make_unique<CDriverManager>(g_pUiThread);
    }
    return *g_pManager;
}

CDriverManager* CDriverManager::existingInstance()
{
    std::lock_guard lock(g_managerMutex);
    // The pointer, null before the first instance() call, is valid only until release().
    return g_pManager.get();
}

void CDriverManager::release()
{
    // Declared ahead of the inner block to outlive the lock: a delivery calling instance() needs
    // g_managerMutex and would deadlock with a release that held it while waiting.
    std::unique_ptr<CDriverManager> manager;
    {
        std::lock_guard lock(g_managerMutex);
        if (g_pManager && g_pManager->isDeliveringOnThisThread()) {
            throw std::logic_error("CDriverManager::release -- called from inside a delivery of responses, which a "
                                   "worker waits for; release the manager after the delivery has ended");
        }
        manager = std::move(g_pManager);
    }
    // Destroyed outside the lock: stopping the workers waits for them.
}

IFieldbusDriver& CDriverManager::getDriver(int driverId)
{
    switch (driverId) {
    case 0:
        return m_rtuDriver;
    case 1:
        return m_irdaDriver;
    default:
        throw std::logic_error("Invalid driver Id");
    }
}

} // namespace comm
