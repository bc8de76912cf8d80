"""A program on an 80 x 25 pseudo-terminal, driven key by key.

The session answers the program's start-up questions the way a plain
VT220-class terminal does (device attributes only, no protocol flags), or,
with `protocol_flags`, like a terminal that speaks the progressive keyboard
protocol, so that start-up never waits for its time-out. Every byte the
program writes to the terminal is kept, in order.
"""

import fcntl
import os
import select
import signal
import struct
import termios
import time

ROWS = 25
COLUMNS = 80

FLAGS_QUERY = b"\x1b[?u"
ATTRIBUTES_QUERY = b"\x1b[c"
DEVICE_ATTRIBUTES = b"\x1b[?1;2c"


class SessionError(RuntimeError):
    pass


def _set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class PtySession:
    """Starts argv with the terminal as its controlling terminal and stdio.

    With `own_terminal` False the command opens the terminal by itself (its
    name is passed through `{tty}` in argv), as a debugger does for the
    program it runs; the command's own output then goes to `log_path`. With
    `stderr_path` the command's standard error goes to that file.
    """

    def __init__(self, argv, cwd, own_terminal=True, log_path=None, env=None,
                 protocol_flags=None, stderr_path=None):
        self.output = bytearray()
        self._answered = 0
        self._protocol_flags = protocol_flags
        self.master, slave = os.openpty()
        _set_size(slave, ROWS, COLUMNS)
        name = os.ttyname(slave)
        argv = [a.replace("{tty}", name) for a in argv]
        environment = dict(env or {})
        environment.setdefault("PATH", "/usr/bin:/bin")
        environment.setdefault("TERM", "xterm-256color")
        self.pid = os.fork()
        if self.pid == 0:  # the child: nothing may return from here
            try:
                os.close(self.master)
                if own_terminal:
                    os.setsid()
                    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                    for fd in (0, 1, 2):
                        os.dup2(slave, fd)
                    if stderr_path:
                        err = os.open(stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                        os.dup2(err, 2)
                else:
                    os.setsid()  # no controlling terminal of its own
                    null = os.open(os.devnull, os.O_RDWR)
                    log = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                    os.dup2(null, 0)
                    os.dup2(log, 1)
                    os.dup2(log, 2)
                if slave > 2:
                    os.close(slave)
                os.chdir(cwd)
                os.execvpe(argv[0], argv, environment)
            finally:
                os._exit(127)
        if own_terminal:
            os.close(slave)
        else:
            self._slave = slave  # kept open until the command has opened it too
        self.status = None
        self.rusage = None

    # Reading -------------------------------------------------------------

    def _answer_queries(self):
        """Answers each question in the order asked: the protocol's flags (when
        the session speaks it) and the device attributes."""
        while True:
            found = [(at, q) for q in (FLAGS_QUERY, ATTRIBUTES_QUERY)
                     if (at := self.output.find(q, self._answered)) >= 0]
            if not found:
                return
            at, query = min(found)
            self._answered = at + len(query)
            if query == ATTRIBUTES_QUERY:
                os.write(self.master, DEVICE_ATTRIBUTES)
            elif self._protocol_flags is not None:
                os.write(self.master, b"\x1b[?%du" % self._protocol_flags)

    def read_some(self, timeout):
        """Reads what is there within `timeout` seconds; returns the bytes."""
        ready, _, _ = select.select([self.master], [], [], max(timeout, 0))
        if not ready:
            return b""
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: every holder of the terminal has closed it
            data = b""
        if not data:
            raise EOFError
        self.output += data
        self._answer_queries()
        return data

    def wait_for(self, text, timeout=10.0, start=0):
        """Reads until `text` appears at or after offset `start`."""
        deadline = time.monotonic() + timeout
        while self.output.find(text, start) < 0:
            left = deadline - time.monotonic()
            if left <= 0:
                raise SessionError(f"timed out waiting for {text!r}; output so far: "
                                   f"{bytes(self.output[-400:])!r}")
            try:
                self.read_some(left)
            except EOFError:
                raise SessionError(f"the program ended before {text!r} appeared")
        return self.output.find(text, start) + len(text)

    def settle(self, quiet=0.05, timeout=10.0):
        """Reads until nothing has come for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                if not self.read_some(quiet):
                    return
            except EOFError:
                return

    # Typing --------------------------------------------------------------

    def send(self, data):
        os.write(self.master, data)

    def send_all(self, data, timeout=10.0):
        """Writes `data` at once, however long, reading the program's output
        meanwhile so that neither side blocks the other."""
        deadline = time.monotonic() + timeout
        view = memoryview(data)
        while view:
            if time.monotonic() > deadline:
                raise SessionError("the program stopped reading")
            _, writable, _ = select.select([], [self.master], [], 0.01)
            if writable:
                blocking = os.get_blocking(self.master)
                os.set_blocking(self.master, False)
                try:
                    view = view[os.write(self.master, view[:1024]):]
                except BlockingIOError:
                    pass
                finally:
                    os.set_blocking(self.master, blocking)
            self.read_some(0)

    def type_keys(self, keys, quiet=0.05):
        """Types each key on its own and lets its echo arrive, as a person does."""
        for key in keys:
            self.send(key)
            self.settle(quiet)

    # The end -------------------------------------------------------------

    def wait_exit(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.read_some(0.05)
            except EOFError:
                pass
            pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status, self.rusage = status, rusage
                break
            if time.monotonic() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                os.wait4(self.pid, 0)
                raise SessionError("the program did not end")
        self.settle(0.02, 1.0)  # whatever is still buffered in the terminal
        self.close()
        return os.waitstatus_to_exitcode(self.status)

    def close(self):
        if getattr(self, "_slave", None) is not None:
            os.close(self._slave)
            self._slave = None
        if self.master >= 0:
            os.close(self.master)
            self.master = -1
