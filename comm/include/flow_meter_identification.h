#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "device_identification.h"
#include "message_callback.h"
#include "message_receiver.h"

namespace comm {
class IFieldbusDriver;
}

namespace persona {
class CFlowMeterPersona;
class CFlowMeterPersonaDescriptor;
} // namespace persona

/// Asks a meter who it is (Modbus Report Slave ID) and checks the answer
/// against the meter's device description.
///
/// The identification text, as the data link forms it, has twelve fields
/// separated by ':': first byte, second byte, product code, fourth field,
/// first device text, second device text, device version major and minor,
/// option module text, option module code, option version major and minor.
///
/// A mismatch is shown through the message callback ("Access denied !" and
/// what differs) and refuses the meter. Not registered as a receiver: the
/// identification read runs at once on the calling thread.
class CFlowMeterIdentification : public comm::CMessageReceiver {
public:
    explicit CFlowMeterIdentification(comm::MessageCallback showMessage = {});

    /// Accepts read responses and does nothing with them.
    void receive(const gui::IMessage& message) override;

    /// Reads the identification of the device at deviceAddress through the
    /// driver with driverId (CDriverManager), at once on the calling thread,
    /// and parses it. Returns 0, or the library's result code of a failed
    /// transfer, which leaves the parsed fields as they were (its text comes
    /// from CModbusDataLink::getErrorText). A batch of the same driver's
    /// worker hands the link over after its attempt under way (the link's
    /// lease keeps them apart). A stop request on stop ends the read at once
    /// with 1000. Throws std::logic_error for an unknown driver id.
    int readIdentification(int driverId, std::uint8_t deviceAddress, std::stop_token stop = {});
    /// The same through a given driver.
    int readIdentification(comm::IFieldbusDriver& driver, std::uint8_t deviceAddress, std::stop_token stop = {});

    /// Splits an identification text into the fields of getIdentification().
    /// Numbers are read as atoi reads them (an empty field gives 0) and kept
    /// as their low 8 bits; text fields 4, 5 and 6 that are present but empty
    /// become "None"; field 9 is kept as it is; field 12 is everything after
    /// the eleventh ':'. Fields missing from a short text are 0 or empty.
    void parseIdentification(const std::string& text);

    /// Compares the parsed identification with a description, in this order:
    /// product code with the device code, device version major, and, unless
    /// the description's option module is "None", option module code and
    /// option version major (minor versions are only shown). The first
    /// mismatch is shown and gives -1; a match gives 0. Changes nothing.
    int checkDescriptor(const persona::CFlowMeterPersonaDescriptor& description) const;

    /// Checks the parsed identification against the meter's description
    /// object as checkDescriptor does. On a match the description takes the
    /// identification over (manufacturer, versions, device text) and is marked
    /// identified; on a mismatch it is left unchanged. Returns 0 or -1.
    int checkDevice(persona::CFlowMeterPersona& description) const;

    /// The identification last parsed.
    const DeviceIdentification& getIdentification() const { return identification_; }

private:
    void show(const std::string& text) const;

    comm::MessageCallback showMessage_;
    DeviceIdentification identification_;
};
