#pragma once

#include <typeinfo>

namespace gui {

/// Base of every notification object. Receivers find out what a message is by
/// testing its dynamic type; getSender() names the class that sent it.
class IMessage {
public:
    IMessage() = default;
    IMessage(const IMessage&) = default;
    IMessage& operator=(const IMessage&) = default;
    virtual ~IMessage() = default;

    /// Run-time type of the sending class.
    virtual const std::type_info* getSender() const = 0;
};

} // namespace gui
