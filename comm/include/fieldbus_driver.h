#pragma once

#include <cstdint>
#include <stop_token>

#include "message_receiver.h"
#include "receiver_handle.h"
#include "subject.h"

namespace gui {
class CSetupParameter;
}

namespace comm {

class CParameterReadResponse;

/// What the program talks to when it wants parameters read from or written to
/// the devices on one bus. Every operation runs on the user-interface thread;
/// responses come back to the receiver named by its handle, on that thread,
/// when the driver delivers them (ISubject::notify).
class IFieldbusDriver : public CMessageReceiver, public ISubject {
public:
    ~IFieldbusDriver() override = default;

    /// The number of still queued reads / writes of a receiver.
    virtual int getPendingReadCount(ReceiverHandle handle) = 0;
    virtual int getPendingWriteCount(ReceiverHandle handle) = 0;

    /// Starts a network scan whose messages go to requester / stops it.
    virtual void startScan(ReceiverHandle requester) = 0;
    virtual void stopScan(ReceiverHandle requester) = 0;

    /// Removes every queued request of a receiver and its queued read responses;
    /// its queued write responses are still delivered. A request of the
    /// receiver that the worker performs at that moment gets no further
    /// attempt and is answered with the outcome of the attempt under way.
    /// Returns the number of the receiver's requests that will never be
    /// answered (queued requests and read responses removed), so a caller
    /// that counts what it sent knows exactly how many answers are still due.
    virtual int cancelRequests(ReceiverHandle handle) = 0;

    /// Queues a read / write of one setup of a parameter for the device at
    /// deviceAddress; the response goes to handle. A property the request needs
    /// that the parameter lacks throws, and nothing is queued.
    virtual void readParameter(std::uint8_t deviceAddress, ReceiverHandle handle,
                               const gui::CSetupParameter& request) = 0;
    virtual void writeParameter(std::uint8_t deviceAddress, ReceiverHandle handle,
                                const gui::CSetupParameter& request) = 0;

    /// Reads the device's identification text into response's value text at
    /// once, on the calling thread. Returns 0 or the library's result code. A
    /// stop request on stop ends it at once (1000).
    virtual int readDeviceIdentification(std::uint8_t deviceAddress, ReceiverHandle handle,
                                         const gui::CSetupParameter& request, CParameterReadResponse& response,
                                         std::stop_token stop) = 0;

    virtual void onScanNetwork() = 0;

    /// 0 for Modbus RTU, 1 for Modbus over the infrared link.
    virtual int getDriverId() const = 0;

    /// Removes every queued read, of every receiver.
    virtual void cancelAllReadRequests() = 0;
};

} // namespace comm
