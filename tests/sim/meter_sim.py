#!/usr/bin/python3
"""Meter simulator: plays one or more Modbus flow meters for the tests.

Front-ends:
  --rtu            Modbus RTU on a pseudo-terminal pair opened here; masters open
                   the slave end whose path is printed in the "ready" line.
  --irda-dir DIR   the emulated infrared medium: DIR/<8 hex digit device id>/
                   holds a "name" file and the Unix stream socket "FlowMeter";
                   frames travel over it without CRC.

Options: --map FILE plays unit 1 from a meter's device description
(description_map.py); --pace paces the RTU line (line_pacing.py).

Requests are decoded and answered with pymodbus's message classes; the CRC is
pymodbus's. The framing loops are our own so that faults can be injected on the
wire (see Faults below).

Control: one JSON object per line on stdin, one JSON reply line on stdout per
command. The first stdout line is {"ready": true, "pty": ..., "irda_dir": ...}.
Diagnostics go to stderr only. See tests/sim/README.md for the commands.
"""

import argparse
import json
import os
import queue
import select
import socket
import struct
import sys
import tempfile
import termios
import threading
import time
import tty

from pymodbus.factory import ServerDecoder
from pymodbus.pdu import ExceptionResponse, ModbusExceptions
from pymodbus.utilities import computeCRC

import description_map
from line_pacing import LinePacer, character_bits, sleep_until

FUNC_READ_COILS = 0x01
FUNC_READ_HOLDING = 0x03
FUNC_WRITE_COIL = 0x05
FUNC_WRITE_REGISTERS = 0x10
FUNC_REPORT_SLAVE_ID = 0x11
SUPPORTED_FUNCTIONS = {FUNC_READ_COILS, FUNC_READ_HOLDING, FUNC_WRITE_COIL,
                       FUNC_WRITE_REGISTERS, FUNC_REPORT_SLAVE_ID}

SLAVE_ID_LENGTH = 55

# Report Slave ID data bytes: name -> (first data byte, width, kind).
SLAVE_ID_FIELDS = {
    "first_byte": (0, 1, "u8"),
    "second_byte": (1, 1, "u8"),
    "product_code": (2, 1, "u8"),
    "three_bytes": (12, 3, "bytes"),
    "first_device_text": (15, 12, "text"),
    "second_device_text": (27, 12, "text"),
    "device_version_major": (39, 1, "u8"),
    "device_version_minor": (40, 1, "u8"),
    "option_module_text": (41, 11, "text"),
    "option_module_code": (52, 1, "u8"),
    "option_version_major": (53, 1, "u8"),
    "option_version_minor": (54, 1, "u8"),
}

FAULT_KINDS = {"bad_crc", "truncate", "extra_byte", "delay", "silence",
               "exception", "other_address", "garbage", "split", "drop"}

# Pause between the pieces of a split reply: long enough that a reader sees
# each piece in its own receive.
SPLIT_GAP_S = 0.04
# Shortest gap that ends an RTU frame of unknown length, whatever the baud
# rate: the scheduling of a pseudo-terminal is coarser than 3.5 characters.
MIN_RTU_SILENCE_S = 0.005
# An infrared request of unknown length is complete after this pause.
IRDA_SILENCE_S = 0.05


def log(*args):
    print("meter_sim:", *args, file=sys.stderr, flush=True)


class SimError(Exception):
    """A control command that cannot be carried out."""


def crc_bytes(frame):
    """The two CRC bytes of an RTU frame, low byte first on the wire."""
    crc = computeCRC(frame)  # pymodbus returns the wire order as one number
    return struct.pack(">H", crc)


