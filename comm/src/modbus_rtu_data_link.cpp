#include "modbus_rtu_data_link.h"

#include <stdexcept>
#include <utility>

namespace comm {

namespace {

struct SettingKey {
    const char* name;
    int defaultValue;
    std::int32_t ModbusRtuSettings::*field;
};

constexpr SettingKey kKeys[] = {
    {"ComPort", 1, &ModbusRtuSettings::ComPort},   {"BaudRate", 19200, &ModbusRtuSettings::BaudRate},
    {"Parity", 0, &ModbusRtuSettings::Parity},     {"StopBits", 0, &ModbusRtuSettings::StopBits},
    {"TimeOut", 500, &ModbusRtuSettings::TimeOut}, {"SilentPeriod", 2, &ModbusRtuSettings::SilentPeriod},
};

} // namespace

CModbusRtuDataLink::CModbusRtuDataLink(std::shared_ptr<gui::ISettingsStore> store) : store_(std::move(store))
{
    if (!store_)
        throw std::invalid_argument("CModbusRtuDataLink -- no settings store");
    readSettings();
}

void CModbusRtuDataLink::readSettings()
{
    for (const auto& key : kKeys) {
        settings_.*key.field = store_->getProfileInt(kSection, key.name, key.defaultValue);
    }
}

void CModbusRtuDataLink::writeSettings()
{
    for (const auto& key : kKeys)
        store_->writeProfileInt(kSection, key.name, settings_.*key.field);
}

void CModbusRtuDataLink::open(std::stop_token)
{
    if (connectionId_ != -1)
        return;
    const std::int32_t id = modbus_openRtuConnection(&settings_);
    if (id == -1)
        throw std::runtime_error("Error Connecting to COM port");
    setConnectionId(id);
}

void CModbusRtuDataLink::configure(IRtuSettingsDialog& dialog)
{
    // The port is closed while the dialog runs, so the dialog can offer it;
    // the dialog itself runs without the lease, so no lock is held while it
    // runs its own event loop. A transaction of the worker with a silent
    // meter is cut short rather than waited out; the worker makes that
    // attempt again afterwards.
    ModbusRtuSettings chosen{};
    {
        const CLinkLease::Hold hold = takeOver();
        close();
        chosen = settings_;
    }
    dialog.runModal(chosen);
    const CLinkLease::Hold hold = takeOver();
    close();
    settings_ = chosen;
    writeSettings();
    // Left closed: the next transfer opens it with the new settings and
    // reports there a port that cannot be opened, not the dialog.
}

} // namespace comm
