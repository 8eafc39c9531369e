#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "fieldbus_driver.h"
#include "link_lease.h"
#include "message_callback.h"
#include "modbus_parameter_read_request_item.h"
#include "modbus_parameter_write_request_item.h"
#include "network_scan.h"
#include "parameter_read_response.h"
#include "parameter_write_response.h"

namespace comm {

class CModbusTransport;

/// A driver over one Modbus transport: turns parameters into request items,
/// queues them in its transport, keeps the responses that the transport's
/// worker produces and delivers them to their receivers on the
/// user-interface thread.
///
/// The response queues are shared with the worker under the driver's mutex.
/// The mutex is held only while a queue is changed: responses are taken out
/// one at a time and handed to their receivers without it, so a receiver may
/// queue or cancel requests from inside receive.
class CModbusDriver : public IFieldbusDriver {
public:
    /// Scan addresses are Modbus slave addresses 1..247.
    static constexpr int kLowestAddress = CNetworkScan::kLowestAddress;
    static constexpr int kHighestAddress = CNetworkScan::kHighestAddress;

    /// Stops the transport's worker and waits until it has ended, then
    /// unregisters the driver's own receiver handle.
    ~CModbusDriver() override;

    CModbusDriver(const CModbusDriver&) = delete;
    CModbusDriver& operator=(const CModbusDriver&) = delete;

    // IFieldbusDriver
    void receive(const gui::IMessage& message) override;
    int getPendingReadCount(ReceiverHandle handle) override;
    int getPendingWriteCount(ReceiverHandle handle) override;
    void startScan(ReceiverHandle requester) override;
    void stopScan(ReceiverHandle requester) override;
    int cancelRequests(ReceiverHandle handle) override;
    void readParameter(std::uint8_t deviceAddress, ReceiverHandle handle, const gui::CSetupParameter& request) override;
    void writeParameter(std::uint8_t deviceAddress, ReceiverHandle handle,
                        const gui::CSetupParameter& request) override;
    int readDeviceIdentification(std::uint8_t deviceAddress, ReceiverHandle handle, const gui::CSetupParameter& request,
                                 CParameterReadResponse& response, std::stop_token stop) override;
    void onScanNetwork() override;
    void cancelAllReadRequests() override;

    // ISubject
    void attach(IObserver* observer) override;
    /// Throws std::logic_error "CModbusDriver::detach() -- observer not found".
    void detach(IObserver* observer) override;
    /// Delivers the queued responses (dispatchResponses), then tells every
    /// observer.
    void notify() override;

    /// Hands every queued response to its receiver: the read responses first,
    /// then the write responses, each in queue order. A response whose receiver
    /// is no longer registered is dropped; what a receiver throws is swallowed.
    void dispatchResponses();

    /// Worker thread: append a copy of a response to its queue, waiting for the
    /// mutex when the user-interface thread holds it. Always true.
    bool queueWriteResponse(const CParameterWriteResponse& response);
    bool queueReadResponse(const CParameterReadResponse& response);

    /// The scan range, set without checks (a scan addresses only 1..247).
    void setScanRange(int low, int high);
    void getScanRange(int& low, int& high) const;
    /// Shows the scan's "Unknown device found".
    void setMessageCallback(MessageCallback showMessage);
    /// The network scan with its results.
    const CNetworkScan& getScan() const { return scan_; }

    /// The driver's own receiver handle.
    ReceiverHandle getHandle() const { return ownHandle_; }

    /// The transport that carries out the driver's requests.
    CModbusTransport& getTransport() const { return *transport_; }

    /// Takes the driver's link for the caller alone, waiting at most timeout;
    /// an empty Hold when it did not come free in time. The access-password
    /// change takes the infrared driver's link this way before it talks to
    /// the meter on a connection of its own. Contract: CModbusTransport::
    /// leaseLink and CLinkLease.
    CLinkLease::Hold leaseLink(std::chrono::milliseconds timeout);

    /// Builds the request items as readParameter and writeParameter queue them.
    static CModbusParameterReadRequestItem makeReadItem(std::uint8_t deviceAddress, ReceiverHandle handle,
                                                        const gui::CSetupParameter& request);
    static CModbusParameterWriteRequestItem makeWriteItem(std::uint8_t deviceAddress, ReceiverHandle handle,
                                                          const gui::CSetupParameter& request);

    /// Why the driver's port can serve no request at all ("Port COM1
    /// (/dev/ttyUSB0): the device file /dev/ttyUSB0 does not exist"), or
    /// nothing when it may; a dead serial line otherwise looks like a bus
    /// with no meter on it. User-interface thread.
    virtual std::optional<std::string> portFailure() const { return std::nullopt; }

protected:
    /// Reads the scan range from the settings section "Modbus Driver" and
    /// registers the driver as a receiver. The derived driver then installs its
    /// transport.
    CModbusDriver();

    void setTransport(std::unique_ptr<CModbusTransport> transport);

    /// The mutex of the response queues, for derived drivers (and tests that
    /// hold it to see the worker wait for it).
    std::mutex& responseMutex() { return responseMutex_; }

private:
    template <class Response>
    static void deliver(const Response& response);
    /// Delivers the responses of one queue, one at a time, until it is empty.
    template <class Response>
    void deliverQueued(std::deque<Response>& queue);

    std::set<IObserver*> observers_;

    std::mutex responseMutex_;
    std::deque<CParameterWriteResponse> writeResponses_; // guarded by responseMutex_
    std::deque<CParameterReadResponse> readResponses_;   // guarded by responseMutex_

    ReceiverHandle ownHandle_;
    std::unique_ptr<CModbusTransport> transport_;
    CNetworkScan scan_;
    int scanRangeLow_ = 1;
    int scanRangeHigh_ = 10;
};

} // namespace comm