# --------------------------------------------------------------------------- #
# Register model
# --------------------------------------------------------------------------- #
class Unit:
    """One slave address: holding registers, coils and its identification.

    Also serves as the data context that pymodbus's requests execute against.
    """

    def __init__(self, number):
        self.number = number
        self.holding = {}
        self.coils = {}
        self.holding_range = None  # (first, count) or None for all addresses
        self.coil_range = None
        self.slave_id = bytes(SLAVE_ID_LENGTH)
        # Addresses a description declares (None: every address exists).
        self.holding_addresses = None
        self.coil_addresses = None

    # The three methods pymodbus's request classes call in execute().
    def validate(self, function_code, address, count=1):
        table_range = (self.coil_range if function_code in (FUNC_READ_COILS, FUNC_WRITE_COIL)
                       else self.holding_range)
        if address < 0 or address + count > 0x10000:
            return False
        declared = (self.coil_addresses if function_code in (FUNC_READ_COILS, FUNC_WRITE_COIL)
                    else self.holding_addresses)
        if declared is not None and not all(address + i in declared for i in range(count)):
            return False
        if table_range is None:
            return True
        first, length = table_range
        return first <= address and address + count <= first + length

    def getValues(self, function_code, address, count=1):  # noqa: N802 (pymodbus name)
        if function_code in (FUNC_READ_COILS, FUNC_WRITE_COIL):
            return [self.coils.get(address + i, False) for i in range(count)]
        return [self.holding.get(address + i, 0) for i in range(count)]

    def setValues(self, function_code, address, values):  # noqa: N802 (pymodbus name)
        if function_code in (FUNC_READ_COILS, FUNC_WRITE_COIL):
            for i, value in enumerate(values):
                self.coils[address + i] = bool(value)
        else:
            for i, value in enumerate(values):
                self.holding[address + i] = value & 0xFFFF


def build_slave_id(fields):
    """The 55 Report Slave ID data bytes from named fields (others are 0)."""
    data = bytearray(SLAVE_ID_LENGTH)
    for name, value in fields.items():
        if name not in SLAVE_ID_FIELDS:
            raise SimError(f"unknown slave id field '{name}' (known: {', '.join(SLAVE_ID_FIELDS)})")
        first, width, kind = SLAVE_ID_FIELDS[name]
        if kind == "u8":
            number = parse_int(value, name)
            if not 0 <= number <= 255:
                raise SimError(f"slave id field '{name}' must be 0..255")
            data[first] = number
        elif kind == "bytes":
            parts = value if isinstance(value, list) else str(value).replace(",", " ").split()
            numbers = [parse_int(p, name) for p in parts]
            if len(numbers) != width or not all(0 <= n <= 255 for n in numbers):
                raise SimError(f"slave id field '{name}' takes {width} numbers 0..255")
            data[first:first + width] = bytes(numbers)
        else:
            raw = str(value).encode("latin-1")
            if len(raw) > width:
                raise SimError(f"slave id field '{name}' holds at most {width} characters")
            data[first:first + width] = raw.ljust(width, b"\0")
    return bytes(data)


def parse_int(value, what):
    if isinstance(value, bool):
        raise SimError(f"'{what}' must be a number")
    if isinstance(value, int):
        return value
    try:
        return int(str(value), 0)
    except ValueError:
        raise SimError(f"'{what}' must be a number, not '{value}'") from None


# --------------------------------------------------------------------------- #
# Faults
# --------------------------------------------------------------------------- #
def request_address(pdu):
    """The register or coil address of a request PDU; None for a function without one."""
    if len(pdu) >= 3 and pdu[0] in (0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0F, 0x10):
        return (pdu[1] << 8) | pdu[2]
    return None


class Fault:
    def __init__(self, kind, count, param, gap_s=None, address=None):
        self.address = address  # only requests for this address (None: any)
        self.kind = kind
        self.remaining = count
        self.param = param
        self.gap_s = gap_s  # split: pause between pieces (None: SPLIT_GAP_S)


class Plan:
    """What happens to the reply of one request."""

    def __init__(self, faults):
        self.kinds = {f.kind: f.param for f in faults}
        self.gaps = {f.kind: f.gap_s for f in faults if f.gap_s is not None}

    def gap_s(self, kind, default):
        return self.gaps.get(kind, default)

    def has(self, kind):
        return kind in self.kinds

    def param(self, kind):
        return self.kinds[kind]


