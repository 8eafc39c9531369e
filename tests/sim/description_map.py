"""Register map of a meter played from its device description files.

Reads a meter's description (and the description of its option module) with
a reader of our own, independent of the program's, and works out:
- the registers every parameter declares, at the wire addresses the program
  sends (strings, coils and the other types each have their own mapping);
- a value for each parameter inside its limits: the "default" when given,
  else the minimum when that lies above 0, else 0; clamped into "min" and
  "max" ("-" is the type's own limit, "#ID" the value chosen for that earlier
  parameter); an enumeration takes its first item when the value is none of
  its items; a text takes its "default" (no "default": empty), cut to its
  maximum length and registers;
- the Report Slave ID fields of a meter that fits the description.

Only the registers declared here exist; a read or write beyond them gets
exception 2, as from a meter.
"""

import math
import os
import re
import struct

FLOAT32_MAX = 3.4028234663852886e38
FLOAT64_MAX = 1.7976931348623157e308

# datatype keyword -> (registers, type minimum, type maximum); registers None
# for a coil, "text" for a string.
DATA_TYPES = {
    "sint16": (1, -32768, 32767),
    "sint32": (2, -2147483648, 2147483647),
    "uint8": (1, 0, 255),
    "uint16": (1, 0, 65535),
    "uint32": (2, 0, 4294967295),
    "string": ("text", 0, 12),
    "float32": (2, -FLOAT32_MAX, FLOAT32_MAX),
    "float64": (4, -FLOAT64_MAX, FLOAT64_MAX),
    "date": (3, 0, 0),
    "coil": (None, 0, 1),
    "bit": (None, 0, 1),
    "totaltype": (4, -FLOAT64_MAX, FLOAT64_MAX),
    "SettlingDate": (3, 0, 0),
}
INTEGER_TYPES = {"sint16", "sint32", "uint8", "uint16", "uint32"}
DATE_TYPES = {"date", "SettlingDate"}
ACCESS_KEYWORDS = {"r", "rw", "w", "n"}
HIGHEST_REGISTER = 465536
# The program reads every text as 20 characters: 10 registers from its start.
TEXT_READ_REGISTERS = 10
# The date a meter without a date of its own shows (and the program's
# fallback for dates it cannot show).
DEFAULT_DATE = "2000-01-01T23:59:59"

SLAVE_ID_TEXT_WIDTHS = {"first_device_text": 12, "second_device_text": 12, "option_module_text": 11}


class DescriptionError(Exception):
    """A description file that cannot serve as a register map."""


class Description:
    """What one description file says: sections and parameter blocks."""

    def __init__(self, path):
        self.path = path
        self.fileinfo = {}
        self.option_modules = []
        self.specials = {}
        self.blocks = []  # dicts: "id", keys as read, "enum" a list of (value, text)


class MappedParameter:
    """One parameter as the simulator serves it."""

    def __init__(self, block_id, datatype, access, table, address, count, value):
        self.id = block_id
        self.datatype = datatype
        self.access = access
        self.table = table  # "holding" or "coils"
        self.address = address  # wire address of the first register or coil
        self.count = count  # registers (coils: 1)
        self.value = value  # number, text or date text


class RegisterMap:
    def __init__(self):
        self.holding = {}
        self.coils = {}
        self.holding_addresses = set()
        self.coil_addresses = set()
        self.slave_id_fields = {}
        self.parameters = []


# --------------------------------------------------------------------------- #
# Reading a description
# --------------------------------------------------------------------------- #
def decode(raw):
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1252", errors="replace")


def read_description(path):
    try:
        with open(path, "rb") as f:
            text = decode(f.read())
    except OSError as error:
        raise DescriptionError(f"cannot read the description {path}: {error.strerror}") from None
    description = Description(path)
    section, block = None, None
    for line in re.split(r"[\r\n]+", text):
        line = line.lstrip(" \t\v\f").split("!", 1)[0]
        if not line:
            continue
        if line.startswith("["):
            if line.startswith("[#"):
                block = {"id": re.sub(r"[\[\]#]", "", line), "enum": []}
                description.blocks.append(block)
                section = "block"
            elif line in ("[fileinfo]", "[optionmodules]", "[specials]", "[groupnames]"):
                section = line[1:-1]
            continue
        key, _, value = line.partition("=") if "=" in line else ("", "", line)
        key, value = key.strip(), value.strip()
        if section == "fileinfo":
            description.fileinfo[key] = value
        elif section == "optionmodules" and key.startswith("mod"):
            description.option_modules.append(value)
        elif section == "specials":
            description.specials[key] = value
        elif section == "block":
            if key == "enum":
                block["enum"].extend(enum_items(value))
            else:
                block[key] = value.replace("g", "") if key == "group" else value
    return description


