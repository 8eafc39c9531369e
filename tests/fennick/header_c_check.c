/* The public header compiles as C; this returns how many functions it names,
 * taking the address of each so that a missing definition fails the link. */
#include "fennick.h"

#include <stddef.h>

/* One common type lets functions of different signatures share an array. C allows the conversion,
   but a call through the wrong type is undefined, so these pointers are only compared with NULL. */
typedef void (*AnyFunction)(void);

/* Returns the number of non-null entries in the array, 50 as it stands, for the C++ test to
   compare with the size of its own list of names. */
int fennick_header_c_check(void)
{
    /* The values are given by position, so the record has to accept six of them in this order. */
    ModbusRtuSettings settings = {1, 19200, 0, 0, 500, 2};
    ModbusSlaveIdInfo info;
    ModbusIrdaDeviceList list;
    /* Holds each exported function once. A name entered twice would make up for one left out,
       because the caller sees no more than the count; the casts are needed since the signatures
       differ. */
    const AnyFunction functions[] = {(AnyFunction)modbus_getIrdaDeviceList,
                                     (AnyFunction)modbus_getIrdaMediumDirectory,
                                     (AnyFunction)modbus_openIrdaConnection,
                                     (AnyFunction)modbus_openRtuConnection,
                                     (AnyFunction)modbus_setComPortPath,
                                     (AnyFunction)modbus_closeConnection,
                                     (AnyFunction)modbus_stopTransaction,
                                     (AnyFunction)modbus_readCoil,
                                     (AnyFunction)modbus_writeCoil,
                                     (AnyFunction)modbus_readHoldingRegisters,
                                     (AnyFunction)modbus_writeHoldingRegisters,
                                     (AnyFunction)modbus_reportSlaveId,
                                     (AnyFunction)modbus_readInt32,
                                     (AnyFunction)modbus_readUInt32,
                                     (AnyFunction)modbus_writeInt32,
                                     (AnyFunction)modbus_writeUInt32,
                                     (AnyFunction)modbus_readUInt8,
                                     (AnyFunction)modbus_writeUInt8,
                                     (AnyFunction)modbus_readUInt16,
                                     (AnyFunction)modbus_writeUInt16,
                                     (AnyFunction)modbus_readFloat32,
                                     (AnyFunction)modbus_writeFloat32,
                                     (AnyFunction)modbus_readFloat64,
                                     (AnyFunction)modbus_writeFloat64,
                                     (AnyFunction)modbus_readString,
                                     (AnyFunction)modbus_writeString,
                                     (AnyFunction)modbus_readTotalType,
                                     (AnyFunction)modbus_writeTotalType,
                                     (AnyFunction)modbus_readDate,
                                     (AnyFunction)modbus_writeDate,
                                     (AnyFunction)_modbus_readCoil,
                                     (AnyFunction)_modbus_writeCoil,
                                     (AnyFunction)_modbus_readInt32,
                                     (AnyFunction)_modbus_writeInt32,
                                     (AnyFunction)_modbus_readUInt8,
                                     (AnyFunction)_modbus_writeUInt8,
                                     (AnyFunction)_modbus_readUInt16,
                                     (AnyFunction)_modbus_writeUInt16,
                                     (AnyFunction)_modbus_readFloat32,
                                     (AnyFunction)_modbus_writeFloat32,
                                     (AnyFunction)_modbus_readString,
                                     (AnyFunction)_modbus_writeString,
                                     (AnyFunction)_modbus_readTotalType,
                                     (AnyFunction)_modbus_writeTotalType,
                                     (AnyFunction)_modbus_readDate,
                                     (AnyFunction)_modbus_writeDate,
                                     (AnyFunction)_modbus_readUInt32,
                                     (AnyFunction)_modbus_readHoldingRegisters,
                                     (AnyFunction)_modbus_regsToUInt32,
                                     (AnyFunction)_modbus_regsToTotalType};
    /* size_t matches the type of the sizeof expression in the loop, so the comparison there does
       not mix signed and unsigned. */
    size_t count = 0;
    size_t i;
    (void)settings;
    /* Storing to a member makes the C compiler check that the record is complete and has a field
       of this name. The casts to void keep unused variables from causing warnings. */
    info.firstByte = 0;
    (void)info;
    /* The same check for the device list; the rest of the record stays unset and is not read. */
    list.deviceCount = 0;
    (void)list;
    /* The bound comes from the array itself, so a new entry is counted without any change here. */
    for (i = 0; i < sizeof functions / sizeof functions[0]; ++i) {
        /* The address of a defined function is not null in C, so each normal entry counts; a weak
           function left undefined could be null and would lower the result. */
        if (functions[i] != NULL) {
            ++count;
        }
    }
    /* Narrowed to int to match the hand-written declaration in the C++ test; a count of this size
       fits easily. */
    return (int)count;
}