# --------------------------------------------------------------------------- #
# The simulator: shared state of every front-end
# --------------------------------------------------------------------------- #
class Simulator:
    def __init__(self):
        self.lock = threading.Lock()
        self.units = {1: Unit(1)}
        self.faults = []
        self.request_log = []
        self.reply_log = []
        self.decoder = ServerDecoder()
        self.irda = None  # IrdaMedium when the infrared front-end runs
        self.rtu = None  # RtuFrontEnd when the RTU front-end runs
        self.line_echo = False  # RTU: the line echoes what the master sends
        self.reply_padding = 0  # RTU: bytes put behind every reply
        # Busy meter: None, or the pause (s) before the reply to a request
        # that waited while the meter was answering an earlier one.
        self.busy_turnaround_s = None

    def busy_turnaround(self):
        with self.lock:
            return self.busy_turnaround_s

    # -- requests --------------------------------------------------------- #
    def log_request(self, t, frame, front, **extra):
        entry = {"t": t, "unit": frame[0] if frame else -1,
                 "function": frame[1] if len(frame) > 1 else -1,
                 "raw": bytes(frame).hex(), "front": front}
        entry.update(extra)
        with self.lock:
            self.request_log.append(entry)

    def log_reply(self, t, t_end, data, front, **extra):
        entry = {"t": t, "t_end": t_end, "unit": data[0] if data else -1,
                 "function": data[1] if len(data) > 1 else -1,
                 "raw": bytes(data).hex(), "front": front}
        entry.update(extra)
        with self.lock:
            self.reply_log.append(entry)

    def take_plan(self, pdu=b""):
        """Consumes one request's share of the pending faults (those meant for
        its register address, and those meant for any request)."""
        address = request_address(pdu)
        with self.lock:
            active = [f for f in self.faults
                      if f.remaining > 0 and (f.address is None or f.address == address)]
            for fault in active:
                fault.remaining -= 1
            self.faults = [f for f in self.faults if f.remaining > 0]
        return Plan(active)

    def answer(self, unit_number, pdu, allowed_units=None):
        """Executes a request PDU (function code and data) for a unit.

        Returns (plan, reply PDU or None). None means no reply: the unit does
        not exist, or a fault keeps the meter silent.
        """
        with self.lock:
            unit = self.units.get(unit_number)
        if unit is None or (allowed_units is not None and unit_number not in allowed_units):
            return Plan([]), None
        plan = self.take_plan(pdu)
        if plan.has("silence") or plan.has("drop"):
            return plan, None
        function = pdu[0]
        if plan.has("exception"):
            reply = ExceptionResponse(function, plan.param("exception") & 0xFF)
        else:
            with self.lock:
                reply = self.execute(unit, pdu)
        return plan, bytes([reply.function_code]) + reply.encode()

    def execute(self, unit, pdu):
        function = pdu[0]
        if function not in SUPPORTED_FUNCTIONS:
            return ExceptionResponse(function, ModbusExceptions.IllegalFunction)
        if function == FUNC_REPORT_SLAVE_ID:
            return SlaveIdReply(unit.slave_id)
        if function == FUNC_WRITE_COIL and len(pdu) == 5 and pdu[3:5] not in (b"\xff\x00", b"\x00\x00"):
            return ExceptionResponse(function, ModbusExceptions.IllegalValue)
        try:
            request = self.decoder.decode(bytes(pdu))
        except (struct.error, IndexError, ValueError):
            request = None
        if request is None or not self.request_complete(request, pdu):
            return ExceptionResponse(function, ModbusExceptions.IllegalValue)
        return request.execute(unit)

    @staticmethod
    def request_complete(request, pdu):
        if pdu[0] == FUNC_WRITE_REGISTERS:
            return len(pdu) >= 6 and len(pdu) - 6 >= request.byte_count
        return True

    # -- control commands ------------------------------------------------- #
    def unit(self, command):
        number = parse_int(command.get("unit", 1), "unit")
        with self.lock:
            unit = self.units.get(number)
        if unit is None:
            raise SimError(f"unit {number} was not added")
        return unit

    def handle(self, command):
        name = command.get("cmd")
        handler = getattr(self, "cmd_" + str(name), None)
        if handler is None:
            raise SimError(f"unknown command '{name}'")
        return handler(command) or {}

    def cmd_add_slave(self, command):
        number = parse_int(command.get("unit"), "unit")
        if not 1 <= number <= 255:
            raise SimError("unit must be 1..255")
        with self.lock:
            self.units.setdefault(number, Unit(number))
        if "irda_device" in command:
            if self.irda is None:
                raise SimError("the infrared front-end is not running (start with --irda-dir)")
            self.irda.add_device(str(command["irda_device"]), str(command.get("irda_name", "")), number)

    def cmd_remove_slave(self, command):
        number = parse_int(command.get("unit"), "unit")
        with self.lock:
            if self.units.pop(number, None) is None:
                raise SimError(f"unit {number} was not added")

    def cmd_set_holding(self, command):
        unit = self.unit(command)
        address, values = self.address(command), command.get("values", [])
        numbers = [parse_int(v, "value") for v in values]
        if any(not 0 <= v <= 0xFFFF for v in numbers) or address + len(numbers) > 0x10000:
            raise SimError("registers are 16-bit values at addresses 0..65535")
        with self.lock:
            unit.setValues(FUNC_READ_HOLDING, address, numbers)

    def cmd_get_holding(self, command):
        unit = self.unit(command)
        address, count = self.address(command), self.count(command)
        with self.lock:
            return {"values": unit.getValues(FUNC_READ_HOLDING, address, count)}

    def cmd_set_coils(self, command):
        unit = self.unit(command)
        address, values = self.address(command), command.get("values", [])
        if address + len(values) > 0x10000:
            raise SimError("coil addresses are 0..65535")
        with self.lock:
            unit.setValues(FUNC_READ_COILS, address, [bool(v) for v in values])

    def cmd_get_coils(self, command):
        unit = self.unit(command)
        address, count = self.address(command), self.count(command)
        with self.lock:
            return {"values": unit.getValues(FUNC_READ_COILS, address, count)}

    def cmd_set_range(self, command):
        """Limits a table to [address, address + count): outside it, exception 2."""
        unit = self.unit(command)
        table = command.get("table")
        if table not in ("holding", "coils"):
            raise SimError("table must be 'holding' or 'coils'")
        limits = (self.address(command), self.count(command))
        with self.lock:
            if table == "holding":
                unit.holding_range = limits
            else:
                unit.coil_range = limits

    def cmd_set_slave_id(self, command):
        unit = self.unit(command)
        data = build_slave_id(command.get("fields", {}))
        with self.lock:
            unit.slave_id = data

    def cmd_set_slave_id_raw(self, command):
        unit = self.unit(command)
        try:
            data = bytes.fromhex(str(command.get("hex", "")))
        except ValueError:
            raise SimError("hex must be pairs of hex digits") from None
        if len(data) > 250:
            raise SimError("at most 250 data bytes fit a reply")
        with self.lock:
            unit.slave_id = data

    def cmd_fault(self, command):
        kind = command.get("kind")
        if kind not in FAULT_KINDS:
            raise SimError(f"unknown fault kind '{kind}' (known: {', '.join(sorted(FAULT_KINDS))})")
        count = parse_int(command.get("count", 1), "count")
        param = parse_int(command.get("param", 0), "param")
        if count < 1 or param < 0:
            raise SimError("count must be at least 1 and param not negative")
        if kind == "split" and param < 2:
            param = 2
        gap_s = None
        if "gap_ms" in command:
            gap_ms = parse_int(command["gap_ms"], "gap_ms")
            if gap_ms < 0:
                raise SimError("gap_ms must not be negative")
            gap_s = gap_ms / 1000.0
        address = None
        if "address" in command:
            address = parse_int(command["address"], "address")
        with self.lock:
            self.faults.append(Fault(kind, count, param, gap_s, address))

    def cmd_set_line(self, command):
        """Line properties: echo (RTU) sends every received byte straight back;
        pad (RTU) puts that many 0x00 bytes behind every reply."""
        with self.lock:
            if "echo" in command:
                self.line_echo = bool(command.get("echo", False))
            if "pad" in command:
                pad = parse_int(command.get("pad", 0), "pad")
                if not 0 <= pad <= 16:
                    raise SimError("pad must be 0..16")
                self.reply_padding = pad

    def cmd_set_busy(self, command):
        """Busy meter: every request is taken in as it arrives and answered in
        order, however long an earlier reply takes (a delay fault); a request
        that waited for the meter is answered turnaround_ms after the reply
        before it."""
        turnaround = parse_int(command.get("turnaround_ms", 0), "turnaround_ms")
        if turnaround < 0:
            raise SimError("turnaround_ms must not be negative")
        with self.lock:
            self.busy_turnaround_s = turnaround / 1000.0 if command.get("enabled", True) else None

    def cmd_clear_faults(self, _command):
        with self.lock:
            self.faults = []

    def cmd_log(self, _command):
        with self.lock:
            return {"log": list(self.request_log), "replies": list(self.reply_log)}

    def cmd_clear_log(self, _command):
        with self.lock:
            self.request_log = []
            self.reply_log = []

    def cmd_load_map(self, command):
        """Plays a meter from its description on a unit (added when new)."""
        number = parse_int(command.get("unit", 1), "unit")
        if not 1 <= number <= 255:
            raise SimError("unit must be 1..255")
        with self.lock:
            unit = self.units.setdefault(number, Unit(number))
        load_register_map(self, unit, str(command.get("file", "")), command.get("option"))

    def cmd_set_pacing(self, command):
        """Paces the RTU line: on or off, at a fixed baud rate or bit count
        (0 or absent: the master's line settings)."""
        if self.rtu is None:
            raise SimError("the RTU front-end is not running (start with --rtu)")
        baud = parse_int(command.get("baud", 0), "baud")
        bits = parse_int(command.get("bits", 0), "bits")
        if baud < 0 or not 0 <= bits <= 16:
            raise SimError("baud must not be negative and bits must be 0..16")
        self.rtu.pacer.configure(bool(command.get("enabled", True)), baud or None, bits or None)

    @staticmethod
    def address(command):
        address = parse_int(command.get("address", 0), "address")
        if not 0 <= address <= 0xFFFF:
            raise SimError("address must be 0..65535")
        return address

    @staticmethod
    def count(command):
        count = parse_int(command.get("count", 1), "count")
        if not 0 <= count <= 0x10000:
            raise SimError("count must be 0..65536")
        return count