def enum_items(value):
    """(value, text) of each item of one "enum" line: "v;text" or "text"."""
    items, running = [], 0
    parts = value.split(",")
    if parts and parts[-1] == "":
        parts.pop()
    for part in parts:
        if ";" in part:
            number, text = part.split(";", 1)
            running = int(number[2:] or "0", 16) if number[:2] in ("0x", "0X") else leading_int(number)
        else:
            text = part
        items.append((running, text.strip()))
        running += 1
    return items


def leading_int(text):
    match = re.match(r"\s*([+-]?\d+)", text)
    return int(match.group(1)) if match else 0


def leading_float(text):
    match = re.match(r"\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)", text)
    return float(match.group(1)) if match else 0.0


# --------------------------------------------------------------------------- #
# Building the map
# --------------------------------------------------------------------------- #
def option_module_path(meter_path, description, option):
    """The option module's file: given, "none", or the first one listed that exists."""
    if option is not None:
        return None if option in ("", "none") else option
    directory = os.path.dirname(os.path.abspath(meter_path))
    for name in description.option_modules:
        candidate = os.path.join(directory, name)
        if os.path.isfile(candidate):
            return candidate
    return None


def load_register_map(meter_path, option=None):
    """The register map of the meter described in meter_path.

    option: the option module's description file, "none" for a meter without
    one, or None for the first module the meter lists that exists beside it.
    """
    meter = read_description(meter_path)
    if meter.fileinfo.get("deviceclass", "flowmeter") != "flowmeter":
        raise DescriptionError(f"{meter_path} describes no flow meter (deviceclass "
                               f"'{meter.fileinfo.get('deviceclass')}')")
    module_path = option_module_path(meter_path, meter, option)
    module = read_description(module_path) if module_path else None

    register_map = RegisterMap()
    blocks = meter.blocks + (module.blocks if module else [])
    values = {}
    for block in sorted(blocks, key=build_order):
        parameter = map_parameter(block, values)
        if parameter is None:
            continue
        values.setdefault(parameter.id, parameter.value)
        place(register_map, parameter, block)
    register_map.slave_id_fields = slave_id_fields(meter, module)
    return register_map


def build_order(block):
    """The program makes the reported limits (10000..29999) first."""
    number = leading_int(block["id"])
    return number if number < 10000 else number - 30000


def parse_register(text):
    table, colon, number = text.partition(":")
    return leading_int(table) * 100000 + leading_int(number) if colon else leading_int(text)


def wire_address(register, datatype):
    if DATA_TYPES[datatype][0] is None:
        return (register - 1) & 0xFFFF
    if datatype == "string":
        return (register - 400001) & 0xFFFF
    return (register - 6785) & 0xFFFF


def map_parameter(block, values):
    datatype, access = block.get("datatype", ""), block.get("access", "")
    if datatype not in DATA_TYPES or access not in ACCESS_KEYWORDS:
        return None
    register = parse_register(block.get("register", ""))
    if not 0 <= register <= HIGHEST_REGISTER:
        return None
    block_id = str(leading_int(block["id"]))
    words, type_min, type_max = DATA_TYPES[datatype]
    address = wire_address(register, datatype)
    if words is None:
        value = choose_number(block, values, 0, 1)
        return MappedParameter(block_id, datatype, access, "coils", address, 1, 1 if value else 0)
    if words == "text":
        own = leading_int(block.get("numberofregs", "")) or TEXT_READ_REGISTERS
        longest = max(0, min(int(limit(block.get("max", ""), values, type_max)), 2 * own - 1))
        text = block.get("default", "")[:longest]
        return MappedParameter(block_id, datatype, access, "holding", address, own, text)
    if datatype in DATE_TYPES:
        text = block.get("default") or DEFAULT_DATE
        parse_date(text, block_id)
        return MappedParameter(block_id, datatype, access, "holding", address, words, text)
    value = choose_number(block, values, type_min, type_max)
    if block["enum"] and value not in [v for v, _ in block["enum"]]:
        value = block["enum"][0][0]
    if datatype in INTEGER_TYPES:
        value = max(type_min, min(type_max, int(value)))
    return MappedParameter(block_id, datatype, access, "holding", address, words, value)


