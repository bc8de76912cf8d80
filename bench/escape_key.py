"""Esc under the progressive keyboard protocol: how long the program takes
to erase a typed reply after the terminal reports the Esc key.

The session answers the start-up question like a terminal that speaks the
protocol; at the name prompt, letters are typed, then Esc as such a terminal
sends it while the program's flags are pushed (CSI 27 u). Without the
protocol a lone ESC byte must wait out the sequence timeout (50 ms), since it
may begin a sequence; the protocol tells them apart, so Esc acts at once.
"""

import os
import shutil
import statistics
import time

import happy_path
from pty_session import PtySession, SessionError
from results import Figure, us
from screens import Terminal

GOAL = 0.010  # well below the 50 ms that a lone ESC byte waits
TRIES = 20
ESC_REPORTED = b"\x1b[27u"


def _erase_times(session, terminal, row, prefix, esc):
    times = []
    for _ in range(TRIES):
        session.type_keys(happy_path.keys_of(b"abc"), 0.02)
        terminal.feed(session.output[terminal.fed:])
        terminal.fed = len(session.output)
        start = time.perf_counter()
        session.send(esc)
        while True:
            data = session.read_some(1.0)
            if not data:
                raise SessionError(f"Esc did not erase the reply: {terminal.line(row)!r}")
            terminal.feed(data)
            terminal.fed = len(session.output)
            if terminal.line(row) == prefix:
                times.append(time.perf_counter() - start)
                break
        session.settle(0.02)
    return times


def _measure(program, folder, flags, esc):
    session = PtySession([program], folder, protocol_flags=flags)
    session.wait_for(happy_path.MENU_PROMPT)
    session.type_keys(happy_path.keys_of(b"1\r"))
    session.wait_for(happy_path.NAME_PROMPT)
    session.settle()
    terminal = Terminal()
    terminal.feed(session.output)
    terminal.fed = len(session.output)
    row, _ = terminal.cursor()
    times = _erase_times(session, terminal, row, terminal.line(row), esc)
    session.type_keys(happy_path.keys_of(b"map.pud\r"))
    session.wait_for(happy_path.TERRAIN_PROMPT)
    session.type_keys(happy_path.keys_of(b"3\r"))
    return times, session.wait_exit()


def figure(program, map_path, folder):
    shutil.copyfile(map_path, os.path.join(folder, "map.pud"))
    os.chmod(os.path.join(folder, "map.pud"), 0o644)
    with_protocol, code = _measure(program, folder, 0, ESC_REPORTED)
    shutil.copyfile(map_path, os.path.join(folder, "map.pud"))
    lone, lone_code = _measure(program, folder, None, b"\x1b")
    median = statistics.median(with_protocol)
    met = median <= GOAL and code == 0 and lone_code == 0
    fig = Figure("Esc under the progressive keyboard protocol",
                 f"the reply erased within {us(GOAL)} of the Esc key (median)", met)
    fig.ratio("Esc to erased reply, protocol / goal", median / GOAL, f"{us(median)} / {us(GOAL)}")
    fig.ratio("protocol / a lone ESC byte without the protocol",
              median / statistics.median(lone),
              f"{us(median)} / {us(statistics.median(lone))}")
    fig.table(["Esc sent as", "tries", "median", "slowest"],
              [["CSI 27 u, protocol answered", len(with_protocol), us(median),
                us(max(with_protocol))],
               ["a lone ESC byte, no protocol", len(lone), us(statistics.median(lone)),
                us(max(lone))]])
    fig.note(f"{TRIES} times at the name prompt: abc typed, then Esc; the time runs from the "
             "write of Esc to the read that shows the reply erased.")
    if code != 0 or lone_code != 0:
        fig.reason("the program did not end with status 0")
    if median > GOAL:
        fig.reason(f"Esc took {us(median)} to act")
    return fig