class SlaveIdReply:
    """Report Slave ID reply: byte count, then the data bytes as they stand.

    pymodbus's own reply appends a run-indicator byte; a meter's reply is
    exactly its identification bytes.
    """

    function_code = FUNC_REPORT_SLAVE_ID

    def __init__(self, data):
        self.data = data

    def encode(self):
        return bytes([len(self.data) & 0xFF]) + self.data


# --------------------------------------------------------------------------- #
# Writing a reply with its faults
# --------------------------------------------------------------------------- #
def shape_reply(plan, frame, with_crc):
    """The bytes to send for a reply frame (address and PDU), faults applied."""
    if plan.has("other_address"):
        frame = bytes([plan.param("other_address") & 0xFF]) + frame[1:]
    if with_crc:
        frame = frame + crc_bytes(frame)
    if plan.has("bad_crc"):
        frame = frame[:-1] + bytes([frame[-1] ^ 0xFF])
    if plan.has("truncate"):
        frame = frame[:plan.param("truncate")]
    if plan.has("extra_byte"):
        frame = frame + b"\xa5"
    if plan.has("garbage"):
        frame = garbage(plan.param("garbage")) + frame
    return frame


def garbage(count):
    # Fixed pattern: a failing test can be reproduced byte for byte.
    return bytes((0x5A + 37 * i) & 0xFF for i in range(count))


