#pragma once

#include "fennick.h"
#include "modbus_data_link.h"

namespace comm {

/// A data link over the infrared medium: opening it discovers the devices in
/// range and connects to the first one's "FlowMeter" service.
class CModbusIrdaDataLink : public CModbusDataLink {
public:
    /// How long an open waits for a device to come into range.
    static constexpr int kDiscoveryTimeoutMs = 5000;

    explicit CModbusIrdaDataLink(int discoveryTimeoutMs = kDiscoveryTimeoutMs);

    /// Unless the link is open: lists the devices in range (waiting up to the
    /// discovery time-out for one) and connects to the first. Then, whenever
    /// the link is open, wakes the meter with a read of a float32 from slave 1
    /// at wire address 167, whose outcome is ignored. Never throws: when no
    /// device is found or the connection fails the link stays closed, and
    /// every transfer gives -1. The search is findIrdaDevice's: a stop
    /// request ends it within one slice, with the link closed.
    using CModbusDataLink::open;
    void open(std::stop_token stop) override;

    /// The devices the last discovery found.
    const ModbusIrdaDeviceList& getDeviceList() const { return deviceList_; }

private:
    int discoveryTimeoutMs_;
    ModbusIrdaDeviceList deviceList_{};
};

} // namespace comm