def limit(text, values, type_limit):
    """A "min" or "max" as a number: "-" the type's limit, "#ID" a chosen value."""
    if text == "-":
        return type_limit
    if text.startswith("#"):
        value = values.get(str(leading_int(text[1:])))
        return value if isinstance(value, (int, float)) else type_limit
    return leading_float(text)


def choose_number(block, values, type_min, type_max):
    low = limit(block.get("min", "-"), values, type_min) if block.get("min", "") != "" else None
    high = limit(block.get("max", "-"), values, type_max) if block.get("max", "") != "" else None
    value = low if low is not None and low > 0 else 0
    if block.get("default", "") != "":
        value = leading_float(block["default"])
    if high is not None:
        value = min(value, high)
    if low is not None:
        value = max(value, low)
    if block.get("datatype") in INTEGER_TYPES:
        value = math.trunc(value)
    return value


def parse_date(text, block_id):
    match = re.fullmatch(r"(\d{4})-(\d{1,2})-(\d{1,2})T(\d{1,2}):(\d{1,2}):(\d{1,2})", text)
    if not match:
        raise DescriptionError(f"parameter {block_id}: the date default '{text}' is not YYYY-MM-DDTHH:MM:SS")
    return [int(part) for part in match.groups()]


def register_words(parameter):
    """The registers that hold a parameter's value, as a meter keeps them."""
    value, datatype = parameter.value, parameter.datatype
    if datatype in ("sint16", "uint8", "uint16"):
        return [value & 0xFFFF]
    if datatype in ("sint32", "uint32"):
        return list(struct.unpack(">HH", struct.pack(">I", value & 0xFFFFFFFF)))
    if datatype == "float32":
        return list(struct.unpack(">HH", struct.pack(">f", value)))
    if datatype == "float64":
        return list(struct.unpack(">HHHH", struct.pack(">d", value)))
    if datatype == "totaltype":
        whole = math.trunc(value)
        fraction = math.trunc((value - whole) * 1e9)
        return list(struct.unpack(">HHHH", struct.pack(">ii", whole, fraction)))
    if datatype in DATE_TYPES:
        year, month, day, hour, minute, second = parse_date(value, parameter.id)
        return [((year - 2000) & 0xFF) << 8 | month, day << 8 | hour, minute << 8 | second]
    raw = value.encode("cp1252", errors="replace").ljust(2 * parameter.count, b"\0")
    return [raw[i] << 8 | raw[i + 1] for i in range(0, 2 * parameter.count, 2)]


def place(register_map, parameter, block):
    register_map.parameters.append(parameter)
    if parameter.table == "coils":
        register_map.coils[parameter.address] = bool(parameter.value)
        register_map.coil_addresses.add(parameter.address)
        return
    for i, word in enumerate(register_words(parameter)):
        register_map.holding[(parameter.address + i) & 0xFFFF] = word
    # A text is read as 10 registers from its start, whatever it declares.
    span = max(parameter.count, TEXT_READ_REGISTERS) if block.get("datatype") == "string" else parameter.count
    register_map.holding_addresses.update((parameter.address + i) & 0xFFFF for i in range(span))


# --------------------------------------------------------------------------- #
# Identification
# --------------------------------------------------------------------------- #
def version_bytes(text, path):
    major, point, minor = text.partition(".")
    if not point or not major.strip().isdigit() or not minor.strip().isdigit():
        raise DescriptionError(f"{path}: version '{text}' is not major.minor")
    return int(major) & 0xFF, int(minor) & 0xFF


def slave_id_fields(meter, module):
    """Report Slave ID fields of a meter that fits its description."""
    info = meter.fileinfo
    major, minor = version_bytes(info.get("version", ""), meter.path)
    fields = {
        "first_byte": 1,
        "second_byte": 0,
        "product_code": leading_int(info.get("codenumber", "0")) & 0xFF,
        "first_device_text": info.get("manufacturername", ""),
        "second_device_text": info.get("devicename", ""),
        "device_version_major": major,
        "device_version_minor": minor,
    }
    if module is not None:
        module_major, module_minor = version_bytes(module.fileinfo.get("version", ""), module.path)
        fields.update({
            "option_module_text": module.fileinfo.get("devicename", ""),
            "option_module_code": leading_int(module.fileinfo.get("codenumber", "0")) & 0xFF,
            "option_version_major": module_major,
            "option_version_minor": module_minor,
        })
    for name, width in SLAVE_ID_TEXT_WIDTHS.items():
        if name in fields:
            fields[name] = fields[name].encode("cp1252", errors="replace")[:width].decode("latin-1")
    return fields
