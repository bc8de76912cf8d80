"""A Linux kernel booted in QEMU with VGA text mode, driven through QMP.

Keys go in through the human monitor's sendkey; the screen is read back
from VGA text memory, and the cursor from the CRTC registers, with the
guest stopped while they are read, so that no half-made change is seen.
"""

import json
import os
import socket
import subprocess
import time

VRAM_ADDRESS = 0xB8000
VRAM_SIZE = 32768  # the text window the console scrolls in, bytes
COLUMNS = 80
LINES = 25

# CRTC registers, read through the index port 0x3d4 and the data port 0x3d5.
CURSOR_START = 0x0A  # first scan line of the cursor; bit 5 hides it
CURSOR_END = 0x0B
START_HIGH = 0x0C  # where the screen begins in the text window
START_LOW = 0x0D
CURSOR_HIGH = 0x0E
CURSOR_LOW = 0x0F


class Screen:
    """One reading of the screen: the characters (code page 437 codes) and
    attributes of every cell, the cursor's place (counted from 1) and its
    shape as scan lines."""

    def __init__(self, vram, registers):
        start = (registers[START_HIGH] << 8) | registers[START_LOW]
        cursor = (registers[CURSOR_HIGH] << 8) | registers[CURSOR_LOW]
        cells = []
        for i in range(COLUMNS * LINES):
            at = ((start + i) * 2) % VRAM_SIZE
            cells.append((vram[at], vram[at + 1]))
        self.cells = cells
        self.start = start
        offset = (cursor - start) % (VRAM_SIZE // 2)
        self.cursor = (offset // COLUMNS + 1, offset % COLUMNS + 1)
        self.cursor_lines = (registers[CURSOR_START], registers[CURSOR_END])

    def __eq__(self, other):
        return (self.cells, self.start, self.cursor, self.cursor_lines) == (
            other.cells, other.start, other.cursor, other.cursor_lines)

    def line(self, number):
        """Line `number` (from 1) as text, its blanks at the end removed;
        the codes above 127 come out as the Latin-1 characters of the same
        number, so that a test can name them by code."""
        row = self.cells[(number - 1) * COLUMNS:number * COLUMNS]
        return bytes(c for c, _ in row).decode("latin-1").rstrip(" ")

    def lines(self):
        return [self.line(n) for n in range(1, LINES + 1)]

    def code_at(self, line, column):
        return self.cells[(line - 1) * COLUMNS + column - 1][0]

    def attributes(self):
        return {a for _, a in self.cells}

    def cursor_shape(self):
        """hidden, underline, block, or the scan lines when none of them."""
        first, last = self.cursor_lines
        if first & 0x20 or (first & 0x1F) > (last & 0x1F):
            return "hidden"
        first &= 0x1F
        last &= 0x1F
        if first <= 2 and last >= 13:
            return "block"
        if first >= 11:
            return "underline"
        return f"lines {first}-{last}"

    def text(self):
        """The screen as a person reads it, for a failure's message."""
        body = "\n".join(f"{n:2}|{t}" for n, t in enumerate(self.lines(), 1))
        return (f"{body}\n  cursor at line {self.cursor[0]}, column "
                f"{self.cursor[1]}, {self.cursor_shape()}")


class QmpError(Exception):
    pass


class Machine:
    """One boot: start() launches QEMU, stop() ends it. Everything it makes
    lies in `work`, QEMU's own folder, so that the monitor's file names can
    be relative (an absolute one is read as a division)."""

    def __init__(self, work, kernel, initrd):
        self.work = work
        self.kernel = kernel
        self.initrd = initrd
        self.process = None
        self.qmp = None
        self.buffer = b""
        self.serial_path = os.path.join(work, "serial.log")

    def start(self, timeout=30):
        socket_path = os.path.join(self.work, "qmp.sock")
        command = [
            "qemu-system-x86_64", "-accel", "tcg", "-m", "256",
            "-kernel", self.kernel, "-initrd", self.initrd,
            # The kernel checks at boot that the emulated timer ticks in
            # time, and panics when an emulation slowed by a busy host
            # misses it: no_timer_check leaves that check out.
            "-append", "console=ttyS0 console=tty1 loglevel=4 panic=-1 no_timer_check",
            "-display", "none", "-vga", "std", "-no-reboot",
            "-qmp", "unix:qmp.sock,server=on,wait=off",
            "-serial", "file:serial.log", "-monitor", "none",
        ]
        with open(os.path.join(self.work, "qemu.log"), "wb") as log:
            self.process = subprocess.Popen(command, cwd=self.work, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while True:
            if self.process.poll() is not None:
                raise QmpError("QEMU ended at once: " + self.qemu_log())
            try:
                self.qmp = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.qmp.connect(socket_path)
                break
            except OSError:
                self.qmp.close()
                if time.monotonic() > deadline:
                    raise QmpError("no QMP socket: " + self.qemu_log())
                time.sleep(0.05)
        self.qmp.settimeout(timeout)
        self._message()  # the greeting
        self._execute("qmp_capabilities")

    def qemu_log(self):
        try:
            with open(os.path.join(self.work, "qemu.log"), errors="replace") as f:
                return f.read().strip()
        except OSError:
            return ""

    def stop(self):
        if self.qmp:
            try:
                self._execute("quit")
            except (OSError, QmpError):
                pass
            self.qmp.close()
            self.qmp = None
        if self.process and self.process.poll() is None:
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def _message(self):
        while b"\n" not in self.buffer:
            chunk = self.qmp.recv(65536)
            if not chunk:
                raise QmpError("QMP closed: " + self.qemu_log())
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def _execute(self, command, arguments=None):
        request = {"execute": command}
        if arguments is not None:
            request["arguments"] = arguments
        self.qmp.sendall(json.dumps(request).encode() + b"\n")
        while True:
            answer = self._message()
            if "event" in answer:
                continue
            if "error" in answer:
                raise QmpError(f"{command}: {answer['error']}")
            return answer.get("return")

    def hmp(self, command_line):
        return self._execute("human-monitor-command", {"command-line": command_line}) or ""

    def key(self, name, hold_ms=None):
        self.hmp(f"sendkey {name}" + (f" {hold_ms}" if hold_ms else ""))

    def serial(self):
        try:
            with open(self.serial_path, "rb") as f:
                return f.read().decode("latin-1")
        except OSError:
            return ""

    def _port(self, port):
        # "portb[0x03d5] = 0x0e"
        answer = self.hmp(f"i/b {port:#x}").strip()
        return int(answer.split("=")[-1].strip(), 16)

    def _register(self, index):
        self.hmp(f"o/b 0x3d4 {index:#x}")
        return self._port(0x3D5)

    def read_once(self):
        """One reading, with the guest stopped; the index register is put
        back as it was, or the guest's own next cursor update goes to the
        wrong register."""
        self.hmp("stop")
        try:
            saved = self._port(0x3D4)
            registers = {r: self._register(r) for r in (
                CURSOR_START, CURSOR_END, START_HIGH, START_LOW, CURSOR_HIGH, CURSOR_LOW)}
            self.hmp(f"o/b 0x3d4 {saved:#x}")
            self.hmp(f"pmemsave {VRAM_ADDRESS:#x} {VRAM_SIZE} vram.bin")
        finally:
            self.hmp("cont")
        with open(os.path.join(self.work, "vram.bin"), "rb") as f:
            vram = f.read()
        return Screen(vram, registers)

    def screen(self):
        """A reading that two in a row agree on: the console may be half way
        through drawing when one is taken."""
        last = self.read_once()
        for _ in range(20):
            time.sleep(0.02)
            now = self.read_once()
            if now == last:
                return now
            last = now
        return last
