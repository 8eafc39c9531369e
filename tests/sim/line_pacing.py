"""Timing of a serial line for the simulator's RTU front-end.

A pseudo-terminal moves bytes at once; a meter on a line sees a request end
only when its last character has arrived, and its reply reaches the master
one character time per byte. When pacing is on, LinePacer keeps the time at
which the line is next free: every byte that arrives is placed on the line
after the bytes before it, a reply starts 3.5 characters after the request's
last byte (plus any delay a fault asks for) and its bytes are handed to the
master as each one would have arrived. Everything is scheduled against
absolute deadlines, so the simulator's own scheduling delays do not add up.
"""

import termios
import threading
import time

# Bits of one character for the data-size flags of the line settings.
DATA_BITS = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}
# The pause a meter leaves before it answers, in characters.
REPLY_GAP_CHARACTERS = 3.5


def sleep_until(deadline):
    while True:
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return
        time.sleep(remaining)


def character_bits(attributes):
    """Start bit, data bits, parity bit and stop bits of termios attributes."""
    cflag = attributes[2]
    bits = 1 + DATA_BITS.get(cflag & termios.CSIZE, 8)
    if cflag & termios.PARENB:
        bits += 1
    return bits + (2 if cflag & termios.CSTOPB else 1)


class LinePacer:
    """The line of one RTU front-end.

    line_settings() gives (baud rate, bits per character) as the master set
    them; pacing takes a fixed baud rate or bit count instead where one is set.
    """

    def __init__(self, line_settings):
        self.line_settings = line_settings
        self.lock = threading.Lock()
        self.enabled = False
        self.baud = None  # None: the master's baud rate
        self.bits = None  # None: the master's character size
        self.line_free = 0.0

    def configure(self, enabled, baud=None, bits=None):
        with self.lock:
            self.enabled = enabled
            self.baud = baud
            self.bits = bits
            self.line_free = 0.0

    def active(self):
        with self.lock:
            return self.enabled

    def character_time_s(self):
        baud, bits = self.line_settings()
        with self.lock:
            baud = self.baud or baud
            bits = self.bits or bits
        return bits / float(baud)

    def received(self, count, now):
        """count bytes reached the pseudo-terminal at now: they occupy the line."""
        if not self.active():
            return
        character = self.character_time_s()
        with self.lock:
            self.line_free = max(self.line_free, now) + count * character

    def reply_start(self, delay_s):
        """Deadline of a reply's first bit: 3.5 characters after the request ended."""
        character = self.character_time_s()
        with self.lock:
            return self.line_free + REPLY_GAP_CHARACTERS * character + delay_s

    def send(self, write, data, start, character=None):
        """Hands data to write byte by byte as the line would deliver it,
        starting at the deadline start; returns the time its last byte arrives."""
        character = character or self.character_time_s()
        sent = 0
        while sent < len(data):
            sleep_until(start + (sent + 1) * character)
            due = min(len(data), int((time.monotonic() - start) / character))
            due = max(due, sent + 1)
            write(data[sent:due])
            sent = due
        end = start + len(data) * character
        with self.lock:
            self.line_free = max(self.line_free, end)
        return end