def pieces(plan, data):
    if not plan.has("split") or len(data) < 2:
        return [data]
    parts = min(plan.param("split"), len(data))
    size, rest = divmod(len(data), parts)
    out, start = [], 0
    for i in range(parts):
        end = start + size + (1 if i < rest else 0)
        out.append(data[start:end])
        start = end
    return out


# --------------------------------------------------------------------------- #
# RTU front-end
# --------------------------------------------------------------------------- #
def expected_rtu_request_length(buffer):
    """Length of the RTU request at the start of buffer (with CRC), or None."""
    if len(buffer) < 2:
        return None
    function = buffer[1]
    if function in (0x01, 0x02, 0x03, 0x04, 0x05, 0x06):
        return 8
    if function in (0x07, 0x0B, 0x0C, 0x11):
        return 4
    if function in (0x0F, 0x10):
        return 9 + buffer[6] if len(buffer) >= 7 else None
    return None


class RtuFrontEnd:
    def __init__(self, sim):
        self.sim = sim
        self.master, self.slave = os.openpty()
        tty.setraw(self.master)
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        os.set_blocking(self.master, False)
        self.pacer = LinePacer(self.line_settings)
        self.thread = threading.Thread(target=self.run, daemon=True)
        # Busy mode: requests wait here for the meter, in the order they came.
        self.busy_queue = queue.Queue()
        threading.Thread(target=self.answer_in_turn, daemon=True).start()

    def line_settings(self):
        """(baud rate, bits per character) as the master set the line."""
        try:
            attributes = termios.tcgetattr(self.slave)
        except termios.error:
            return 9600, 10
        return BAUD_RATES.get(attributes[5], 9600), character_bits(attributes)

    def char_time_s(self):
        """One character (11 bits) at the baud rate the master set."""
        try:
            speed = termios.tcgetattr(self.slave)[5]
        except termios.error:
            speed = termios.B9600
        return 11.0 / BAUD_RATES.get(speed, 9600)

    def silence_s(self):
        """The pause that ends a frame of unknown length."""
        return max(3.5 * self.char_time_s(), MIN_RTU_SILENCE_S)

    def run(self):
        buffer, first_byte_time = bytearray(), None
        poller = select.poll()
        poller.register(self.master, select.POLLIN)
        while True:
            wait_ms = None if not buffer else max(1, int(self.silence_s() * 1000))
            events = poller.poll(wait_ms)
            if events:
                try:
                    chunk = os.read(self.master, 4096)
                except BlockingIOError:
                    continue
                except OSError:
                    # No process has the slave end open: wait for one.
                    time.sleep(0.01)
                    continue
                if chunk:
                    with self.sim.lock:
                        echo = self.sim.line_echo
                    if echo:
                        self.write(chunk)
                    if not buffer:
                        first_byte_time = time.monotonic()
                    self.pacer.received(len(chunk), time.monotonic())
                    buffer += chunk
                    buffer, first_byte_time = self.take_frames(buffer, first_byte_time, False)
                continue
            # Silence: what is in the buffer is one frame, complete or not.
            buffer, first_byte_time = self.take_frames(buffer, first_byte_time, True)

    def take_frames(self, buffer, first_byte_time, silence):
        while buffer:
            length = expected_rtu_request_length(buffer)
            if length is not None and len(buffer) >= length:
                frame = bytes(buffer[:length])
                if frame[-2:] != crc_bytes(frame[:-2]):
                    if not silence:
                        return buffer, first_byte_time  # a burst of noise: wait for its end
                    self.reject(bytes(buffer), first_byte_time)
                    return bytearray(), None
                del buffer[:length]
                self.serve(frame, first_byte_time)
                first_byte_time = time.monotonic() if buffer else None
                continue
            if silence:
                frame = bytes(buffer)
                if len(frame) >= 4 and frame[-2:] == crc_bytes(frame[:-2]):
                    self.serve(frame, first_byte_time)
                else:
                    self.reject(frame, first_byte_time)
                return bytearray(), None
            return buffer, first_byte_time
        return buffer, None

    def reject(self, frame, t):
        self.sim.log_request(t, frame, "rtu", crc_ok=False)
        log("rtu: dropped a frame with a bad CRC or length:", frame.hex())

    def serve(self, frame, t):
        self.sim.log_request(t, frame, "rtu", crc_ok=True)
        if self.sim.busy_turnaround() is not None:
            # Taken in now, answered when the meter gets to it: the line keeps
            # being read while the meter is busy, as a meter's receiver does.
            self.busy_queue.put((frame, t))
            return
        plan, reply = self.sim.answer(frame[0], frame[1:-2])
        if reply is None:
            return
        data = self.padded(shape_reply(plan, bytes([frame[0]]) + reply, with_crc=True))
        delay_s = plan.param("delay") / 1000.0 if plan.has("delay") else 0.0
        if self.pacer.active():
            self.send_paced(plan, data, delay_s)
            return
        # Like a meter on a line, leave the 3.5 characters between frames
        # before answering.
        time.sleep(3.5 * self.char_time_s())
        if delay_s:
            time.sleep(delay_s)
        start = time.monotonic()
        parts = pieces(plan, data)
        for i, piece in enumerate(parts):
            if i:
                time.sleep(plan.gap_s("split", SPLIT_GAP_S))
            if i == len(parts) - 1:
                # Logged before the last byte leaves: a master that has the
                # whole reply finds it in the log.
                self.sim.log_reply(start, time.monotonic(), data, "rtu")
            self.write(piece)

    def answer_in_turn(self):
        """Busy mode: answers the queued requests one after the other."""
        last_reply_end = 0.0
        while True:
            frame, t = self.busy_queue.get()
            plan, reply = self.sim.answer(frame[0], frame[1:-2])
            if reply is None:
                continue
            data = self.padded(shape_reply(plan, bytes([frame[0]]) + reply, with_crc=True))
            turnaround = self.sim.busy_turnaround() or 0.0
            if t < last_reply_end:
                start = last_reply_end + turnaround  # it waited while the meter was busy
            else:
                start = max(t, time.monotonic()) + 3.5 * self.char_time_s()
            if plan.has("delay"):
                start += plan.param("delay") / 1000.0
            sleep_until(start)
            parts = pieces(plan, data)
            for i, piece in enumerate(parts):
                if i:
                    time.sleep(plan.gap_s("split", SPLIT_GAP_S))
                if i == len(parts) - 1:
                    self.sim.log_reply(start, time.monotonic(), data, "rtu")
                self.write(piece)
            last_reply_end = time.monotonic()

    def padded(self, data):
        with self.sim.lock:
            return data + bytes(self.sim.reply_padding)

    def send_paced(self, plan, data, delay_s):
        """The reply at the line's rate, 3.5 characters after the request's
        last byte would have arrived."""
        character = self.pacer.character_time_s()
        parts, starts = pieces(plan, data), []
        end = self.pacer.reply_start(delay_s)
        for i, piece in enumerate(parts):
            starts.append(end + (plan.gap_s("split", SPLIT_GAP_S) if i else 0.0))
            end = starts[-1] + len(piece) * character
        # Logged ahead with its deadlines: a master that has the whole reply
        # finds it in the log.
        self.sim.log_reply(starts[0], end, data, "rtu", paced=True)
        for piece, start in zip(parts, starts):
            self.pacer.send(self.write, piece, start, character)

    def write(self, data):
        view = memoryview(data)
        deadline = time.monotonic() + 2.0
        while view and time.monotonic() < deadline:
            try:
                written = os.write(self.master, view)
                view = view[written:]
            except BlockingIOError:
                # The master's input queue is full of replies nobody read:
                # they are stale, make room for this one.
                termios.tcflush(self.slave, termios.TCIFLUSH)
                select.select([], [self.master], [], 0.05)
            except OSError as error:
                log("rtu: write failed:", error)
                return


