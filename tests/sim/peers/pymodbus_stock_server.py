#!/usr/bin/python3
"""pymodbus's own RTU server on a serial port, an independent peer for tests.

    pymodbus_stock_server.py <pty-path> [--unit N] [--baud B]

Stock pymodbus classes only (serial server, RTU framer, sequential data
blocks with zero_mode=True: wire address a is data-store address a). Prints
"ready" on stdout once the port is open and serves until killed.

Test control on stdin, one command a line, one answer line on stdout (this
only reads and writes the data store; the Modbus side is pymodbus's):
    set <addr> <value>     -> "ok"             holding register
    get <addr> <count>     -> "<v1> <v2> ..."
    setcoil <addr> <0|1>   -> "ok"
    getcoil <addr> <count> -> "<c1> <c2> ..."
"""

import argparse
import asyncio
import os
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server.async_io import ModbusSerialServer

TABLE_SIZE = 0x10000
HOLDING = 3
COILS = 1


def answer(store, line):
    words = line.split()
    if not words:
        return None
    try:
        if len(words) != 3:
            raise ValueError
        name, address, value = words[0], int(words[1], 0), int(words[2], 0)
        if not 0 <= address < TABLE_SIZE:
            raise ValueError
        if name == "set" and 0 <= value <= 0xFFFF:
            store.setValues(HOLDING, address, [value])
            return "ok"
        if name == "setcoil" and value in (0, 1):
            store.setValues(COILS, address, [bool(value)])
            return "ok"
        if name in ("get", "getcoil") and 1 <= value <= TABLE_SIZE - address:
            values = store.getValues(HOLDING if name == "get" else COILS, address, value)
            return " ".join(str(int(v)) for v in values)
    except ValueError:
        pass
    return "error expected: set|get|setcoil|getcoil <addr> <value|count>"


async def serve(args):
    store = ModbusSlaveContext(
        co=ModbusSequentialDataBlock(0, [False] * TABLE_SIZE),
        di=ModbusSequentialDataBlock(0, [False] * TABLE_SIZE),
        hr=ModbusSequentialDataBlock(0, [0] * TABLE_SIZE),
        ir=ModbusSequentialDataBlock(0, [0] * TABLE_SIZE),
        zero_mode=True)
    context = ModbusServerContext(slaves={args.unit: store}, single=False)
    server = ModbusSerialServer(context, framer=ModbusRtuFramer, port=args.port,
                                baudrate=args.baud, ignore_missing_slaves=True)
    await server.start()
    if server.transport is None:
        print(f"pymodbus_stock_server: cannot open {args.port}", file=sys.stderr)
        return 1

    loop = asyncio.get_running_loop()
    stdin_done = asyncio.Event()
    pending = bytearray()

    def on_stdin():
        data = os.read(sys.stdin.fileno(), 4096)
        if not data:
            loop.remove_reader(sys.stdin.fileno())
            stdin_done.set()
            return
        pending.extend(data)
        while b"\n" in pending:
            line, _, rest = bytes(pending).partition(b"\n")
            pending[:] = rest
            reply = answer(store, line.decode(errors="replace"))
            if reply is not None:
                print(reply, flush=True)

    loop.add_reader(sys.stdin.fileno(), on_stdin)
    print("ready", flush=True)
    await server.serve_forever()
    return 0


def main():
    parser = argparse.ArgumentParser(description="pymodbus's stock RTU server for tests")
    parser.add_argument("port")
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--baud", type=int, default=9600)
    args = parser.parse_args()
    try:
        return asyncio.run(serve(args))
    except KeyboardInterrupt:
        return 0


if __name__ == "__main__":
    sys.exit(main())
