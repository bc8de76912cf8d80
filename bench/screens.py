"""The screens a run showed, read back through libvterm (libvterm-dev).

The byte stream is played into a terminal model of the session's size; the
screen is taken just before every erase of the whole screen and once more at
the end, so each screen the user saw is counted once, in its fullest state.
"""

import ctypes
import ctypes.util

from pty_session import COLUMNS, ROWS

ERASE_SCREEN = b"\x1b[2J"


class _Pos(ctypes.Structure):
    _fields_ = [("row", ctypes.c_int), ("col", ctypes.c_int)]


class _Rect(ctypes.Structure):
    _fields_ = [("start_row", ctypes.c_int), ("end_row", ctypes.c_int),
                ("start_col", ctypes.c_int), ("end_col", ctypes.c_int)]


def _library():
    name = ctypes.util.find_library("vterm") or "libvterm.so.0"
    lib = ctypes.CDLL(name)
    lib.vterm_new.restype = ctypes.c_void_p
    lib.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
    lib.vterm_free.argtypes = [ctypes.c_void_p]
    lib.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.vterm_input_write.restype = ctypes.c_size_t
    lib.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    lib.vterm_obtain_screen.restype = ctypes.c_void_p
    lib.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
    lib.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.vterm_screen_get_text.restype = ctypes.c_size_t
    lib.vterm_screen_get_text.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t,
                                          _Rect]
    lib.vterm_obtain_state.restype = ctypes.c_void_p
    lib.vterm_obtain_state.argtypes = [ctypes.c_void_p]
    lib.vterm_state_get_cursorpos.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Pos)]
    return lib


class Terminal:
    def __init__(self, rows=ROWS, columns=COLUMNS):
        self._lib = _library()
        self.rows, self.columns = rows, columns
        self._vt = self._lib.vterm_new(rows, columns)
        self._lib.vterm_set_utf8(self._vt, 1)
        self._screen = self._lib.vterm_obtain_screen(self._vt)
        self._lib.vterm_screen_reset(self._screen, 1)
        self._buffer = ctypes.create_string_buffer(self.columns * 8)

    def feed(self, data):
        if data:
            self._lib.vterm_input_write(self._vt, bytes(data), len(data))

    def cursor(self):
        """The cursor's line and column, counted from 0."""
        pos = _Pos()
        self._lib.vterm_state_get_cursorpos(self._lib.vterm_obtain_state(self._vt),
                                            ctypes.byref(pos))
        return pos.row, pos.col

    def line(self, row):
        """The text of a line (from 0), without its trailing blanks."""
        n = self._lib.vterm_screen_get_text(self._screen, self._buffer, len(self._buffer),
                                            _Rect(row, row + 1, 0, self.columns))
        return self._buffer.raw[:n].decode("utf-8", "replace").rstrip(" ")

    def lines(self):
        return [self.line(row) for row in range(self.rows)]

    def __del__(self):
        if getattr(self, "_vt", None):
            self._lib.vterm_free(self._vt)


def screens_shown(stream):
    """Every screen that the stream showed, as lists of line texts."""
    terminal = Terminal()
    shown = []
    start = 0
    while True:
        at = stream.find(ERASE_SCREEN, start)
        if at < 0:
            terminal.feed(stream[start:])
            shown.append(terminal.lines())
            break
        terminal.feed(stream[start:at])
        shown.append(terminal.lines())
        terminal.feed(stream[at:at + len(ERASE_SCREEN)])
        start = at + len(ERASE_SCREEN)
    return [s for s in shown if any(s)]


def visible_characters(screens):
    """Characters up to the last non-blank of each line (blanks between words
    count: the terminal has to be told about them), and the non-blank ones."""
    up_to_last = sum(len(line) for s in screens for line in s)
    non_blank = sum(len(line.replace(" ", "")) for s in screens for line in s)
    return up_to_last, non_blank