BAUD_RATES = {getattr(termios, "B" + str(rate)): rate
              for rate in (50, 75, 110, 134, 150, 200, 300, 600, 1200, 1800, 2400, 4800,
                           9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600)
              if hasattr(termios, "B" + str(rate))}


# --------------------------------------------------------------------------- #
# Infrared front-end
# --------------------------------------------------------------------------- #
def expected_irda_request_length(buffer):
    """Length of the request (address, PDU; no CRC) at the start of buffer."""
    length = expected_rtu_request_length(buffer)
    return None if length is None else length - 2


class IrdaMedium:
    """A directory of infrared devices, each serving units on its FlowMeter socket."""

    def __init__(self, sim, directory):
        self.sim = sim
        self.directory = os.path.abspath(directory)
        os.makedirs(self.directory, exist_ok=True)
        self.devices = {}

    def add_device(self, device_id, name, unit):
        try:
            if len(device_id) != 8:
                raise ValueError
            device_id = "%08X" % int(device_id, 16)
        except ValueError:
            raise SimError(f"irda_device must be 8 hex digits, not '{device_id}'") from None
        with self.sim.lock:
            device = self.devices.get(device_id)
            if device is not None:
                device.units.add(unit)
                return
        device = IrdaDevice(self.sim, self.directory, device_id, name, unit)
        with self.sim.lock:
            self.devices[device_id] = device
        device.start()

    def remove_devices(self):
        """Takes every device off the medium (at exit)."""
        with self.sim.lock:
            devices = list(self.devices.values())
            self.devices = {}
        for device in devices:
            device.remove()


