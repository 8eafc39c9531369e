/*
 * Searches a range of device addresses one at a time, driven by the responses: start queues the
 * first read, and receive handles its answer and queues the next. An address that answers is read
 * twice, for its type text and then a second text, before it is reported as found. A failed read
 * reports it as not found, unless the port itself has failed, which ends the scan. The run number
 * travels with each read and tells current answers from those of an earlier run.
 */
#include "network_scan.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "message_scan_drive_found.h"
#include "message_scan_drive_not_found.h"
#include "message_scan_port_failed.h"
#include "parameter_read_response.h"
#include "receiver_registry.h"
#include "string_ids.h"
#include "string_table.h"

namespace comm {

namespace {

constexpr std::int32_t kScanSetup = 1;
constexpr std::int32_t kTextFlag = 1;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

CNetworkScan::CNetworkScan(ReceiverHandle ownHandle, DriverPort port, MessageCallback showMessage)
    : ownHandle_(ownHandle), port_(std::move(port)), showMessage_(std::move(showMessage))
{
}

void CNetworkScan::start(ReceiverHandle requester, int low, int high, const std::type_info& sender)
{
    results_.clear();
    requester_ = requester;
    sender_ = &sender;
    active_ = true;
    // A read of the previous run may still be queued or under way: drop what is
    // queued and tell the rest apart by the new run number.
    ++run_;
    if (port_.cancelScanReads)
        port_.cancelScanReads();
    // A range wholly outside the limits leaves low_ above high_, so scanNext queues nothing and no
    // message is sent.
    low_ = std::max(low, kLowestAddress);
    high_ = std::min(high, kHighestAddress);
    current_ = low_;
    if (port_.closeLink)
        port_.closeLink();
    scanNext();
}

void CNetworkScan::stop(ReceiverHandle handle)
{
    results_.clear();
    if (port_.cancelRequests)
        port_.cancelRequests(handle);
    // An answer already on its way can still arrive after the cancel; receive drops it because of
    // this flag.
    active_ = false;
}

void CNetworkScan::scanNext()
{
    // With low_ 5 and high_ 7 the reads go to 5, 6 and 7; the next call finds current_ at 8 and
    // queues nothing.
    if (current_ < low_ || current_ > high_)
        return; // the scan has ended
    queueRead(current_, kTypeTextTag, kTypeTextRegister);
    ++current_;
}

void CNetworkScan::queueRead(int deviceAddress, std::int32_t tag, std::int32_t registerNumber)
{
    // run_ goes in as the sub-index, which receive compares with the run then current. The
    // callback is used without a test, so the port must supply it, unlike the optional ones.
    port_.queueRead(CModbusParameterReadRequestItem("", static_cast<std::uint8_t>(deviceAddress), kTextFlag, tag,
                                                    registerNumber, kScanSetup, ownHandle_, run_, kTextDataType));
}

void CNetworkScan::receive(const gui::IMessage& message)
{
    if (!active_)
        return;
    const auto* response = dynamic_cast<const CParameterReadResponse*>(&message);
    if (response == nullptr || response->getSubIndex() != run_)
        return;

    const int address = response->getDeviceAddress();
    const std::int32_t tag = response->getParameterNumber();
    if (!response->succeeded()) {
        if (const std::optional<std::string> portFailure = port_.portFailure ? port_.portFailure() : std::nullopt) {
            current_ = high_ + 1; // nothing more to try on a port that is gone
            deliver(CMessageScanPortFailed(*sender_, address, *portFailure));
            return;
        }
        const CMessageScanDriveNotFound notFound(*sender_, address);
        // Advance before delivering: if the receiver stops or restarts the scan from inside its
        // receive, advancing afterwards would queue a read for a stopped scan or an extra one in
        // the new run.
        scanNext();
        deliver(notFound);
        return;
    }
    if (tag == kTypeTextTag) {
        const std::string typeText = response->getValueText();
        if (typeText != loadResourceString(gui::str::kExpectedTypeText)) {
            const std::int32_t run = run_;
            persona::showUserMessage(showMessage_, "Unknown device found");
            // The box may have let the user stop or restart the scan meanwhile.
            if (!active_ || run_ != run)
                return;
        }
        results_[address].text1 = typeText;
        queueRead(address, kSecondTextTag, kSecondTextRegister);
    } else if (tag == kSecondTextTag) {
        const std::string secondText = trimmed(response->getValueText());
        const std::string none = loadResourceString(gui::str::kNoneString);
        Result& result = results_[address];
        result.text2 = none;
        result.text3 = none;
        const CMessageScanDriveFound found(*sender_, address, result.text1, secondText, none, none, "", "");
        scanNext();
        deliver(found);
    }
}

void CNetworkScan::deliver(const gui::IMessage& message) const
{
    // The requester is looked up by handle at each delivery, so one that has left the registry
    // simply misses the message.
    CMessageReceiver* receiver = CReceiverRegistry::instance().findReceiver(requester_);
    if (receiver != nullptr)
        receiver->receive(message);
}

} // namespace comm
