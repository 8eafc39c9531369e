#include "transfer_identification.h"

#include <pthread.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "driver_manager.h"
#include "fieldbus_driver.h"
#include "flow_meter_identification.h"
#include "flow_meter_persona.h"
#include "link_failure_text.h"
#include "message_service.h"
#include "progress_window.h"
#include "string_ids.h"
#include "string_table.h"
#include "transfer_pump.h"
#include "uithread.h"

namespace gui {

namespace {

/// What the worker and this thread share. The worker fills the
/// identification before it hands its result over; this thread reads it only
/// once the result arrived, so the hand-over through the user-interface
/// thread orders the two.
struct IdentificationExchange {
    explicit IdentificationExchange(comm::MessageCallback showRefusal) : identification(std::move(showRefusal)) {}

    CFlowMeterIdentification identification;
    int code = CTransferIdentification::kFailed;
    bool arrived = false; // this thread only
};

/// The last worker that "Stop" left running. Each new worker waits for its
/// predecessor before it asks its own meter, so this one holds them all.
std::jthread& stoppedWorker()
{
    static std::jthread worker;
    return worker;
}

int readIdentification(CFlowMeterIdentification& identification, comm::IFieldbusDriver& driver, int deviceAddress,
                       std::stop_token stop = {})
{
    try {
        return identification.readIdentification(driver, static_cast<std::uint8_t>(deviceAddress), std::move(stop));
    } catch (const std::exception&) {
        return CTransferIdentification::kFailed;
    }
}

/// Reads on a worker while the pump runs; false when the user stopped the
/// wait (the worker is then left to end by itself).
bool readOffThisThread(IProgressWindow& window, ITransferPump& pump, std::shared_ptr<comm::IUiThread> uiThread,
                       comm::IFieldbusDriver& driver, int deviceAddress,
                       const std::shared_ptr<IdentificationExchange>& exchange)
{
    std::jthread worker([exchange, uiThread, &driver, deviceAddress,
                         predecessor = std::move(stoppedWorker())](const std::stop_token& stop) mutable {
        pthread_setname_np(pthread_self(), CTransferIdentification::kThreadName);
        // One exchange on a link at a time: a stopped predecessor ends first.
        if (predecessor.joinable())
            predecessor.join();
        const int code = readIdentification(exchange->identification, driver, deviceAddress, stop);
        try {
            uiThread->invokeAndWait(
                [exchange, code] {
                    exchange->code = code;
                    exchange->arrived = true;
                },
                stop);
        } catch (...) {
            // The task cannot throw; a failing invoker leaves the result unsent.
        }
    });
    const auto stopped = [&window] { return window.isStopRequested() || window.isClosed(); };
    pump.runUntil(window, [&] { return exchange->arrived || stopped(); });
    if (!stopped()) {
        worker.join(); // it delivered its result and is ending
        return true;
    }
    if (exchange->arrived) {
        worker.join();
    } else {
        // The stop ends the worker's exchange with the meter at once; this
        // thread does not wait for it all the same.
        worker.request_stop();
        stoppedWorker() = std::move(worker);
    }
    return false;
}

} // namespace

int CTransferIdentification::identify(const std::string& title, int driverId, int deviceAddress,
                                      persona::CFlowMeterPersona& persona)
{
    dropHandedOverProgressWindow();
    comm::IFieldbusDriver* driver = nullptr;
    std::shared_ptr<comm::IUiThread> uiThread;
    try {
        comm::CDriverManager& drivers = comm::CDriverManager::instance();
        driver = &drivers.getDriver(driverId);
        uiThread = drivers.getUiThread();
    } catch (const std::exception&) {
        persona.setIdentified(true);
        return kFailed;
    }
    // A refusal is shown only once the window is gone.
    auto refusals = std::make_shared<std::vector<std::string>>();
    auto exchange =
        std::make_shared<IdentificationExchange>([refusals](const std::string& text) { refusals->push_back(text); });

    std::unique_ptr<IProgressWindow> window = makeProgressWindow();
    ITransferPump* pump = getTransferPump();
    if (window && pump != nullptr && uiThread && window->create()) {
        window->setTitle(title);
        if (!readOffThisThread(*window, *pump, uiThread, *driver, deviceAddress, exchange)) {
            persona.setIdentified(true);
            return kStopped;
        }
    } else {
        window.reset();
        exchange->code = readIdentification(exchange->identification, *driver, deviceAddress);
    }

    persona.setIdentified(true);
    // A link that could not be opened gives the library's -1, which is not
    // the meter's refusal.
    int result = exchange->code == kRefused ? kFailed : exchange->code;
    if (result == 0)
        result = exchange->identification.checkDevice(persona);
    if (result != 0) {
        window.reset();
        for (const std::string& text : *refusals)
            showMessage(text, MessageIcon::Error);
        return result;
    }
    if (window)
        handOverProgressWindow(std::move(window));
    return 0;
}

std::string CTransferIdentification::failureText(int driverId, int deviceAddress, int result)
{
    return loadResourceString(str::kConnectionFailed) + "\n" + comm::linkFailureText(driverId, deviceAddress, result);
}

void CTransferIdentification::joinStopped()
{
    std::jthread worker = std::move(stoppedWorker());
    if (worker.joinable())
        worker.join();
}

} // namespace gui