def remove_device_directory(path):
    for entry in ("FlowMeter", "name"):
        try:
            os.unlink(os.path.join(path, entry))
        except OSError:
            pass
    try:
        os.rmdir(path)
    except OSError as error:
        log("irda: cannot remove", path, error)


class IrdaDevice:
    def __init__(self, sim, directory, device_id, name, unit):
        self.sim = sim
        self.device_id = device_id
        self.units = {unit}
        # Build the device in a hidden directory and rename it into place, so a
        # discovery never sees a device whose socket is not listening yet.
        staging = tempfile.mkdtemp(prefix=".new-", dir=directory)
        with open(os.path.join(staging, "name"), "w", encoding="latin-1") as f:
            f.write(name)
        socket_path = os.path.join(staging, "FlowMeter")
        if len(socket_path.encode()) >= 100:
            raise SimError(f"the infrared directory path is too long for a socket: {socket_path}")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(socket_path)
        self.listener.listen(8)
        final = os.path.join(directory, device_id)
        if os.path.isdir(final):
            log("irda: replacing the stale device", final)
            remove_device_directory(final)
        os.rename(staging, final)
        self.path = final

    def remove(self):
        self.listener.close()
        remove_device_directory(self.path)

    def start(self):
        threading.Thread(target=self.accept_loop, daemon=True).start()

    def accept_loop(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError as error:
                log("irda: accept failed:", error)
                return
            threading.Thread(target=self.serve_connection, args=(connection,), daemon=True).start()

    def serve_connection(self, connection):
        buffer, first_byte_time = bytearray(), None
        waited = False  # busy mode: the next request came in while a reply was under way
        with connection:
            while True:
                timeout = IRDA_SILENCE_S if buffer else None
                readable, _, _ = select.select([connection], [], [], timeout)
                if readable:
                    try:
                        chunk = connection.recv(4096)
                    except OSError:
                        return
                    if not chunk:
                        return
                    if not buffer:
                        first_byte_time = time.monotonic()
                    buffer += chunk
                silence = not readable
                while buffer:
                    length = expected_irda_request_length(buffer)
                    if length is not None and len(buffer) >= length:
                        frame = bytes(buffer[:length])
                        del buffer[:length]
                    elif silence:
                        frame, buffer = bytes(buffer), bytearray()
                    else:
                        break
                    if not self.serve(connection, frame, first_byte_time, waited):
                        return
                    waited = bool(buffer) or bool(select.select([connection], [], [], 0)[0])
                    first_byte_time = time.monotonic() if buffer else None

    def serve(self, connection, frame, t, waited=False):
        """Answers one request; False when the connection was dropped.
        waited: it came in while the reply before it was under way."""
        self.sim.log_request(t, frame, "irda", irda_device=self.device_id)
        if len(frame) < 2:
            return True
        with self.sim.lock:
            units = set(self.units)
        plan, reply = self.sim.answer(frame[0], frame[1:], units)
        if plan.has("drop"):
            connection.shutdown(socket.SHUT_RDWR)
            return False
        if reply is None:
            return True
        data = shape_reply(plan, bytes([frame[0]]) + reply, with_crc=False)
        turnaround = self.sim.busy_turnaround()
        if waited and turnaround:
            time.sleep(turnaround)
        if plan.has("delay"):
            time.sleep(plan.param("delay") / 1000.0)
        start = time.monotonic()
        try:
            parts = pieces(plan, data)
            for i, piece in enumerate(parts):
                if i:
                    time.sleep(plan.gap_s("split", SPLIT_GAP_S))
                if i == len(parts) - 1:
                    # Logged before the last byte leaves (see the RTU front-end).
                    self.sim.log_reply(start, time.monotonic(), data, "irda", irda_device=self.device_id)
                connection.sendall(piece)
        except OSError as error:
            log("irda: send failed:", error)
            return False
        return True


# --------------------------------------------------------------------------- #
# Main
# --------------------------------------------------------------------------- #
def load_register_map(sim, unit, path, option=None):
    """Plays the meter of a description file on a unit: its declared registers
    only, each with a value inside its limits, and a fitting Report Slave ID.
    option: the option module's file, "none", or None for the first one the
    meter lists that exists beside it."""
    try:
        register_map = description_map.load_register_map(path, option)
    except description_map.DescriptionError as error:
        raise SimError(str(error)) from None
    slave_id = build_slave_id(register_map.slave_id_fields)
    with sim.lock:
        unit.holding = dict(register_map.holding)
        unit.coils = dict(register_map.coils)
        unit.holding_addresses = set(register_map.holding_addresses)
        unit.coil_addresses = set(register_map.coil_addresses)
        unit.holding_range = None
        unit.coil_range = None
        unit.slave_id = slave_id


def reply(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description="Modbus meter simulator for the tests")
    parser.add_argument("--rtu", action="store_true", help="serve Modbus RTU on a pseudo-terminal")
    parser.add_argument("--irda-dir", help="serve the emulated infrared medium in this directory")
    parser.add_argument("--map", help="play unit 1 from this meter description file")
    parser.add_argument("--map-option", help="the option module's description file for --map, or 'none' "
                        "(default: the first module the meter lists that exists beside it)")
    parser.add_argument("--pace", action="store_true",
                        help="pace the RTU line at the master's baud rate and character size")
    args = parser.parse_args()
    if not args.rtu and not args.irda_dir:
        parser.error("give --rtu, --irda-dir DIR or both")

    sim = Simulator()
    try:
        if args.map:
            load_register_map(sim, sim.units[1], args.map, args.map_option)
        rtu = RtuFrontEnd(sim) if args.rtu else None
        sim.rtu = rtu
        if rtu and args.pace:
            rtu.pacer.configure(True)
        if args.irda_dir:
            sim.irda = IrdaMedium(sim, args.irda_dir)
    except (SimError, OSError) as error:
        log(error)
        reply({"ready": False, "error": str(error)})
        return 1
    if rtu:
        rtu.thread.start()
    reply({"ready": True, "pty": rtu.path if rtu else None,
           "irda_dir": sim.irda.directory if sim.irda else None})

    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            command = json.loads(line)
            if not isinstance(command, dict):
                raise SimError("a command is a JSON object")
            if command.get("cmd") == "quit":
                reply({"ok": True})
                break
            result = sim.handle(command)
            reply(dict({"ok": True}, **result))
        except (SimError, ValueError, OSError) as error:
            reply({"ok": False, "error": str(error)})
    if sim.irda:
        sim.irda.remove_devices()
    return 0


if __name__ == "__main__":
    sys.exit(main())
