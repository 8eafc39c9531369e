#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>

#include "imessage.h"
#include "message_callback.h"
#include "modbus_parameter_read_request_item.h"
#include "receiver_handle.h"

namespace comm {

/// The network scan of a driver: tries every address of a range in turn,
/// reads the device's type text and then a second identifying text, and
/// tells the receiver that started the scan about each address with a
/// CMessageScanDriveFound or a CMessageScanDriveNotFound.
///
/// The reads go through the driver's ordinary queue and carry the driver's
/// own receiver handle; the driver hands their responses back to receive().
/// The next address is queued before the message for the current one is
/// delivered. Only Modbus slave addresses 1..247 are ever addressed, whatever
/// range is given.
///
/// Each scan run tags its reads with its own run number (the items'
/// sub-index), and a new start first cancels the driver's queued scan reads,
/// so a read of an earlier run that is still under way cannot start a second
/// chain of steps: its response is ignored.
///
/// User-interface thread only.
class CNetworkScan {
public:
    static constexpr int kLowestAddress = 1;
    static constexpr int kHighestAddress = 247;
    /// Holding register 7000 (five-digit notation 47000): the device's type text.
    static constexpr std::int32_t kTypeTextRegister = 407000;
    /// Holding register 18 (five-digit notation 40018): the second identifying text.
    static constexpr std::int32_t kSecondTextRegister = 400018;
    /// The parameter numbers that tag the two reads of an address.
    static constexpr std::int32_t kTypeTextTag = -1;
    static constexpr std::int32_t kSecondTextTag = 2;
    /// Both texts are read as strings (data type 11) of up to 20 characters.
    static constexpr std::int32_t kTextDataType = 11;

    /// What the scan needs of its driver.
    struct DriverPort {
        /// Queue a read in the driver's transport.
        std::function<void(const CModbusParameterReadRequestItem&)> queueRead;
        /// Remove the scan reads still queued, and their queued responses.
        std::function<void()> cancelScanReads;
        /// Cancel the requests of a receiver (IFieldbusDriver::cancelRequests).
        std::function<void(ReceiverHandle)> cancelRequests;
        /// Close the driver's data link.
        std::function<void()> closeLink;
        /// Why the driver's port can serve no request, or nothing.
        std::function<std::optional<std::string>()> portFailure;
    };

    /// The texts gathered for an address.
    struct Result {
        std::string text1;
        std::string text2;
        std::string text3;
    };

    /// ownHandle: the driver's receiver handle, which the scan reads carry;
    /// showMessage shows "Unknown device found".
    CNetworkScan(ReceiverHandle ownHandle, DriverPort port, MessageCallback showMessage = {});

    void setMessageCallback(MessageCallback showMessage) { showMessage_ = std::move(showMessage); }

    /// Starts over: forgets the results, remembers the requester, cancels the
    /// scan reads of an earlier run, closes the link and queues the first read
    /// of the lowest address of low..high (kept within 1..247). Messages name
    /// sender as their sender.
    void start(ReceiverHandle requester, int low, int high, const std::type_info& sender);

    /// Forgets the results, cancels the requests of handle and ends the scan:
    /// responses of scan reads still under way are ignored.
    void stop(ReceiverHandle handle);

    /// Takes a response of a scan read of the current run (anything else is
    /// ignored): a type text queues the read of the second text (showing
    /// "Unknown device found" first when it is not the expected one), the
    /// second text completes a found device, a failure makes the address not
    /// found; then the next address is queued and the message delivered to the
    /// requester through the receiver registry. What the requester throws is
    /// passed on. A failure while the driver's port itself has failed (its
    /// device file gone) ends the scan with one CMessageScanPortFailed
    /// instead: no address after it is tried or listed as not present.
    void receive(const gui::IMessage& message);

    /// True from start() until stop(), also after the last address.
    bool isActive() const { return active_; }
    /// The texts gathered in this run, by device address.
    const std::map<int, Result>& getResults() const { return results_; }

private:
    void scanNext();
    void queueRead(int deviceAddress, std::int32_t tag, std::int32_t registerNumber);
    void deliver(const gui::IMessage& message) const;

    ReceiverHandle ownHandle_;
    DriverPort port_;
    MessageCallback showMessage_;
    const std::type_info* sender_ = nullptr;

    bool active_ = false;
    ReceiverHandle requester_ = -1;
    int current_ = 0;
    int low_ = kLowestAddress;
    int high_ = 0;
    std::int32_t run_ = 0;
    std::map<int, Result> results_;
};

} // namespace comm
