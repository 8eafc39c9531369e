#pragma once

#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>

#include "fennick.h"
#include "link_lease.h"

namespace comm {

/// The program's handle on one connection of the Modbus library: opens and
/// closes it and offers one operation per library call. Every read and write
/// takes the slave address and the program's register number (table *
/// 100000 + number), maps it to the wire address (coils: register - 1,
/// everything else: holding register 4NNNNN to NNNNN - 1) and returns the
/// library's result code; a link that is not open gives -1.
///
/// One thread at a time: whoever opens, closes or transfers holds the link's
/// lease() for the whole of it (the worker for a batch, identification and
/// the scan's reset on the user-interface thread, the RTU settings dialog's
/// reopening). A link is closed when made and closes itself when destroyed.
class CModbusDataLink {
public:
    CModbusDataLink() = default;
    CModbusDataLink(const CModbusDataLink&) = delete;
    CModbusDataLink& operator=(const CModbusDataLink&) = delete;
    virtual ~CModbusDataLink();

    /// Opens the connection unless it is open already.
    void open() { open(std::stop_token()); }
    /// The same; a stop request on stop cuts a long open short (the infrared
    /// device search), leaving the link closed.
    virtual void open(std::stop_token stop) = 0;
    /// Closes the connection when it is open.
    void close();
    bool isOpen() const { return connectionId_ != -1; }
    /// The library's connection id, -1 while closed.
    std::int32_t getConnectionId() const { return connectionId_; }

    /// The lease that keeps the link to one thread at a time.
    CLinkLease& lease() const { return lease_; }

    /// Any thread: ends the library transaction under way on the link at once
    /// (it returns 1000), or the next one when none is under way, and marks
    /// the link interrupted until the lease holder takes the mark with
    /// takeInterruption. A connection opened while the mark stands is stopped
    /// too, so the mark always reaches the holder's next transaction.
    void interrupt();
    /// Lease holder: whether the link was interrupted since the last call,
    /// clearing the mark. The transaction that returned 1000 meanwhile was cut
    /// short (a stop still pending in the library goes with the next close).
    bool takeInterruption();
    /// Interrupts whoever talks on the link and takes the lease: the settings
    /// dialog does so instead of waiting out a transaction with a silent
    /// meter. Close the link right after, so no stop stays pending on it.
    CLinkLease::Hold takeOver();

    virtual int reportSlaveId(std::uint8_t deviceAddress, ModbusSlaveIdInfo& info);

    virtual int writeCoil(std::uint8_t deviceAddress, std::int32_t registerNumber, std::int32_t value);
    virtual int writeInt32(std::uint8_t deviceAddress, std::int32_t registerNumber, std::int32_t value);
    virtual int writeUInt8(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint8_t value);
    virtual int writeUInt16(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint16_t value);
    virtual int writeUInt32(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint32_t value);
    virtual int writeFloat32(std::uint8_t deviceAddress, std::int32_t registerNumber, float value);
    /// bits: the 64 bits of the double to write.
    virtual int writeFloat64(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint64_t bits);
    /// A text of at most 38 characters (a longer one is refused with 1004).
    virtual int writeString(std::uint8_t deviceAddress, std::int32_t registerNumber, const std::string& text);
    /// bits: the 64 bits of the total's double.
    virtual int writeTotalType(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint64_t bits);
    /// A date text "YYYY-MM-DDThh:mm:ss".
    virtual int writeDate(std::uint8_t deviceAddress, std::int32_t registerNumber, const std::string& text);

    // Reads set their out value only when they return 0.
    virtual int readCoil(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint8_t& value);
    virtual int readInt32(std::uint8_t deviceAddress, std::int32_t registerNumber, std::int32_t& value);
    virtual int readUInt8(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint8_t& value);
    virtual int readUInt16(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint16_t& value);
    virtual int readUInt32(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint32_t& value);
    virtual int readFloat32(std::uint8_t deviceAddress, std::int32_t registerNumber, float& value);
    virtual int readFloat64(std::uint8_t deviceAddress, std::int32_t registerNumber, double& value);
    /// Reads a text of up to length characters (0..60; else 1003), ending at
    /// its first NUL.
    virtual int readString(std::uint8_t deviceAddress, std::int32_t registerNumber, std::string& text,
                           std::int32_t length);
    virtual int readTotalType(std::uint8_t deviceAddress, std::int32_t registerNumber, double& value);
    /// Reads a date as the text "20YY-MM-DDThh:mm:ss".
    virtual int readDate(std::uint8_t deviceAddress, std::int32_t registerNumber, std::string& text);

    /// Reads the meter's Report Slave ID and forms its identification text:
    /// twelve fields joined by ':' (first byte, second byte, product code, the
    /// bytes D12..D14 as one decimal number D12 * 65536 + D13 * 256 + D14,
    /// first device text, second device text, device version major and minor,
    /// option module text, option module code, option version major and
    /// minor). A ':' inside a meter's text becomes a blank, so the fields can
    /// always be split again. On failure returns the library's code and leaves
    /// text alone.
    virtual int getDeviceIdentification(std::uint8_t deviceAddress, std::string& text);

    /// The text of a result code, followed by a newline.
    static std::string getErrorText(int resultCode);

protected:
    /// Derived opens set the connection id through this (the lease holder
    /// writes it, interrupt reads it from any thread).
    void setConnectionId(std::int32_t id);

    std::int32_t connectionId_ = -1; // written under m_connectionMutex

private:
    mutable CLinkLease lease_;
    std::mutex m_connectionMutex;
    bool m_bInterrupted = false; // guarded by m_connectionMutex
};

} // namespace comm
