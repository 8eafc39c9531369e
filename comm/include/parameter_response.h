#pragma once

#include <cstdint>
#include <string>

#include "imessage.h"
#include "receiver_handle.h"

namespace comm {

/// The outcome of one read or write of a parameter, as the drivers deliver it
/// to the receiver whose handle the request carried.
class IParameterResponse : public gui::IMessage {
public:
    virtual std::uint8_t getDeviceAddress() const = 0;
    virtual std::int32_t getParameterNumber() const = 0;
    virtual std::int32_t getSetup() const = 0;
    virtual std::int32_t getSubIndex() const = 0;
    /// The value as text: the value read, or the value written; empty after a
    /// failed read.
    virtual std::string getValueText() const = 0;
    virtual bool succeeded() const = 0;
    virtual ReceiverHandle getReceiverHandle() const = 0;
    virtual void setReceiverHandle(ReceiverHandle handle) = 0;
};

} // namespace comm
